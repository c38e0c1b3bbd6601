// What kind of region the four corners describe, decided from the signs of the four
// orientation determinants of consecutive corners (the turn at each corner), which are
// computed exactly: no rounding can flip them.
//
// - Convex: every turn the same way, clockwise or counter-clockwise. The four-corner
//   mapping covers B once.
// - Degenerate: some turns are straight (repeated or collinear corners, a triangle, a
//   segment, one point) and the others agree. The mapping covers B once, or B has no
//   area.
// - NonConvex: three turns one way and one the other: a simple quadrilateral with a
//   reflex corner. The mapping folds over itself there, so B is split along the
//   diagonal from the reflex corner into two triangles.
// - Crossed: the corners are not in order around B; two opposite sides cross or touch.
//   There is no region to integrate over.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "integration/Integration.h"

namespace quadint {

enum class RegionKind { Convex, Degenerate, NonConvex, Crossed };

// Corner k (0..3) is P(k+1). Side k joins corner k and corner k+1 (mod 4): side 0 is
// P1P2, side 1 P2P3, side 2 P3P4, side 3 P4P1.
struct Region {
    RegionKind kind = RegionKind::Convex;
    std::array<int, 4> turns{};  // the sign (-1, 0, 1) of the turn at each corner
    int reflex = -1;             // NonConvex: the reflex corner
    // Crossed: the opposite sides that meet, by pairs: sides 0 and 2, sides 1 and 3.
    bool sides02Meet = false, sides13Meet = false;
    bool touchOnly = false;  // Crossed: the sides that meet touch without crossing
};

// Corners must be finite.
Region ClassifyRegion(const Corners& p);

// "convex", "degenerate", "non-convex", "crossed".
const char* RegionName(RegionKind kind);

// The sign of the turn a -> b -> c: the sign of (b - a) x (c - b), exactly.
int TurnSign(long double ax, long double ay, long double bx, long double by, long double cx,
             long double cy);

// A non-convex region's two triangles, split along the diagonal from the reflex corner
// R to the opposite corner O, each as four corners with O repeated: (R, N, O, O) and
// (R, V, O, O), N and V being R's neighbours in the order given. Listing the corners
// the other way round gives the same two triangles, the other one first.
std::array<Corners, 2> SplitAtReflexCorner(const Corners& p, int reflex);

// What a rule integrates over to integrate over B: B itself when convex or degenerate,
// its two triangles (SplitAtReflexCorner) when non-convex, nothing when crossed.
std::vector<Corners> RegionParts(const Corners& p, const Region& region);

// RegionParts, refusing a crossed B with a platform::Exception (CrossedRegionMessage)
// before anything is evaluated.
std::vector<Corners> PartsToIntegrate(const Corners& p, const Region& region);

// The refusal of a crossed region, naming the sides that meet, e.g. "The corners are not
// in order around B: its sides P2P3 and P4P1 cross".
std::string CrossedRegionMessage(const Region& region);

// "P1" .. "P4" for corner k = 0..3 (k taken mod 4).
const char* CornerName(std::size_t k);

// The corners of p as points: corner k is (Xs(p)[k], Ys(p)[k]).
std::array<long double, 4> CornerXs(const Corners& p);
std::array<long double, 4> CornerYs(const Corners& p);

}  // namespace quadint
