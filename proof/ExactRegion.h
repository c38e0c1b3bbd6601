// The region B from its corners read exactly: the same classification as the
// integration's (integration/Region.h) with every turn and comparison done on the exact
// rationals, and B as one or two pieces, each the image of the square [-1, 1]^2 under
// the four-corner mapping.
#pragma once

#include <array>
#include <vector>

#include "integration/Region.h"
#include "proof/ArbTypes.h"

namespace quadint::proof {

struct ExactPoint {
    Rational x, y;
};

// One piece: x = c0 + c1 xi + c2 eta + c3 xi eta, the same for y, and the Jacobian with
// the sign that makes it >= 0 on the square: J = j0 + j1 xi + j2 eta (the bilinear
// mapping's Jacobian has no xi eta term).
struct Piece {
    std::array<Rational, 4> x, y;
    std::array<Rational, 3> jacobian;
    // Which sides of the square lie on B's boundary: xi = -1, xi = +1, eta = -1,
    // eta = +1. A non-convex B's diagonal is inside B.
    std::array<bool, 4> onBoundary{true, true, true, true};
};

struct ExactRegion {
    Region region;
    std::vector<Piece> pieces;  // none for a crossed B, or one without area
};

ExactRegion DescribeRegion(const std::array<ExactPoint, 4>& corners);

}  // namespace quadint::proof
