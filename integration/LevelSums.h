// The running sums of the nested grids while a walk adds the finest grid's terms (see
// Levels in Integration.h). Every walk, plain or fast, on any number of threads, adds
// the same terms in the same order, so the levels agree to the bit as the result does.
// The additions are unchecked: a level is not the result, and a level that overflows
// only leaves the estimate without that level.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "integration/Integration.h"

namespace quadint {

struct LevelSums {
    int count = 1;
    std::array<long double, Levels::kMax> sum{};  // sum[0] stays unused: the walk's own sum

    // The deepest level the nodes of row i lie on: 0 for an odd i.
    int RowLevel(std::uint64_t i) const {
        if (count == 1) return 0;
        return LineDepth(i, count - 1);
    }

    // Node (i, j) with its row's level: its term joins every level it lies on.
    void Add(long double term, int rowLevel, std::uint64_t j) {
        if (rowLevel == 0 || (j & 1) != 0) return;
        sum[1] = term + sum[1];
        AddFromLevel2(term, rowLevel, j);
    }

    // The same for levels 2 and deeper only.
    void AddFromLevel2(long double term, int rowLevel, std::uint64_t j) {
        const int deepest = LineDepth(j, rowLevel);
        for (std::size_t k = 2; k <= LevelIndex(deepest); ++k) sum[k] = term + sum[k];
    }
};

// The levels' values from their sums, as the result is made from the finest sum: level
// k's steps are 2^k hX and 2^k hY. value[0] is the result, passed in.
inline void FinishLevels(const LevelSums& sums, long double result, long double hX, long double hY,
                         Levels& out) {
    out.count = sums.count;
    out.value[0] = result;
    for (int k = 1; k < sums.count; ++k) {
        const std::size_t i = LevelIndex(k);
        out.value[i] = sums.sum[i] * std::ldexp(hX, k) * std::ldexp(hY, k) * 0.25L;
    }
}

}  // namespace quadint
