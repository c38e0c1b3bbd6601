// The integration's fast path over one grid: the formula flattened, the values that
// depend on one grid line only computed once, and the stretches of a row computed by
// the unchecked kernels. Whatever it computes is what the plain algorithm computes; a
// stretch it cannot vouch for (a sticky fault flag, a value no exact pair holds) it
// reports, and the caller redoes that stretch with the checked operations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "formula/program/Program.h"
#include "integration/Integration.h"
#include "integration/fast/GridKernels.h"

namespace quadint {

struct GridShape {
    std::uint64_t XCount, YCount;
    long double hX, hY;
    Corners p;
};

// Nodes (i, first..last) of one row, in the plain algorithm's order.
struct Stretch {
    std::uint64_t i, first, last;
};

// How the terms of a stored stretch came out.
enum class Terms { Pairs, Extended, Unverified };

class FastGrid {
  public:
    // The longest stretch: long enough to make the flag tests rare, short enough that a
    // redo is cheap. A long formula gets shorter stretches (down to 100 nodes, as often
    // as the plain algorithm processes messages), so that the message processing the
    // stretch holds back waits a few milliseconds at most.
    static constexpr std::uint64_t kMaxStretchNodes = 4000;

    // Nothing when the fast path cannot promise the plain algorithm's bits: a tree
    // that breaks the node invariants, corners beyond the range of doubles (or near
    // it), or a fault while computing the values of the columns. Counts must be at
    // least 1. The kernels read their constants in `form`.
    static std::unique_ptr<FastGrid> Prepare(const Valfxy::ElemDrzewa* tree, const GridShape& shape,
                                             ConstantForm form);

    // What one thread needs besides the grid: the spill stack and the values a call
    // keeps, x and y for the kernels with calls, and columns computed per stretch when
    // the grid is too wide for a table.
    struct Scratch {
        std::vector<long double> spill;
        std::array<Valfxy::ExactPair, 2> coordinates;
        std::vector<ColumnPairs> columnPairs;
        std::vector<ColumnExtended> columnsExtended;
    };
    Scratch MakeScratch() const;

    const GridShape& shape() const { return shape_; }

    // Row i's stretches, of equal length but for the last one, which may be shorter
    // (equal, so that threads taking turns get equal shares).
    std::uint64_t StretchesPerRow() const { return perRow_; }
    std::uint64_t StretchNodes() const { return stretchNodes_; }  // the longest stretch's
    Stretch StretchOf(std::uint64_t i, std::uint64_t index) const;

    // The formula reads neither X nor Y: the term of a node is then too cheap to hand
    // over to another thread with profit.
    bool Constant() const { return !program_.usesX && !program_.usesY; }

    // Adds the stretch's terms to sum (and to the levels their nodes lie on) in order;
    // false (sum and levels untouched) when the stretch must be redone with the checked
    // operations.
    bool AddStretch(const Stretch& s, long double& sum, LevelSums& levels, Scratch& scratch) const;

    // Stores the stretch's terms as exact pairs (hi, lo), or as extended values in
    // `extended` when a term needs them; Unverified when the stretch must be redone with
    // the checked operations. The arrays hold kMaxStretchNodes values.
    Terms StoreStretch(const Stretch& s, double* hi, double* lo, long double* extended,
                       Scratch& scratch) const;

  private:
    FastGrid(Valfxy::Program program, const GridShape& shape, ConstantForm form);
    // The kernels' arguments for stretch s (computing its columns when there is no
    // table); false when a value of its row or columns holds no exact pair.
    bool PrepareArgs(const Stretch& s, int rowLevel, KernelArgs& args, Scratch& scratch) const;
    bool HasColumnTable() const;

    Valfxy::Program program_;
    GridShape shape_;
    ConstantForm form_;
    Kernels kernels_;
    std::uint64_t stretchNodes_;  // the length of a row's stretches
    std::uint64_t perRow_;
    LineValue x1_, x2_, x3_, x4_, y1_, y2_, y3_, y4_;
    // Every column, when the grid is not too wide, in the form of the constants.
    std::vector<ColumnPairs> columnPairs_;
    std::vector<ColumnExtended> columnsExtended_;
};

}  // namespace quadint
