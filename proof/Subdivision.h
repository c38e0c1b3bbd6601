// Adaptive subdivision of the pieces' squares until the sum of the cells' enclosures
// is as narrow as asked, the budget ends, or f shows it has no integral there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "proof/ArbTypes.h"
#include "proof/CellBound.h"
#include "proof/ExactRegion.h"
#include "proof/Program.h"
#include "proof/Series.h"

namespace quadint::proof {

struct SubdivisionOptions {
    double relativeTolerance = 1e-10;
    double absoluteTolerance = 0;
    double maxSeconds = 10;
    unsigned threads = 1;
    std::size_t maxCells = 1'500'000;
};

enum class Ending {
    Tolerance,      // the width meets the tolerance
    ZeroInside,     // the enclosure holds 0 and is narrow against the integral of |f J|:
                    // no relative tolerance can be met
    TimeBudget,     // the seconds ran out
    CellBudget,     // the cells ran out
    NoProgress,     // the cells left to narrow are at the size and precision limits
    Undefined,      // f is undefined on a whole cell
    Unbounded,      // inside B, f has no finite bound even on the smallest cells
    EdgeUnbounded,  // the same at B's edge
    TooLarge,       // f's values are too large for a finite ball on the smallest cells
};

struct SubdivisionResult {
    Ending ending = Ending::Tolerance;
    Ball total;                 // encloses the integral; not finite where f has no bound
    Fault fault = Fault::None;  // Undefined, Unbounded, EdgeUnbounded, or a non-finite
    Cell where;                 // total after the budget: what failed, and where
    std::size_t cells = 0;      // the cells of the final subdivision
    std::size_t evaluated = 0;  // cells bounded in all
    slong precision = 0;        // the highest working precision used, in bits
    double goalWidth = 0;       // the width aimed at last
};

// The smallest cells have half-widths 2^-kMaxLevel.
inline constexpr int kMaxLevel = 48;
inline constexpr slong kStartPrecision = 64;
inline constexpr slong kMaxPrecision = 1024;

// `gauge` gets positions 0..10000 (time or error spent, whichever is further) and may
// throw to stop: the exception leaves after every helper thread has let go.
SubdivisionResult Subdivide(const FormulaProgram& program, const std::vector<Piece>& pieces,
                            const SubdivisionOptions& options,
                            const std::function<void(std::uint64_t)>& gauge);

// Whether the cell touches B's boundary (a non-convex B's diagonal is inside B).
bool TouchesBoundary(const Cell& cell, const Piece& piece);

}  // namespace quadint::proof
