// Closed intervals of extended values with outward rounding, for enclosing what a
// formula takes over a whole cell. Each operation computes its bounds with the
// processor's round-to-nearest and then moves the lower bound down and the upper bound
// up by at least one unit in the last place (a step of |x| 2^-63: at least what
// nextafterl moves, without the call); the library's transcendental functions (expl,
// logl, sinl, cosl, atanl), whose results are within an ulp or two, are moved by four.
// So every bound holds whatever the rounding did. A bound within kFloor of 0 becomes
// -kFloor or kFloor (or stays an exact 0): the x87 unit takes a slow path on every
// denormal, and a product of two bounds then stays normal.
//
// Infinite bounds stand for "no finite bound"; no operation makes a NaN bound (0 x inf
// counts as 0, and a bound that would be NaN becomes infinite). The lower bound never is
// +inf and the upper never -inf: an overflow gives the largest finite value there.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace quadint::cells {

struct Interval {
    long double lo = 0, hi = 0;
};

inline constexpr long double kInf = std::numeric_limits<long double>::infinity();
inline constexpr long double kMaxFinite = std::numeric_limits<long double>::max();
inline constexpr long double kFloor = 0x1p-8000L;

// One ulp or more below x, and above x. A NaN stays NaN: Fix() widens it.
inline long double Down(long double x) {
    if (std::fabs(x) <= kFloor) return -kFloor;
    if (x == kInf) return kMaxFinite;
    return x - std::fabs(x) * 0x1p-63L;
}
inline long double Up(long double x) {
    if (std::fabs(x) <= kFloor) return kFloor;
    if (x == -kInf) return -kMaxFinite;
    return x + std::fabs(x) * 0x1p-63L;
}
// Four ulps or more: the library's functions.
inline long double DownLib(long double x) {
    if (std::fabs(x) <= kFloor) return -kFloor;
    if (x == kInf) return kMaxFinite;
    return x - std::fabs(x) * 0x1p-61L;
}
inline long double UpLib(long double x) {
    if (std::fabs(x) <= kFloor) return kFloor;
    if (x == -kInf) return -kMaxFinite;
    return x + std::fabs(x) * 0x1p-61L;
}

inline Interval Point(long double x) {
    return {x, x};
}
inline Interval Rounded(long double lo, long double hi) {
    return {Down(lo), Up(hi)};
}
// A NaN bound means nothing is known there.
inline Interval Fix(Interval a) {
    if (std::isnan(a.lo)) a.lo = -kInf;
    if (std::isnan(a.hi)) a.hi = kInf;
    return a;
}
inline const Interval kEverything{-kInf, kInf};

