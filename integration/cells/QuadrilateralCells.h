// The cells of one quadrilateral, refined where the grid's questions need it, and what
// they say about a grid and its nested levels (CellEvidence).
//
// The cells are blocks of grid cells, cut in two (or four) along grid lines, the lines
// of the coarsest level possible first, so that a block is a union of cells of each
// level it is judged at. On such a block the trapezoid rule's error (the composite rule
// is the sum of its cells' rules) is at most
//   area x min(w, e_u + e_v),  e_u = min(h_u D_u / 4, h_u^2 M_uu / 12)
// (w: g's range over the block, D: |g_u|, M: |g_uu|, in the parameter square; the first
// form needs g Lipschitz, the second twice differentiable along u; a step leaves w).
//
// A block resolves f at a level's spacing h when its pieces are smooth and
//   nu = h M_uu / (half the width of g_u's range)
// is at most kResolvedNu along u, and the same along v: nu is h times the rate at which
// g's slope turns, which for a wave of angular frequency w is h w (2 pi / nu nodes per
// period) and for a peak of width s about 1.6 h / s. M is the block's own; the slope's
// range is taken over the smallest block around it at least kTestCells cells of the
// level wide: over a smaller one, near an extremum of a smooth f, the range shrinks
// with the block and nu would grow to 2 h / size.
//
// Refinement spends the evaluations it is given where they change an answer: cells
// where the integral may not exist first (to place them), then those whose bound is
// largest among the cells that do not resolve f at a level or are not smooth.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "integration/CellEvidence.h"
#include "integration/Integration.h"
#include "integration/cells/CellBounds.h"
#include "integration/cells/CellProgram.h"

namespace quadint::cells {

struct GridSpec {
    std::uint64_t XCount = 1, YCount = 1;  // the finest grid's intervals along u and v
    int levels = 1;                        // level k has the counts halved k times
    bool clenshawCurtis = false;           // the points -cos(k pi / n) instead of even ones
};

// nu at most this resolves: about 6 nodes per period of a wave.
inline constexpr long double kResolvedNu = 3;
// The resolution test's blocks are at least this many cells of the level wide.
inline constexpr long double kTestCells = 2;

class QuadrilateralCells {
  public:
    QuadrilateralCells(const CellProgram& program, const Corners& corners);

    // Spends at most `evaluations` more cell analyses. Between calls the counts may
    // double (a tolerance run): the cells found so far are kept.
    void Refine(const GridSpec& grid, std::uint64_t evaluations);
    CellEvidence Evidence(const GridSpec& grid) const;
    std::uint64_t Evaluations() const { return evaluations_; }

  private:
    struct Summary {
        long double area = 0;                            // in the parameter square
        long double width = kInf;                        // of g's range
        long double du = kInf, dv = kInf;                // |g_u|, |g_v| (on each piece)
        Interval gu{-kInf, kInf}, gv{-kInf, kInf};       // g_u's, g_v's range
        Interval guu{-kInf, kInf}, gvv{-kInf, kInf};     // g_uu's, g_vv's (on each piece)
        long double muuPieces = kInf, mvvPieces = kInf;  // |g_uu|, |g_vv| on each piece
        bool muuHolds = false, mvvHolds = false;         // ... and across the whole block
        long double fMagnitude = kInf;
        long double gMagnitude = kInf;  // max |g|
        long double constants = kInf;   // area x J x the constants' change of f
        long double slopeU = 0, slopeV = 0;
        int crossings = 0;
        long double crossingU = kInf, crossingV = kInf;
        long double extentU = 0, extentV = 0;  // in the parameter square
        unsigned flags = 0;
        Box where;
    };
    struct Block {
        std::uint64_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
        std::int64_t parent = -1;
        std::int64_t child = -1;  // the first of `children` consecutive blocks
        int children = 0;
        bool spurious = false;  // its kNotIntegrable flag did not survive narrowing down
        Summary s;
        // Slope and Curvature of the block, along u and along v, once computed: the
        // priorities ask for the same ancestors' hulls again and again. A split clears
        // them on the block and its ancestors, whose hulls it may narrow.
        mutable std::array<Interval, 4> hulls{};
        mutable std::uint8_t hullsKnown = 0;  // bit k: hulls[k] holds
    };
    struct Spacing {
        long double u, v;
    };

    Block MakeBlock(std::uint64_t i0, std::uint64_t i1, std::uint64_t j0, std::uint64_t j1);
    Summary Analyse(long double u0, long double u1, long double v0, long double v1);
    long double U(std::uint64_t i) const;
    long double V(std::uint64_t j) const;
    void Fit(const GridSpec& grid);
    Spacing At(const GridSpec& grid, int level, const Block& b) const;
    bool Testable(const Block& b, const Spacing& h) const;
    std::size_t Around(std::size_t index, long double h, bool alongU) const;
    Interval Slope(std::size_t index, bool alongU) const;
    Interval Curvature(std::size_t index, bool alongU) const;
    Interval ChildrenHull(std::size_t index, int which) const;
    static long double BlockBound(const Summary& s, const Spacing& h);
    void NuOf(std::size_t index, const Spacing& h, long double* nuU, long double* nuV) const;
    bool Resolves(std::size_t index, const Spacing& h, long double* nu = nullptr) const;
    long double Priority(std::size_t index, const GridSpec& grid, unsigned* splitU,
                         unsigned* splitV) const;
    void Split(std::size_t index, bool alongU, bool alongV);
    bool Narrow(std::size_t index, unsigned mask, long double precision, std::uint64_t& budget,
                Summary* found, long double* point);
    long double BoundAt(std::size_t index, const GridSpec& grid, int level) const;
    long double MagnitudeAt(std::size_t index) const;
    long double NotSmoothAt(std::size_t index, const GridSpec& grid, std::size_t* worst,
                            long double* worstBound) const;
    long double UnresolvedAt(std::size_t index, const GridSpec& grid, int level, Box* where,
                             bool* any, long double* nu, CellEvidence::Level* listed) const;
    Place PlaceOf(const Box& box) const;

    const CellProgram& program_;
    Corners corners_;
    std::uint64_t XCount_ = 0, YCount_ = 0;
    std::vector<Block> blocks_;
    std::uint64_t evaluations_ = 0;
    // The place where the integral may not exist, once narrowed down.
    CellIssue warning_ = CellIssue::None;
    Box warningBox_;
    bool warningPlaced_ = false;
    // The worst kink or step's block, and its place narrowed down.
    std::size_t notSmoothBlock_ = SIZE_MAX;
    Box notSmoothBox_;
};

}  // namespace quadint::cells
