// The operations of a formula node in extended precision, with the processor's fault
// rules decided from the values instead of trap signals: an operation faults when it
// turns finite operands into an infinity (overflow, or division by zero) or turns
// non-NaN operands into a NaN (invalid operation). Underflow, denormals and inexact
// results pass silently. Shared by every evaluator, so all of them agree to the bit.
#pragma once

#include <cmath>
#include <cstdint>

#include "formula/Valfxy.h"

namespace Valfxy::arith {

inline constexpr long double kPi = 3.14159265358979323846264338327950288419716939937510L;
inline constexpr long double kLog2E = 1.44269504088896340735992468100189213742664595415299L;
// The processor reduces trigonometric operands only below this magnitude.
inline constexpr long double kTrigLimit = 9223372036854775808.0L;  // 2^63

[[noreturn]] void RaiseInvalid();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseOverflow();

inline bool Finite(long double v) {
    return std::isfinite(v);
}

// r is the result of an operation on a and b (pass b = a for one operand).
inline long double Check(long double r, long double a, long double b) {
    if (!Finite(r)) [[unlikely]] {
        if (std::isnan(r) && !std::isnan(a) && !std::isnan(b)) RaiseInvalid();
        if (std::isinf(r) && Finite(a) && Finite(b)) RaiseOverflow();
    }
    return r;
}

inline long double Add(long double a, long double b) {
    return Check(a + b, a, b);
}
inline long double Sub(long double a, long double b) {
    return Check(a - b, a, b);
}
inline long double Mul(long double a, long double b) {
    return Check(a * b, a, b);
}

inline long double Div(long double a, long double b) {
    if (b == 0 && Finite(a)) [[unlikely]] {
        if (a == 0) RaiseInvalid();
        RaiseZeroDivide();
    }
    return Check(a / b, a, b);
}

inline long double Ln(long double a) {
    if (a <= 0) [[unlikely]] {
        if (a == 0) RaiseZeroDivide();
        RaiseInvalid();
    }
    return std::log(a);
}

inline long double Sqrt(long double a) {
    if (a < 0) [[unlikely]]
        RaiseInvalid();
    return std::sqrt(a);
}

// Cos and Sin: their unchecked twins are unchecked::Cos and unchecked::Sin
// (formula/program/Unchecked.h); a change here goes there too.
inline long double Cos(long double a) {
    if (std::isinf(a)) [[unlikely]]
        RaiseInvalid();
    return std::fabs(a) >= kTrigLimit ? 0.0L : std::cos(a);
}

inline long double Sin(long double a) {
    if (std::isinf(a)) [[unlikely]]
        RaiseInvalid();
    return std::fabs(a) >= kTrigLimit ? 0.0L : std::sin(a);
}

// EXP's exponents near or beyond the edges of the extended range (Arithmetic.cpp).
long double ExpSlow(long double t);

// e^a as 2^(a log2 e): the exponent is split into its nearest integer n and a
// remainder of at most one half; 2^remainder is then scaled by 2^n. Its unchecked twins,
// which must give the same bits: unchecked::Exp and unchecked::ExpSlow
// (formula/program/Unchecked.h, Unchecked.cpp).
inline long double Exp(long double a) {
    const long double t = Mul(a, kLog2E);
    if (!(std::fabs(t) < 16000)) [[unlikely]]
        return ExpSlow(t);
    const long double n = std::nearbyint(t);
    return std::ldexp(std::exp2(t - n), static_cast<int>(n));
}

inline long double Arctg(long double a) {
    return std::atan2(a, 1.0L);
}

inline long double Neg(long double a) {
    return -a;
}
inline long double Abs(long double a) {
    return std::fabs(a);
}

// Result of the node kind on its operands; unknown kinds yield `self`.
inline long double Apply(std::uint8_t kind, long double left, long double right, long double self) {
    switch (kind) {
        case kAdd:
            return Add(left, right);
        case kSub:
            return Sub(left, right);
        case kNeg:
            return Neg(right);
        case kMul:
            return Mul(left, right);
        case kDiv:
            return Div(left, right);
        case kLn:
            return Ln(right);
        case kAbs:
            return Abs(right);
        case kCos:
            return Cos(right);
        case kSin:
            return Sin(right);
        case kExp:
            return Exp(right);
        case kSqrt:
            return Sqrt(right);
        case kArctg:
            return Arctg(right);
        default:
            return self;
    }
}

}  // namespace Valfxy::arith
