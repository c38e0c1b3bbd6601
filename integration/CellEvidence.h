// What the cell analysis (integration/cells/) found over B for a grid and its nested
// levels, in the terms the error estimate needs; and the verdict the estimate draws
// from it. Plain data: the estimate and its words live in quadint_core, the analysis
// that fills these in a library above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace quadint {

inline constexpr long double kNoBound = std::numeric_limits<long double>::infinity();

// A place in the plane of B: the coordinates it pins down, each with how far the place
// reaches either side of it (what the digits shown must respect). A coordinate left
// out runs across B (a kink along x = 0.3 pins x alone).
struct Place {
    std::optional<long double> x, y;
    long double xSpread = 0, ySpread = 0;
};

// A block of grid cells of one quadrilateral integrated (part 0: B or its first triangle,
// 1: the second): its span of the parameter square [-1, 1]^2 (u along X count) and the
// box in the plane it maps into. For the window's list and picture of where f is not
// resolved.
struct CellSpan {
    int part = 0;
    long double u0 = -1, u1 = 1, v0 = -1, v1 = 1;
    long double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// At most this many spans are kept for each level; the count says how many there were.
inline constexpr std::size_t kKeptSpans = 256;

enum class CellIssue {
    None,
    Kink,       // ABS of a value that changes sign: f's derivative jumps
    Step,       // t / ABS(t): f jumps
    Steep,      // f continuous, its derivative unbounded (SQRT near 0)
    Undefined,  // LN or SQRT of a value that may be negative (or 0 for LN)
    Unbounded,  // f may grow without bound (a division by a value that may be 0)
    Overflow,   // f may pass the extended range
};

struct CellEvidence {
    bool checked = false;  // false: no analysis ran, nothing is known either way
    int parts = 1;         // the quadrilaterals covered: the spans' parts count from 0
    struct Level {
        // The trapezoid error bound, at this level's spacing, of the cells that do not
        // resolve f at that spacing (0: all of them do).
        long double unresolved = 0;
        std::optional<Place> where;             // the worst of those cells
        long double nodesPerPeriod = kNoBound;  // the grid's nodes per period of f there
        std::vector<CellSpan> spans{};          // those cells, the first kKeptSpans of them
        std::uint64_t spanCount = 0;            // ... and how many there are
    };
    std::vector<Level> levels;  // [k]: level k, 0 the finest grid
    // A bound on the finest trapezoid value's error from every cell (kNoBound: none).
    long double bound = kNoBound;
    // A bound on the integral of |f J|, and so on the rule applied to it: what the
    // rounding of the terms is measured against where they cancel (kNoBound: none).
    long double magnitude = kNoBound;
    // The part of `bound` from cells where f is not smooth (a kink, a step, a steep part).
    long double notSmooth = 0;
    CellIssue notSmoothKind = CellIssue::None;
    std::optional<Place> notSmoothWhere;
    // Where the integral may not exist (Undefined, Unbounded, Overflow), found in cells
    // no grid node lies in.
    CellIssue warning = CellIssue::None;
    std::optional<Place> warningWhere;
    // What rounding the typed corners and decimal constants to 80 bits can change the
    // integral by.
    long double inputRounding = 0;
};

// The evidence of two triangles of a split B: their bounds add up.
CellEvidence Combine(const CellEvidence& a, const CellEvidence& b);

// What the estimate made of the evidence.
struct CellVerdict {
    bool checked = false;
    // The levels the estimate used are resolved by the grid, or what the unresolved
    // cells can add is counted in the estimate.
    bool resolved = true;
    int levelsBacked = 0;  // levels the cells back (the estimate used no coarser one)
    std::optional<Place> unresolvedWhere;
    std::vector<CellSpan> unresolvedSpans{};  // the cells of unresolvedWhere (see Level)
    std::uint64_t unresolvedSpanCount = 0;
    long double nodesPerPeriod = kNoBound;
    CellIssue notSmooth = CellIssue::None;  // the estimate was made as for a non-smooth f
    std::optional<Place> notSmoothWhere;
    CellIssue warning = CellIssue::None;
    std::optional<Place> warningWhere;
    long double inputRounding = 0;  // counted in every estimate
    long double bound = kNoBound;   // the cells' bound on the finest value's error
};

}  // namespace quadint