inline bool IsFinite(const Interval& a) {
    return a.lo > -kInf && a.hi < kInf;
}
inline bool Contains(const Interval& a, long double x) {
    return a.lo <= x && x <= a.hi;
}
inline bool ContainsZero(const Interval& a) {
    return a.lo <= 0 && 0 <= a.hi;
}
inline bool IsZero(const Interval& a) {
    return a.lo == 0 && a.hi == 0;
}
// The largest |x| and the smallest |x| over a.
inline long double Mag(const Interval& a) {
    return std::max(std::fabs(a.lo), std::fabs(a.hi));
}
inline long double Mig(const Interval& a) {
    return ContainsZero(a) ? 0 : std::min(std::fabs(a.lo), std::fabs(a.hi));
}
inline long double Width(const Interval& a) {
    return a.hi - a.lo;
}
inline long double Mid(const Interval& a) {
    return a.lo / 2 + a.hi / 2;
}
inline Interval Hull(const Interval& a, const Interval& b) {
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}
// a and b both hold the same unknown value: their intersection holds it too (a when
// rounding left them apart, which only a fault in an enclosure could).
inline Interval Intersect(const Interval& a, const Interval& b) {
    const Interval r{std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
    return r.lo <= r.hi ? r : a;
}

// a + b rounded down and up. The error of a rounded sum is itself a floating-point
// number (Knuth's TwoSum), so an exact sum, as of 1 and -1, is not widened at all, and
// an inexact one only on the side its rounding went. Infinities make the error NaN:
// widened then.
inline long double SumDown(long double a, long double b) {
    const long double s = a + b, bb = s - a;
    const long double error = (a - (s - bb)) + (b - bb);
    return error >= 0 ? s : Down(s);
}
inline long double SumUp(long double a, long double b) {
    const long double s = a + b, bb = s - a;
    const long double error = (a - (s - bb)) + (b - bb);
    return error <= 0 ? s : Up(s);
}

inline Interval operator-(const Interval& a) {
    return {-a.hi, -a.lo};
}
inline Interval operator+(const Interval& a, const Interval& b) {
    return {SumDown(a.lo, b.lo), SumUp(a.hi, b.hi)};
}
inline Interval operator-(const Interval& a, const Interval& b) {
    return {SumDown(a.lo, -b.hi), SumUp(a.hi, -b.lo)};
}

namespace detail {
Interval InfiniteProduct(const Interval& a, const Interval& b);
}  // namespace detail

// A factor that is exactly 0 gives exactly 0: derivatives that vanish stay 0. The signs
// of the bounds pick the two products that are the bounds (nine cases).
inline Interval operator*(const Interval& a, const Interval& b) {
    if (IsZero(a) || IsZero(b)) return {0, 0};
    if (!IsFinite(a) || !IsFinite(b)) [[unlikely]]
        return detail::InfiniteProduct(a, b);
    long double lo, hi;
    if (a.lo >= 0) {
        if (b.lo >= 0) {
            lo = a.lo * b.lo, hi = a.hi * b.hi;
        } else if (b.hi <= 0) {
            lo = a.hi * b.lo, hi = a.lo * b.hi;
        } else {
            lo = a.hi * b.lo, hi = a.hi * b.hi;
        }
    } else if (a.hi <= 0) {
        if (b.lo >= 0) {
            lo = a.lo * b.hi, hi = a.hi * b.lo;
        } else if (b.hi <= 0) {
            lo = a.hi * b.hi, hi = a.lo * b.lo;
        } else {
            lo = a.lo * b.hi, hi = a.lo * b.lo;
        }
    } else if (b.lo >= 0) {
        lo = a.lo * b.hi, hi = a.hi * b.hi;
    } else if (b.hi <= 0) {
        lo = a.hi * b.lo, hi = a.lo * b.lo;
    } else {
        lo = std::min(a.lo * b.hi, a.hi * b.lo), hi = std::max(a.lo * b.lo, a.hi * b.hi);
    }
    return {Down(lo), Up(hi)};
}
// Scaling by an exact power of two or a small integer such as 2.
inline Interval operator*(long double k, const Interval& a) {
    return Point(k) * a;
}

// x^2 for one value x in a: never below 0.
inline Interval Square(const Interval& a) {
    if (a.lo >= 0) return {Down(a.lo * a.lo), Up(a.hi * a.hi)};
    if (a.hi <= 0) return {Down(a.hi * a.hi), Up(a.lo * a.lo)};
    const long double m = std::max(-a.lo, a.hi);
    return {0, Up(m * m)};
}

// x^n for n >= 1 by squaring, and the number of roundings it took.
inline long double PowerOf(long double x, int n, int* roundings) {
    long double result = 1;
    bool first = true;
    *roundings = 0;
    for (long double base = x; n > 0; n >>= 1) {
        if (n & 1) {
            if (!first) ++*roundings;
            result = first ? base : result * base;
            first = false;
        }
        if (n > 1) base *= base, ++*roundings;
    }
    return result;
}

// x^n moved down and up by what its roundings can have lost (each a half ulp).
inline long double PowerDown(long double x, int n) {
    int roundings = 0;
    const long double p = PowerOf(x, n, &roundings);
    if (std::fabs(p) <= kFloor) return -kFloor;
    if (p == kInf) return kMaxFinite;
    return p - std::fabs(p) * 0x1p-63L * (roundings + 1);
}
inline long double PowerUp(long double x, int n) {
    int roundings = 0;
    const long double p = PowerOf(x, n, &roundings);
    if (std::fabs(p) <= kFloor) return kFloor;
    if (p == -kInf) return -kMaxFinite;
    return p + std::fabs(p) * 0x1p-63L * (roundings + 1);
}

// 1 / a for an a that does not hold 0 (the caller checks).
inline Interval Reciprocal(const Interval& a) {
    return {Down(1 / a.hi), Up(1 / a.lo)};
}

// a^n for one value in a, n >= 1: monotone in |a| for an even n (at least 0), in a for
// an odd one.
inline Interval IntegerPower(const Interval& a, int n) {
    if (n == 1) return a;
    if (n % 2 == 1) return {PowerDown(a.lo, n), PowerUp(a.hi, n)};
    if (a.lo >= 0) return {std::max(0.0L, PowerDown(a.lo, n)), PowerUp(a.hi, n)};
    if (a.hi <= 0) return {std::max(0.0L, PowerDown(-a.hi, n)), PowerUp(-a.lo, n)};
    return {0, PowerUp(std::max(-a.lo, a.hi), n)};
}

inline Interval Exp(const Interval& a) {
    return {std::max(0.0L, DownLib(std::exp(a.lo))), UpLib(std::exp(a.hi))};
}
// For a > 0 (the caller checks).
inline Interval Log(const Interval& a) {
    return {DownLib(std::log(a.lo)), UpLib(std::log(a.hi))};
}
// For a >= 0 (the caller checks); sqrtl rounds correctly.
inline Interval Sqrt(const Interval& a) {
    return {std::max(0.0L, Down(std::sqrt(a.lo))), Up(std::sqrt(a.hi))};
}
inline Interval Atan(const Interval& a) {
    return {DownLib(std::atan(a.lo)), UpLib(std::atan(a.hi))};
}

// The range of sin or cos over a, the extrema inside a included: sin has its maxima at
// pi/2 + 2k pi, cos at 2k pi (phase 0.25 and 0 of a turn). Beyond 2^62 the argument
// itself is too coarse to say where a turn is: everything in [-1, 1].
Interval SinOrCos(const Interval& a, bool cosine);
inline Interval Sin(const Interval& a) {
    return SinOrCos(a, false);
}
inline Interval Cos(const Interval& a) {
    return SinOrCos(a, true);
}

}  // namespace quadint::cells
