#include "formula/program/DoubleBatch.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "formula/Arithmetic.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if QUADINT_HAVE_MVEC
#include <emmintrin.h>

// glibc's vector math library (libmvec), two doubles a call in SSE2 registers: the
// variants every x86-64 processor runs; the library picks the best code for it.
extern "C" {
__m128d _ZGVbN2v_exp(__m128d);
__m128d _ZGVbN2v_log(__m128d);
__m128d _ZGVbN2v_atan(__m128d);
__m128d _ZGVbN2v_sin(__m128d);
__m128d _ZGVbN2v_cos(__m128d);
}
#endif

namespace Valfxy {
namespace {

constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

// The double operations and the vector library raise their flags in the SSE status
// register alone: clearing and reading it there costs a fraction of what feclearexcept
// and fetestexcept cost, which go through the x87 environment as well.
#if defined(__SSE2__)
constexpr unsigned kSseFaultFlags =
    _MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO | _MM_EXCEPT_OVERFLOW | _MM_EXCEPT_UNDERFLOW;
void ClearFaults() {
    _mm_setcsr(_mm_getcsr() & ~kSseFaultFlags);
}
bool Faulted() {
    return (_mm_getcsr() & kSseFaultFlags) != 0;
}
#else
void ClearFaults() {
    std::feclearexcept(kFaultFlags);
}
bool Faulted() {
    return std::fetestexcept(kFaultFlags) != 0;
}
#endif

enum class Function { Exp, Log, Atan, Sin, Cos };

// out[k] = the function at in[k], k < n (n even); in and out may be the same.
void Apply(Function f, const double* in, double* out, std::size_t n) {
#if QUADINT_HAVE_MVEC
    for (std::size_t k = 0; k < n; k += 2) {
        const __m128d v = _mm_loadu_pd(in + k);
        __m128d r;
        switch (f) {
            case Function::Exp:
                r = _ZGVbN2v_exp(v);
                break;
            case Function::Log:
                r = _ZGVbN2v_log(v);
                break;
            case Function::Atan:
                r = _ZGVbN2v_atan(v);
                break;
            case Function::Sin:
                r = _ZGVbN2v_sin(v);
                break;
            default:
                r = _ZGVbN2v_cos(v);
                break;
        }
        _mm_storeu_pd(out + k, r);
    }
#else
    for (std::size_t k = 0; k < n; ++k) {
        switch (f) {
            case Function::Exp:
                out[k] = std::exp(in[k]);
                break;
            case Function::Log:
                out[k] = std::log(in[k]);
                break;
            case Function::Atan:
                out[k] = std::atan(in[k]);
                break;
            case Function::Sin:
                out[k] = std::sin(in[k]);
                break;
            default:
                out[k] = std::cos(in[k]);
                break;
        }
    }
#endif
}

// LN of 0 or less is a fault (log gives -inf or NaN and raises it); SIN and COS past
// 2^63 are 0, as the 80-bit program has them.
void Trig(Function f, double* acc, std::size_t n) {
    double in[DoubleBatch::kWidth];
    std::copy_n(acc, n, in);
    Apply(f, in, acc, n);
    constexpr double kLimit = static_cast<double>(arith::kTrigLimit);
    for (std::size_t k = 0; k < n; ++k)
        if (std::fabs(in[k]) >= kLimit && !std::isinf(in[k])) acc[k] = 0;
}

double Sqrt(double a) {
    return std::sqrt(a);
}

bool ReadsExtended(Op op) {
    return op == Op::LoadE || op == Op::PushLoadE;
}

// How an operation moves the waiting values: +1 a push, -1 a pop, 0 neither.
int DepthChange(Op op) {
#define VALFXY_CASE_LOAD(name, expr) \
    case Op::Push##name:             \
        return 1;
#define VALFXY_CASE_POP(name, expr) \
    case Op::name:                  \
        return -1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wswitch-enum"
    switch (op) {
        VALFXY_LOAD_OPS(VALFXY_CASE_LOAD)
        VALFXY_POP_OPS(VALFXY_CASE_POP)
        default:
            return 0;
    }
#pragma GCC diagnostic pop
#undef VALFXY_CASE_LOAD
#undef VALFXY_CASE_POP
}

}  // namespace

DoubleBatch::DoubleBatch(const Program& program) {
    int depth = 0, deepest = 0;
    for (const Instruction& in : program.code) {
        // Spill and Refill only move values between registers and memory: here every
        // waiting value has its own buffer already.
        if (in.op == Op::Spill || in.op == Op::Refill) continue;
        const double constant =
            ReadsExtended(in.op)
                ? static_cast<double>(program.extendedConstants[in.extendedConstant])
                : static_cast<double>(in.k.Value());
        code_.push_back({in.op, constant});
        depth += DepthChange(in.op);
        deepest = std::max(deepest, depth);
    }
    buffers_.assign((static_cast<std::size_t>(deepest) + 1) * kWidth, 0.0);
    x_.assign(kWidth, 0.0);
    y_.assign(kWidth, 0.0);
}

bool DoubleBatch::Run(const double* xs, const double* ys, std::size_t count, double* out) {
    if (count == 0) return true;
    // An even count for the two-lane calls; the extra lane repeats the last point.
    const std::size_t n = count + (count & 1);
    std::copy_n(xs, count, x_.data());
    std::copy_n(ys, count, y_.data());
    x_[n - 1] = xs[count - 1];
    y_[n - 1] = ys[count - 1];
    const double* __restrict xp = x_.data();
    const double* __restrict yp = y_.data();

    ClearFaults();
    std::size_t depth = 0;
    double* const base = buffers_.data();
    for (const Step& step : code_) {
        double* __restrict accBuf = base + depth * kWidth;
        const double c = step.constant;
#define K c
#define D c
#define E c
#define VALFXY_CASE_LOAD(name, expr)                            \
    case Op::name:                                              \
        for (std::size_t k = 0; k < n; ++k) {                   \
            [[maybe_unused]] const double x = xp[k], y = yp[k]; \
            accBuf[k] = (expr);                                 \
        }                                                       \
        break;                                                  \
    case Op::Push##name: {                                      \
        double* __restrict next = accBuf + kWidth;              \
        for (std::size_t k = 0; k < n; ++k) {                   \
            [[maybe_unused]] const double x = xp[k], y = yp[k]; \
            next[k] = (expr);                                   \
        }                                                       \
        ++depth;                                                \
        break;                                                  \
    }
#define VALFXY_CASE(name, expr)                                 \
    case Op::name:                                              \
        for (std::size_t k = 0; k < n; ++k) {                   \
            [[maybe_unused]] const double x = xp[k], y = yp[k]; \
            const double acc = accBuf[k];                       \
            accBuf[k] = (expr);                                 \
        }                                                       \
        break;
#define VALFXY_CASE_POP(name, expr)                  \
    case Op::name: {                                 \
        double* __restrict s = accBuf - kWidth;      \
        for (std::size_t k = 0; k < n; ++k) {        \
            const double s1 = s[k], acc = accBuf[k]; \
            s[k] = (expr);                           \
        }                                            \
        --depth;                                     \
        break;                                       \
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wswitch-enum"
        switch (step.op) {
            VALFXY_LOAD_OPS(VALFXY_CASE_LOAD)
            VALFXY_ACC_OPS(VALFXY_CASE)
            VALFXY_POP_OPS(VALFXY_CASE_POP)
            case Op::Exp:
                Apply(Function::Exp, accBuf, accBuf, n);
                break;
            case Op::Ln:
                Apply(Function::Log, accBuf, accBuf, n);
                break;
            case Op::Arctg:
                Apply(Function::Atan, accBuf, accBuf, n);
                break;
            case Op::Sin:
                Trig(Function::Sin, accBuf, n);
                break;
            case Op::Cos:
                Trig(Function::Cos, accBuf, n);
                break;
            default:  // End; Spill and Refill were left out
                break;
        }
#pragma GCC diagnostic pop
#undef K
#undef D
#undef E
#undef VALFXY_CASE_LOAD
#undef VALFXY_CASE
#undef VALFXY_CASE_POP
    }
    const double* result = base;  // a finished program leaves nothing waiting
    bool finite = true;
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = result[k];
        finite = finite && std::isfinite(result[k]);
    }
    return finite && !Faulted();
}

}  // namespace Valfxy
