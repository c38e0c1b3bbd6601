// What the cell analysis (integration/cells/) found over B for a grid and its nested
// levels, in the terms the error estimate needs; and the verdict the estimate draws
// from it. Plain data: the estimate and its words live in quadint_core, the analysis
// that fills these in a library above it.
#pragma once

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
    struct Level {
        // The trapezoid error bound, at this level's spacing, of the cells that do not
        // resolve f at that spacing (0: all of them do).
        long double unresolved = 0;
        std::optional<Place> where;             // the worst of those cells
        long double nodesPerPeriod = kNoBound;  // the grid's nodes per period of f there
    };
    std::vector<Level> levels;  // [k]: level k, 0 the finest grid
    // A bound on the finest trapezoid value's error from every cell (kNoBound: none).
    long double bound = kNoBound;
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
    long double nodesPerPeriod = kNoBound;
    CellIssue notSmooth = CellIssue::None;  // the estimate was made as for a non-smooth f
    std::optional<Place> notSmoothWhere;
    CellIssue warning = CellIssue::None;
    std::optional<Place> warningWhere;
    long double inputRounding = 0;  // counted in every estimate
    long double bound = kNoBound;   // the cells' bound on the finest value's error
};

}  // namespace quadint
