#include "window/core/fast/GridKernels.h"

#include <cmath>

#include "formula/program/RunProgram.h"

namespace quadint {
namespace {

// The term of one node, written as the plain algorithm writes it: CornerMap with the
// shape factors N1..N4 and the four products added in order, the Jacobian, the weight.
// Only the order of evaluation of independent values differs, never an operation. Its
// twins, which must stay operation for operation the same: NodeTerm
// (window/core/NodeTerm.h) and ComputeColumns/ComputeRow (FastGrid.cpp).
template <bool kX, bool kY, bool kCalls>
[[gnu::always_inline]] inline long double Term(const KernelArgs& args, std::uint64_t j) {
    // The pairs are read afresh at every node: left to itself the compiler would hoist
    // their extended values out of the loop and, short of registers, keep them in
    // memory, where reading an extended value back costs more than rebuilding it.
    const KernelArgs* opaque = &args;
    asm volatile("" : "+r"(opaque));
    const KernelArgs& k = *opaque;
    const ColumnValues& col = k.columns[j - k.first];
    long double x = 0, y = 0;
    if constexpr (kX || kY) {
        const long double minusEta = col.minus.Value(), plusEta = col.plus.Value();
        const long double minusXi = k.rowMinus.Value(), plusXi = k.rowPlus.Value();
        const long double n1 = minusXi * minusEta;
        const long double n2 = plusXi * minusEta;
        const long double n3 = plusXi * plusEta;
        const long double n4 = minusXi * plusEta;
        if constexpr (kX)
            x = (k.x1.Value() * n1 + k.x2.Value() * n2 + k.x3.Value() * n3 + k.x4.Value() * n4) *
                0.25L;
        if constexpr (kY)
            y = (k.y1.Value() * n1 + k.y2.Value() * n2 + k.y3.Value() * n3 + k.y4.Value() * n4) *
                0.25L;
    }
    const long double v = Valfxy::RunProgram<kCalls>(k.code, k.extendedConstants, x, y, k.spill);
    // |A B - C D| / 16: dividing by 16 and multiplying by 1/16 round alike.
    const long double jacobian =
        std::fabs(col.a.Value() * k.b.Value() - col.c.Value() * k.d.Value()) * 0.0625L;
    const long double w = j != 0 && j != k.YCount ? k.innerWeight : k.edgeWeight;
    return v * jacobian * w;
}

template <bool kX, bool kY, bool kCalls>
[[gnu::noinline]] long double Sum(const KernelArgs& k, long double sum) {
    for (std::uint64_t j = k.first;; ++j) {
        sum = Term<kX, kY, kCalls>(k, j) + sum;
        if (j == k.last) return sum;
    }
}

// Level 1 (every other node of every other row) waits in a register; the deeper levels,
// a quarter of its nodes and fewer, are added in memory.
template <bool kX, bool kY, bool kCalls>
[[gnu::noinline]] long double SumLevels(const KernelArgs& k, long double sum, LevelSums& levels) {
    long double level1 = levels.sum[1];
    for (std::uint64_t j = k.first;; ++j) {
        const long double term = Term<kX, kY, kCalls>(k, j);
        sum = term + sum;
        if ((j & 1) == 0) {
            level1 = term + level1;
            if ((j & 3) == 0 && k.rowLevel >= 2) levels.AddFromLevel2(term, k.rowLevel, j);
        }
        if (j == k.last) break;
    }
    levels.sum[1] = level1;
    return sum;
}

// Stores v rounded to a double with the processor's own store: a value beyond the
// double range becomes an infinity and raises the overflow flag, where a C++ conversion
// would be undefined.
[[gnu::always_inline]] inline void StoreRounded(long double v, double& out) {
    asm("fstl %0" : "=m"(out) : "t"(v));
}

// Valfxy::Split without its range check, which costs more than the rest of the store:
// a term beyond the range of pairs raises the overflow flag, one too tiny for the low
// half the underflow flag (rounding a tiny value inexactly), and the caller tests them.
// Two arrays, because the halves of a pair side by side would be assembled on the stack
// and copied with one wide load that stalls on the two narrow stores just made.
template <bool kX, bool kY, bool kCalls>
[[gnu::noinline]] void Store(const KernelArgs& k, double* hi, double* lo, long double* extended) {
    for (std::uint64_t j = k.first;; ++j) {
        const long double term = Term<kX, kY, kCalls>(k, j);
        if (extended) {
            extended[j - k.first] = term;
        } else {
            double& high = hi[j - k.first];
            StoreRounded(term, high);
            StoreRounded(high - term, lo[j - k.first]);
        }
        if (j == k.last) return;
    }
}

template <bool kX, bool kY, bool kCalls>
constexpr Kernels kKernels{Sum<kX, kY, kCalls>, SumLevels<kX, kY, kCalls>, Store<kX, kY, kCalls>};

}  // namespace

Kernels SelectKernels(const Valfxy::Program& program) {
    static constexpr Kernels kTable[2][2][2] = {
        {{kKernels<false, false, false>, kKernels<false, false, true>},
         {kKernels<false, true, false>, kKernels<false, true, true>}},
        {{kKernels<true, false, false>, kKernels<true, false, true>},
         {kKernels<true, true, false>, kKernels<true, true, true>}}};
    return kTable[program.usesX][program.usesY][program.callsLibrary];
}

}  // namespace quadint
