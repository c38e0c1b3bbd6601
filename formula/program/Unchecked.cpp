#include "formula/program/Unchecked.h"

#include <limits>

namespace Valfxy::unchecked {

long double Fault() {
    std::feraiseexcept(FE_INVALID);
    return std::numeric_limits<long double>::quiet_NaN();
}

// arith::ExpSlow (formula/Arithmetic.cpp), branch for branch; its error is Fault's
// invalid flag (where the scaling overflows, ldexp raises the overflow flag as well).
long double ExpSlow(long double t) {
    if (std::isnan(t)) return t;
    if (std::isinf(t)) return t > 0 ? t : 0.0L;
    if (t > 16400) return Fault();
    if (t < -16500) return 0.0L;
    const long double n = std::nearbyint(t);
    const long double r = std::ldexp(std::exp2(t - n), static_cast<int>(n));
    if (std::isinf(r)) return Fault();
    return r;
}

}  // namespace Valfxy::unchecked
