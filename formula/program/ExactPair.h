// An extended value held as two doubles, hi - lo, when that is exact. On this processor
// loading an 80-bit value from memory is several times slower than loading a double and
// subtracting another one, and storing one is slower still; hot loops therefore keep
// their constants and hand over their results in this form.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstring>

namespace Valfxy {

struct ExactPair {
    double hi = 0;
    double lo = 0;  // hi minus the value

    // Written as a difference, not a sum, so that a negative zero keeps its sign.
    long double Value() const { return static_cast<long double>(hi) - lo; }
};

// Zero, and magnitudes from 2^-1000 to the largest double: hi rounds the 64-bit
// mantissa to 53 bits without leaving the double range, and the rounding error, at
// most 11 bits at or above 2^-1063, is itself a double.
inline bool InPairRange(long double v) {
    const long double m = std::fabs(v);
    return m == 0 || (m >= 0x1p-1000L && m <= DBL_MAX);
}

// The exact pair of a value in range.
inline ExactPair Split(long double v) {
    const double hi = static_cast<double>(v);
    return {hi, static_cast<double>(hi - v)};
}

inline bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;  // the 10 bytes of the extended format
}

// The pair when one holds v to the bit.
inline bool SplitExactly(long double v, ExactPair& pair) {
    if (!InPairRange(v)) return false;
    pair = Split(v);
    return SameBits(pair.Value(), v);
}

}  // namespace Valfxy
