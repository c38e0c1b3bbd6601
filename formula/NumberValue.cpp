#include "formula/NumberValue.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formula/Arithmetic.h"
#include "platform/LocaleObject.h"

namespace Valfxy {
namespace {

// Powers of ten are exact in the extended format up to 10^27 (5^27 < 2^64).
constexpr int kExactPowers = 27;

long double PowerOfTen(int k) {
    long double p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

// glibc's strtold rounds correctly; the C locale keeps "." the decimal point whatever
// the process locale says.
long double CorrectlyRounded(std::string_view digits) {
    const std::string text(digits);
    const long double v = strtold_l(text.c_str(), nullptr, platform::CLocale());
    if (std::isinf(v)) arith::RaiseOverflow();
    return v;
}

}  // namespace

long double NumberValue(std::string_view digits) {
    std::uint64_t integer = 0;
    int afterPoint = 0;
    bool seenPoint = false;
    for (char c : digits) {
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        const unsigned d = static_cast<unsigned>(c - '0');
        if (integer > (UINT64_MAX - d) / 10) return CorrectlyRounded(digits);
        integer = integer * 10 + d;
        if (seenPoint && ++afterPoint > kExactPowers) return CorrectlyRounded(digits);
    }
    // Both operands exact: the quotient is the one rounding.
    return static_cast<long double>(integer) / PowerOfTen(afterPoint);
}

}  // namespace Valfxy
