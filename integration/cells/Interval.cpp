// Products with an infinite bound (0 x inf is 0), and the range of sin and cos over an
// interval: the values at both ends, and 1 or -1 where a maximum or a minimum lies
// inside. Where the argument sits is measured in turns,
// x / 2 pi, with a slack far above the rounding of that division, so an extremum near
// an end is taken in rather than missed.
#include "integration/cells/Interval.h"

namespace quadint::cells {
namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;
constexpr long double kInvTwoPi = 0.159154943091895335768883763372514362L;
constexpr long double kTrigLimit = 0x1p62L;

// An integer number of turns plus `phase` lies in [ta, tb] (give or take the slack).
bool HoldsPhase(long double ta, long double tb, long double phase) {
    const long double slack = 0x1p-56L * (1 + std::max(std::fabs(ta), std::fabs(tb)));
    return std::floor(tb - phase + slack) >= std::ceil(ta - phase - slack);
}

}  // namespace

namespace detail {

// 0 x inf is 0: a bound of 0 is exact, however large the other factor may be.
Interval InfiniteProduct(const Interval& a, const Interval& b) {
    const auto product = [](long double x, long double y) { return x == 0 || y == 0 ? 0 : x * y; };
    const long double p[4] = {product(a.lo, b.lo), product(a.lo, b.hi), product(a.hi, b.lo),
                              product(a.hi, b.hi)};
    return {Down(std::min({p[0], p[1], p[2], p[3]})), Up(std::max({p[0], p[1], p[2], p[3]}))};
}

}  // namespace detail

Interval SinOrCos(const Interval& a, bool cosine) {
    const Interval all{-1, 1};
    if (!IsFinite(a) || a.hi - a.lo >= kTwoPi || Mag(a) > kTrigLimit) return all;
    const long double fa = cosine ? std::cos(a.lo) : std::sin(a.lo);
    const long double fb = cosine ? std::cos(a.hi) : std::sin(a.hi);
    Interval r{std::max(-1.0L, DownLib(std::min(fa, fb))), std::min(1.0L, UpLib(std::max(fa, fb)))};
    const long double ta = a.lo * kInvTwoPi, tb = a.hi * kInvTwoPi;
    // sin: maximum a quarter turn in, minimum three quarters; cos: at 0 and a half.
    if (HoldsPhase(ta, tb, cosine ? 0.0L : 0.25L)) r.hi = 1;
    if (HoldsPhase(ta, tb, cosine ? 0.5L : 0.75L)) r.lo = -1;
    return r;
}

}  // namespace quadint::cells
