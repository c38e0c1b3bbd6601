// The loops of GridKernels.h as templates: the term of a node, the sums and the store,
// specialised by KernelShape. Instantiated for one form of the constants in each of
// GridKernelsPairs.cpp and GridKernelsExtended.cpp (two translation units, built side by
// side), and nowhere else.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "integration/fast/GridKernels.h"

namespace quadint::grid_loops {

using Valfxy::ExactPair;
using Valfxy::RunShape;

// Which operations a program holds, for its kernel: the cheaper set's code leaves the
// more registers to the loop.
enum class OpSet : std::uint8_t {
    Arithmetic,  // no function but SQRT and ABS
    Functions,   // LN, EXP or ARCTG too, inline
    Calls,       // SIN or COS too, which call the library
};

// What a kernel is compiled for.
struct KernelShape {
    bool x, y;  // the program reads X, Y
    OpSet ops;
    bool pushes;
    ConstantForm form;

    // x and y wait in memory as exact pairs rather than in registers.
    constexpr bool CoordinatesInMemory() const { return ops == OpSet::Calls; }

    constexpr RunShape Run() const {
        return {.calls = ops == OpSet::Calls,
                .functions = ops != OpSet::Arithmetic,
                .pushes = pushes,
                .keepLiveOnly = ops == OpSet::Calls,
                .form = form};
    }
};

template <ConstantForm kForm>
[[gnu::always_inline]] inline long double Read(const LineValue& v) {
    if constexpr (kForm == ConstantForm::Pairs)
        return v.pair.Value();
    else
        return v.extended;
}

[[gnu::always_inline]] inline long double Read(const ExactPair& v) {
    return v.Value();
}
[[gnu::always_inline]] inline long double Read(long double v) {
    return v;
}

// Stores v rounded to a double with the processor's own store: a value beyond the
// double range becomes an infinity and raises the overflow flag, where a C++ conversion
// would be undefined.
[[gnu::always_inline]] inline void StoreRounded(long double v, double& out) {
    asm("fstl %0" : "=m"(out) : "t"(v));
}

// v as an exact pair in memory (exact when v lies in the range of pairs), stored by the
// processor as the loops store their terms: a C++ conversion leaves the compiler free to
// keep the halves in registers too, and around a call it keeps them there at the cost of
// extended stores.
[[gnu::always_inline]] inline void StorePair(long double v, ExactPair& out) {
    StoreRounded(v, out.hi);
    StoreRounded(out.hi - v, out.lo);
}

// The term of one node, written as the plain algorithm writes it: CornerMap with the
// shape factors N1..N4 and the four products added in order, the Jacobian, the weight.
// Only the order of evaluation of independent values differs, never an operation. Its
// twins, which must stay operation for operation the same: NodeTerm
// (integration/NodeTerm.h) and ComputeColumns/ComputeRow (FastGrid.cpp).
template <KernelShape kShape>
[[gnu::always_inline]] inline long double Term(const KernelArgs& args, std::uint64_t j) {
    constexpr ConstantForm kForm = kShape.form;
    using Columns = std::conditional_t<kForm == ConstantForm::Pairs, ColumnPairs, ColumnExtended>;
    // The values are read afresh at every node: left to itself the compiler would hoist
    // their extended values out of the loop and, short of registers, keep them in
    // memory, where reading an extended value back costs more than rebuilding it.
    const KernelArgs* opaque = &args;
    asm volatile("" : "+r"(opaque));
    const KernelArgs& k = *opaque;
    const Columns& col = static_cast<const Columns*>(k.columns)[j - k.first];
    long double x = 0, y = 0;
    if constexpr (kShape.x || kShape.y) {
        const long double minusEta = Read(col.minus), plusEta = Read(col.plus);
        const long double minusXi = Read<kForm>(k.rowMinus), plusXi = Read<kForm>(k.rowPlus);
        const long double n1 = minusXi * minusEta;
        const long double n2 = plusXi * minusEta;
        const long double n3 = plusXi * plusEta;
        const long double n4 = minusXi * plusEta;
        if constexpr (kShape.x)
            x = (Read<kForm>(k.x1) * n1 + Read<kForm>(k.x2) * n2 + Read<kForm>(k.x3) * n3 +
                 Read<kForm>(k.x4) * n4) *
                0.25L;
        if constexpr (kShape.y)
            y = (Read<kForm>(k.y1) * n1 + Read<kForm>(k.y2) * n2 + Read<kForm>(k.y3) * n3 +
                 Read<kForm>(k.y4) * n4) *
                0.25L;
    }
    long double v;
    if constexpr (kShape.CoordinatesInMemory()) {
        // x and y wait in memory as pairs, exact: with the corners in the fast range
        // (FastGrid::Prepare) every nonzero coordinate lies between 2^-993 and 2^803.
        StorePair(x, k.coordinates[0]);
        StorePair(y, k.coordinates[1]);
        v = Valfxy::Run<kShape.Run()>(k.code, k.extendedConstants,
                                      Valfxy::PairInMemory{&k.coordinates[0]},
                                      Valfxy::PairInMemory{&k.coordinates[1]}, k.spill, k.kept);
    } else {
        v = Valfxy::Run<kShape.Run()>(k.code, k.extendedConstants, x, y, k.spill, k.kept);
    }
    // |A B - C D| / 16: dividing by 16 and multiplying by 1/16 round alike.
    const long double jacobian =
        std::fabs(Read(col.a) * Read<kForm>(k.b) - Read(col.c) * Read<kForm>(k.d)) * 0.0625L;
    const long double w = j != 0 && j != k.YCount ? k.innerWeight : k.edgeWeight;
    return v * jacobian * w;
}

template <KernelShape kShape>
[[gnu::noinline]] inline long double Sum(const KernelArgs& k, long double sum) {
    for (std::uint64_t j = k.first;; ++j) {
        sum = Term<kShape>(k, j) + sum;
        if (j == k.last) return sum;
    }
}

// Level 1 (every other node of every other row) waits in a register; the deeper levels,
// a quarter of its nodes and fewer, are added in memory. Two nodes a turn, an even one
// and an odd one, so that no test of j decides where a term goes.
template <KernelShape kShape>
[[gnu::noinline]] inline long double SumLevels(const KernelArgs& k, long double sum,
                                               LevelSums& levels) {
    long double level1 = levels.sum[1];
    std::uint64_t j = k.first;
    if ((j & 1) != 0) {
        sum = Term<kShape>(k, j) + sum;
        ++j;
    }
    while (j <= k.last) {
        const long double term = Term<kShape>(k, j);
        sum = term + sum;
        level1 = term + level1;
        if ((j & 3) == 0 && k.rowLevel >= 2) levels.AddFromLevel2(term, k.rowLevel, j);
        if (j == k.last) break;
        sum = Term<kShape>(k, j + 1) + sum;
        j += 2;
    }
    levels.sum[1] = level1;
    return sum;
}

// Valfxy::Split without its range check, which costs more than the rest of the store:
// a term beyond the range of pairs raises the overflow flag, one too tiny for the low
// half the underflow flag (rounding a tiny value inexactly), and the caller tests them.
// Two arrays, because the halves of a pair side by side would be assembled on the stack
// and copied with one wide load that stalls on the two narrow stores just made.
template <KernelShape kShape>
[[gnu::noinline]] inline void Store(const KernelArgs& k, double* hi, double* lo,
                                    long double* extended) {
    for (std::uint64_t j = k.first;; ++j) {
        const long double term = Term<kShape>(k, j);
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

template <KernelShape kShape>
constexpr Kernels kKernels{Sum<kShape>, SumLevels<kShape>, Store<kShape>};

template <ConstantForm kForm, OpSet kOps, bool kPushes>
constexpr Kernels kByCoordinates[2][2] = {
    {kKernels<KernelShape{false, false, kOps, kPushes, kForm}>,
     kKernels<KernelShape{false, true, kOps, kPushes, kForm}>},
    {kKernels<KernelShape{true, false, kOps, kPushes, kForm}>,
     kKernels<KernelShape{true, true, kOps, kPushes, kForm}>}};

template <ConstantForm kForm>
Kernels SelectForForm(const Valfxy::Program& p) {
    static constexpr const Kernels(*kTable[3][2])[2][2] = {
        {&kByCoordinates<kForm, OpSet::Arithmetic, false>,
         &kByCoordinates<kForm, OpSet::Arithmetic, true>},
        {&kByCoordinates<kForm, OpSet::Functions, false>,
         &kByCoordinates<kForm, OpSet::Functions, true>},
        {&kByCoordinates<kForm, OpSet::Calls, false>, &kByCoordinates<kForm, OpSet::Calls, true>}};
    const OpSet ops = p.callsLibrary      ? OpSet::Calls
                      : p.inlineFunctions ? OpSet::Functions
                                          : OpSet::Arithmetic;
    return (*kTable[static_cast<int>(ops)][p.pushes])[p.usesX][p.usesY];
}

// Defined in GridKernelsPairs.cpp and GridKernelsExtended.cpp.
Kernels SelectPairKernels(const Valfxy::Program& program);
Kernels SelectExtendedKernels(const Valfxy::Program& program);

}  // namespace quadint::grid_loops
