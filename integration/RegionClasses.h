// The classification of Region.h for any exact geometry: the 80-bit corners' (exact
// signs of extended products, Region.cpp) and the proof's rational ones
// (proof/ExactRegion.cpp) decide alike, from the same signs.
//
// Sides meet by the classic orientation test: they cross when each one's ends lie
// strictly on both sides of the other, and touch when an end lies on the other side.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "integration/Region.h"

namespace quadint {

// turn(a, b, c): the exact sign (-1, 0, 1) of the turn at b; within(a, b, p): whether p,
// known to lie on the line ab, lies in the box spanned by a and b.
template <class Point, class Turn, class Within>
Region ClassifyExactly(const std::array<Point, 4>& c, Turn turn, Within within) {
    enum class Meeting { None, Touch, Cross };
    const auto meet = [&](const Point& a, const Point& b, const Point& p, const Point& q) {
        const int abp = turn(a, b, p), abq = turn(a, b, q);
        const int pqa = turn(p, q, a), pqb = turn(p, q, b);
        if (abp * abq < 0 && pqa * pqb < 0) return Meeting::Cross;
        if ((abp == 0 && within(a, b, p)) || (abq == 0 && within(a, b, q)) ||
            (pqa == 0 && within(p, q, a)) || (pqb == 0 && within(p, q, b)))
            return Meeting::Touch;
        return Meeting::None;
    };

    Region r;
    int positive = 0, negative = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        r.turns[k] = turn(c[(k + 3) % 4], c[k], c[(k + 1) % 4]);
        positive += r.turns[k] > 0;
        negative += r.turns[k] < 0;
    }
    if (positive == 0 || negative == 0) {
        r.kind = positive == 4 || negative == 4 ? RegionKind::Convex : RegionKind::Degenerate;
        return r;
    }
    const Meeting m02 = meet(c[0], c[1], c[2], c[3]);
    const Meeting m13 = meet(c[1], c[2], c[3], c[0]);
    r.sides02Meet = m02 != Meeting::None;
    r.sides13Meet = m13 != Meeting::None;
    if (!r.sides02Meet && !r.sides13Meet && std::min(positive, negative) == 1 &&
        positive + negative == 4) {
        r.kind = RegionKind::NonConvex;
        const int odd = positive == 1 ? 1 : -1;
        r.reflex =
            static_cast<int>(std::find(r.turns.begin(), r.turns.end(), odd) - r.turns.begin());
        return r;
    }
    r.kind = RegionKind::Crossed;
    r.touchOnly = m02 != Meeting::Cross && m13 != Meeting::Cross;
    return r;
}

}  // namespace quadint
