#include "formula/Arithmetic.h"

#include "platform/Exceptions.h"

namespace Valfxy::arith {

void RaiseInvalid() {
    throw platform::EInvalidOp();
}
void RaiseZeroDivide() {
    throw platform::EZeroDivide();
}
void RaiseOverflow() {
    throw platform::EOverflow();
}

// Exponents near or beyond the edges of the extended range, infinities and NaN. Twin:
// unchecked::ExpSlow (formula/program/Unchecked.cpp), branch for branch.
long double ExpSlow(long double t) {
    if (std::isnan(t)) return t;
    if (std::isinf(t)) return t > 0 ? t : 0.0L;
    if (t > 16400) RaiseOverflow();  // the scaling overflows
    if (t < -16500) return 0.0L;     // below the smallest denormal
    const long double n = std::nearbyint(t);
    const long double r = std::ldexp(std::exp2(t - n), static_cast<int>(n));
    if (std::isinf(r)) RaiseOverflow();
    return r;
}

}  // namespace Valfxy::arith
