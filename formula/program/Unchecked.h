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

// Marks a fault for the caller's flag test with the invalid flag (0 / 0); the value is
// never used. Inline rather than a call, as everything here: a call anywhere in a loop,
// however cold, makes the compiler keep the loop's long-lived extended values in memory.
inline long double Fault() {
    long double r;
    asm volatile("fldz\n\tfdiv %%st(0), %%st" : "=t"(r));
    return r;
}

// Single x87 instructions, for the twins below. Each computes with the processor's
// rounding and precision control, as the library's own sequences do.
namespace x87 {

inline long double Frndint(long double v) {
    asm("frndint" : "+t"(v));
    return v;
}

inline long double F2xm1(long double v) {
    asm("f2xm1" : "+t"(v));
    return v;
}

// v * 2^trunc(scale)
inline long double Fscale(long double v, long double scale) {
    asm("fscale" : "+t"(v) : "u"(scale));
    return v;
}

// y * log2(x)
inline long double Fyl2x(long double x, long double y) {
    long double r;
    asm("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// y * log2(1 + x)
inline long double Fyl2xp1(long double x, long double y) {
    long double r;
    asm("fyl2xp1" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// arctan(y / x), by quadrant
inline long double Fpatan(long double y, long double x) {
    long double r;
    asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// ln 2 as the processor rounds it: the library loads it so, not from memory. Volatile,
// so that the compiler does not hoist it out of a loop, to keep it in a register it
// needs for other values or, worse, in memory.
inline long double Fldln2() {
    long double r;
    asm volatile("fldln2" : "=t"(r));
    return r;
}

// An integral value as an int, without the two control-word loads of a C++ conversion
// (which truncates, and so must switch the rounding); |v| < 2^31.
inline int ToInt(long double integral) {
    int i;
    asm("fistl %0" : "=m"(i) : "t"(integral));
    return i;
}

}  // namespace x87

// The library's exp2l, logl and atan2l (glibc 2.36, x86-64) are short x87 sequences. The
// twins below repeat them instruction for instruction for the operands the operations
// pass, so they give the library's bits without its call, its argument passed through
// memory and its status-word reads (fxam and fnstsw, slow on recent processors); and
// around an inline sequence no live extended value has to go to memory.
// tests/formula/program/LibraryTwinTest.cpp compares them with the library.

// exp2l(r) for finite r, |r| <= 1 (then 2^r is normal, and the library's checks for
// infinities and for underflow do not apply): 1 + r below 2^-65, else the fraction's
// 2^f - 1 by f2xm1, plus 1, scaled by the integral part.
inline long double Exp2(long double r) {
    if (std::fabs(r) < 0x1p-65L) return 1 + r;
    const long double n = x87::Frndint(r);
    // An integral part of zero (always so for |r| <= 1/2, rounding to nearest) leaves r
    // as it is and scales by 1: then f2xm1 starts at once, without waiting for frndint
    // and the subtraction, and no fscale follows it.
    if (n == 0) return x87::F2xm1(r) + 1;
    return x87::Fscale(x87::F2xm1(r - n) + 1, n);
}

// logl(a) for a > 0, +infinity or NaN: ln 2 * log2(a) by fyl2x, or ln 2 * log2(1 + m) by
// fyl2xp1 for m = a - 1 within 0.29 (the library's limit, a double) of zero, a zero m
// made positive; a NaN comes back as a + a.
inline long double Log(long double a) {
    if (std::isnan(a)) [[unlikely]]
        return a + a;
    const long double m = a - 1;
    if (std::fabs(m) > 0.29) return x87::Fyl2x(a, x87::Fldln2());
    return x87::Fyl2xp1(m == 0 ? std::fabs(m) : m, x87::Fldln2());
}

// 2^n for |n| <= 16000, exactly: 2^(64k), from a table, times 2^m, a float from another.
struct Pow2Tables {
    std::array<float, 64> fine{};           // 2^m, m = 0..63
    std::array<long double, 502> coarse{};  // 2^(64k), k = -251..250
};

constexpr Pow2Tables MakePow2Tables() {
    Pow2Tables t;
    float p = 1;
    for (float& f : t.fine) {
        f = p;
        p *= 2;
    }
    const long double step = static_cast<long double>(p);  // 2^64
    t.coarse[251] = 1;
    for (std::size_t k = 1; k <= 250; ++k) t.coarse[251 + k] = t.coarse[250 + k] * step;
    for (std::size_t k = 1; k <= 251; ++k) t.coarse[251 - k] = t.coarse[252 - k] / step;
    return t;
}

inline constexpr Pow2Tables kPow2 = MakePow2Tables();

inline long double Pow2(int n) {
    return kPow2.coarse[static_cast<std::size_t>((n >> 6) + 251)] *
           kPow2.fine[static_cast<unsigned>(n) & 63u];
}

// arith::ExpSlow (formula/Arithmetic.cpp) branch for branch, for exponents near or beyond
// the edges of the extended range: its error is Fault's invalid flag, or the overflow
// flag of the last product where ldexp's result would be infinite. ldexp rounds once; so
// does the second product here, the first being exact (2^(t - n) scaled by 2^16000 or
// 2^-16000 stays normal).
inline long double ExpSlow(long double t) {
    if (std::isnan(t)) return t;
    if (std::isinf(t)) return t > 0 ? t : 0.0L;
    if (t > 16400) return Fault();
    if (t < -16500) return 0.0L;
    const long double n = x87::Frndint(t);
    const int k = x87::ToInt(n);
    const int first = k < 0 ? -16000 : 16000;
    return Exp2(t - n) * Pow2(first) * Pow2(k - first);
}

// arith::Exp to the bit; twins: arith::Exp (formula/Arithmetic.h) and, for the edges,
// arith::ExpSlow and ExpSlow (formula/Arithmetic.cpp, above). frndint rounds as
// nearbyint does (they differ in the inexact flag only), exp2l is Exp2 above for
// |t - n| <= 1/2, and 2^(t - n) lies within [2^-1/2, 2^1/2], so for |n| <= 16000 the
// result is normal and scaling by 2^n exact, with fscale as with ldexp. A fault shows as
// the overflow flag of the product when a * log2 e overflows, and as Fault's invalid
// flag in ExpSlow when the scaling would.
inline long double Exp(long double a) {
    const long double t = a * arith::kLog2E;
    if (!(std::fabs(t) < 16000)) [[unlikely]]
        return ExpSlow(t);
    const long double n = x87::Frndint(t);
    return x87::Fscale(Exp2(t - n), n);
}

// logl through its twin, after the check arith::Ln makes first.
inline long double Ln(long double a) {
    if (a <= 0) [[unlikely]]
        return Fault();
    return Log(a);
}

// The processor's square root, which the library's is: a negative operand raises the
// invalid flag by itself.
inline long double Sqrt(long double a) {
    asm("fsqrt" : "+t"(a));
    return a;
}

// Cos and Sin: twins of arith::Cos and arith::Sin (formula/Arithmetic.h), which decide
// the same cases in the same order. The library computes them in software: they stay
// calls.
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

// atan2l(a, 1): the library's wrapper checks for two zeros and for an underflow (errno
// only) around a single fpatan.
inline long double Arctg(long double a) {
    return x87::Fpatan(a, 1.0L);
}

}  // namespace Valfxy::unchecked
