// The hot loops of the integration: one stretch of a grid row, nodes (i, first..last),
// with the formula's flattened program inlined into the loop. They compute each node
// exactly as the plain algorithm does (the same operations on the same values), but
// unchecked: a fault only raises the processor's sticky flags, which the caller tests.
#pragma once

#include <cstdint>

#include "formula/program/ExactPair.h"
#include "formula/program/Program.h"
#include "formula/program/RunProgram.h"
#include "integration/LevelSums.h"

namespace quadint {

using Valfxy::ConstantForm;

// The values of the mapping that depend on eta alone (column j): 1 - eta, 1 + eta, and
// A and C of the Jacobian, as exact pairs or as extended values.
template <class Value>
struct ColumnValues {
    Value minus, plus, a, c;
};
using ColumnPairs = ColumnValues<Valfxy::ExactPair>;
using ColumnExtended = ColumnValues<long double>;

// A value of one grid line or a corner in both forms (one set per stretch: cheap).
struct LineValue {
    Valfxy::ExactPair pair;
    long double extended;
};

struct KernelArgs {
    const Valfxy::Instruction* code;
    const long double* extendedConstants;  // Program::extendedConstants
    long double* spill;                    // room for the program's spill stack
    long double* kept;                     // two values kept across a call
    Valfxy::ExactPair* coordinates;        // x and y, for the loops with calls
    // ColumnPairs or ColumnExtended by the kernel's form; [0] belongs to node j = first.
    const void* columns;
    LineValue x1, x2, x3, x4, y1, y2, y3, y4;
    // Row i: 1 - xi, 1 + xi, and B and D of the Jacobian.
    LineValue rowMinus, rowPlus, b, d;
    // w at j = 0 or YCount, and between: 1, 2 or 4, exact in a float, whose load costs a
    // fraction of an extended one, and the product v * J * w rounds as with an extended w.
    float edgeWeight, innerWeight;
    std::uint64_t first, last, YCount;
    int rowLevel;  // the deepest nested grid row i lies on (LevelSums::RowLevel)
};

// sum = (v * J) * w + sum for each node in order; returns the sum.
using SumKernel = long double (*)(const KernelArgs&, long double sum);
// The same on a row of the nested grids (rowLevel >= 1), adding each term also to the
// levels its node lies on.
using SumLevelsKernel = long double (*)(const KernelArgs&, long double sum, LevelSums& levels);
// The terms (v * J) * w of nodes first..last at offsets j - first: in `extended` when it is
// not null, else as pairs (hi, lo), which are exact unless the overflow or underflow
// flag was raised (the stretch is then stored again in `extended`).
using StoreKernel = void (*)(const KernelArgs&, double* hi, double* lo, long double* extended);

struct Kernels {
    SumKernel sum;
    SumLevelsKernel sumLevels;
    StoreKernel store;
};

// The loops specialised for the program and the form of the constants: a coordinate it
// does not read is not mapped, a program without waiting values keeps none, and
// without library functions the loop holds no call. With calls, x and y wait as pairs
// in `coordinates` and only the waiting values a call's later operations need go to
// `kept` around it.
Kernels SelectKernels(const Valfxy::Program& program, ConstantForm form);

// Room the kernels need besides the program's spill stack, in extended values.
inline constexpr std::size_t kKeptValues = 2;

}  // namespace quadint
