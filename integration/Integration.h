// The double integral of a compiled formula over the quadrilateral P1..P4 by the
// composite trapezoidal rule on a bilinearly mapped XCount x YCount grid. No GUI: the
// window (and the console) supply the gauge and the message pump as operations.
//
// Either operation may throw (the window stops a calculation that way when it is
// closed): the exception leaves the integration at once, after every helper thread
// has been joined, and nothing of the calculation survives it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "formula/Valfxy.h"

namespace quadint {

// Sets the progress gauge to a position 0..kGaugeEnd.
using SetGaugeFn = std::function<void(std::uint64_t position)>;
// Processes pending window messages once.
using ProcessMessagesFn = std::function<void()>;

struct Corners {
    long double x1, y1, x2, y2, x3, y3, x4, y4;
};

// Messages are processed after the nodes j = 0, 100, 200, ... of every row, and once
// more after each row.
inline constexpr std::uint64_t kPumpInterval = 100;

// The gauge's positions run from 0 to kGaugeEnd (the window sets it as its gauge's
// maximum).
inline constexpr std::uint64_t kGaugeEnd = 10000;

// A run that chooses its own grid, unless told otherwise, starts from 16 x 16 (a count
// that halves four times: five levels for the first estimate) and makes at most
// 100,000,000 evaluations (some seconds for a short formula on one core).
inline constexpr std::uint64_t kToleranceStartCount = 16;
inline constexpr std::uint64_t kDefaultMaxNodes = 100'000'000;

// (XCount + 1)(YCount + 1) nodes a quadrilateral times `parts` quadrilaterals,
// saturating at 2^64 - 1: the counts may be as large as 2^64 - 1.
constexpr std::uint64_t SaturatingNodes(std::uint64_t XCount, std::uint64_t YCount,
                                        std::uint64_t parts = 1) {
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    std::uint64_t perPart = 0, nodes = 0;
    if (XCount == kAll || YCount == kAll ||
        __builtin_mul_overflow(XCount + 1, YCount + 1, &perPart) ||
        __builtin_mul_overflow(perPart, parts, &nodes))
        return kAll;
    return nodes;
}

// The gauge moves once per row only for grids of more than kGaugeCells cells, the
// product taken in unsigned 64-bit arithmetic (it wraps for counts nobody could wait for).
inline constexpr std::uint64_t kGaugeCells = 10000;
inline bool MovesGauge(std::uint64_t XCount, std::uint64_t YCount) {
    return XCount * YCount > kGaugeCells;
}

// The gauge position after row i: (i x kGaugeEnd) / XCount, rounded down.
inline std::uint64_t GaugeAfterRow(std::uint64_t i, std::uint64_t XCount) {
    return i * kGaugeEnd / XCount;
}

// The trapezoid values of the grids nested in the finest one, computed from the same
// nodes at no extra evaluation: value[k] belongs to the grid of XCount / 2^k x
// YCount / 2^k intervals, whose nodes are the finest grid's nodes (i, j) with i and j
// both multiples of 2^k, each with its trapezoid weight on that grid (which is its
// weight on the finest one: a node on the border stays on the border). Its sum is
// added in the plain order, like the finest one's; value[0] is the result itself.
// count = 1 + the number of times both counts halve evenly, at most kMax.
struct Levels {
    static constexpr int kMax = 20;
    int count = 0;
    std::array<long double, kMax> value{};
};

// Level k's index into Levels::value; a count beyond the array is held to it.
constexpr std::size_t LevelIndex(int k) {
    return static_cast<std::size_t>(std::clamp(k, 0, Levels::kMax));
}

// The deepest of levels 0..deepest that grid line i lies on: level k's lines are those
// whose index is a multiple of 2^k, so 0 for an odd i, and the deepest for line 0.
constexpr int LineDepth(std::uint64_t i, int deepest) {
    return i == 0 ? deepest : std::min(std::countr_zero(i), deepest);
}

// How many levels the counts hold: 1 for an odd count, up to Levels::kMax.
int LevelCount(std::uint64_t XCount, std::uint64_t YCount);

// The plain algorithm: ValFun per node, i outer, j inner, sum = (v * J) * w + sum. With
// `levels`, also the values of the nested grids.
long double IntegrateReference(Valfxy::ElemDrzewa* tree, std::uint64_t XCount, std::uint64_t YCount,
                               const Corners& p, const SetGaugeFn& setGauge,
                               const ProcessMessagesFn& processMessages, Levels* levels = nullptr);

}  // namespace quadint
