// The node operations of Arithmetic.h without their fault checks, for hot loops: each
// gives the same value as its checked twin whenever that one does not fault, and where
// it would fault it raises one of the processor's sticky flags invalid, division by
// zero or overflow instead of an error. The flag need not name the error: Fault raises
// invalid for every fault it marks (LN(0) and EXP's overflow among them). A caller
// clears the flags, evaluates a stretch of points, tests the three flags once and, when
// one is set, evaluates the stretch again with the checked operations to raise the
// right error at the right point. A flag raised without a fault only costs that second
// pass. +, -, * and / need no twin: the processor raises the flags exactly where Check
// and Div decide a fault.
#pragma once

#include <array>
#include <cfenv>
#include <cmath>
#include <cstddef>

#include "formula/Arithmetic.h"

namespace Valfxy::unchecked {

// Marks a fault for the caller's flag test with the invalid flag; the value is never
// used.
[[gnu::cold]] long double Fault();

// EXP's exponents near or beyond the edges of the extended range (Unchecked.cpp).
long double ExpSlow(long double t);

// 2^n for |n| <= 16000, exactly: 2^(64k) times 2^m, both from tables.
struct Pow2Tables {
    std::array<long double, 64> fine{};     // 2^m, m = 0..63
    std::array<long double, 502> coarse{};  // 2^(64k), k = -251..250
};

constexpr Pow2Tables MakePow2Tables() {
    Pow2Tables t;
    long double p = 1;
    for (long double& f : t.fine) {
        f = p;
        p *= 2;
    }
    const long double step = p;  // 2^64
    t.coarse[251] = 1;
    for (std::size_t k = 1; k <= 250; ++k) t.coarse[251 + k] = t.coarse[250 + k] * step;
    for (std::size_t k = 1; k <= 251; ++k) t.coarse[251 - k] = t.coarse[252 - k] / step;
    return t;
}

inline constexpr Pow2Tables kPow2 = MakePow2Tables();

inline long double Pow2(int n) {
    return kPow2.fine[static_cast<unsigned>(n) & 63u] *
           kPow2.coarse[static_cast<std::size_t>((n >> 6) + 251)];
}

// arith::Exp to the bit; twins: arith::Exp (formula/Arithmetic.h) and, for the edges,
// arith::ExpSlow and ExpSlow (formula/Arithmetic.cpp, Unchecked.cpp). nearbyint and
// rint round alike (they differ in the inexact flag only), and 2^(t - n) lies within
// [2^-1/2, 2^1/2], so for |n| <= 16000 scaling it by 2^n is exact, as ldexp is. A fault
// shows as the overflow flag of the product when a * log2 e overflows, and as Fault's
// invalid flag in ExpSlow when the scaling would.
inline long double Exp(long double a) {
    const long double t = a * arith::kLog2E;
    if (!(std::fabs(t) < 16000)) [[unlikely]]
        return ExpSlow(t);
    const long double n = std::rint(t);
    return std::exp2(t - n) * Pow2(static_cast<int>(n));
}

inline long double Ln(long double a) {
    if (a <= 0) [[unlikely]]
        return Fault();
    return std::log(a);
}

// The processor's square root, which the library's is: a negative operand raises the
// invalid flag by itself.
inline long double Sqrt(long double a) {
    asm("fsqrt" : "+t"(a));
    return a;
}

// Cos and Sin: twins of arith::Cos and arith::Sin (formula/Arithmetic.h), which decide
// the same cases in the same order.
inline long double Cos(long double a) {
    if (std::isinf(a)) [[unlikely]]
        return Fault();
    return std::fabs(a) >= arith::kTrigLimit ? 0.0L : std::cos(a);
}

inline long double Sin(long double a) {
    if (std::isinf(a)) [[unlikely]]
        return Fault();
    return std::fabs(a) >= arith::kTrigLimit ? 0.0L : std::sin(a);
}

inline long double Arctg(long double a) {
    return arith::Arctg(a);
}

}  // namespace Valfxy::unchecked
