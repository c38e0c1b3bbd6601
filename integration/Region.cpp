// Classifies B by the signs of its four corner turns, each the exact sign of a 2 x 2
// determinant (ExactSign.h), so that a nearly straight corner is never rounded to the
// wrong side; a non-convex B is split along the diagonal from its reflex corner.
#include "integration/Region.h"

#include <algorithm>

#include "integration/ExactSign.h"
#include "integration/RegionClasses.h"
#include "platform/Exceptions.h"

namespace quadint {
namespace {

struct Point {
    long double x, y;
};

std::array<Point, 4> Points(const Corners& p) {
    return {{{p.x1, p.y1}, {p.x2, p.y2}, {p.x3, p.y3}, {p.x4, p.y4}}};
}

int Turn(const Point& a, const Point& b, const Point& c) {
    return TurnSign(a.x, a.y, b.x, b.y, c.x, c.y);
}

// p lies in the box spanned by a and b (it is known to be on their line).
bool WithinBox(const Point& a, const Point& b, const Point& p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

std::string SideName(int side) {
    const auto k = static_cast<std::size_t>(side);
    return std::string(CornerName(k)) + CornerName(k + 1);
}

}  // namespace

int TurnSign(long double ax, long double ay, long double bx, long double by, long double cx,
             long double cy) {
    // (b - a) x (c - b) = bx cy - ax cy + ax by - by cx + ay cx - ay bx
    const Product terms[] = {{bx, cy, false}, {ax, cy, true},  {ax, by, false},
                             {by, cx, true},  {ay, cx, false}, {ay, bx, true}};
    return ExactSignOfSum(terms);
}

Region ClassifyRegion(const Corners& p) {
    return ClassifyExactly(Points(p), Turn, WithinBox);
}

const char* RegionName(RegionKind kind) {
    switch (kind) {
        case RegionKind::Convex:
            return "convex";
        case RegionKind::Degenerate:
            return "degenerate";
        case RegionKind::NonConvex:
            return "non-convex";
        case RegionKind::Crossed:
            return "crossed";
    }
    return "crossed";
}

std::array<Corners, 2> SplitAtReflexCorner(const Corners& p, int reflex) {
    const std::array<Point, 4> c = Points(p);
    const auto corner = [&](int k) -> const Point& { return c[static_cast<std::size_t>(k % 4)]; };
    const Point& r = corner(reflex);
    const Point& next = corner(reflex + 1);
    const Point& o = corner(reflex + 2);
    const Point& previous = corner(reflex + 3);
    const auto triangle = [&](const Point& side) {
        return Corners{r.x, r.y, side.x, side.y, o.x, o.y, o.x, o.y};
    };
    return {triangle(next), triangle(previous)};
}

const char* CornerName(std::size_t k) {
    static constexpr const char* kNames[4] = {"P1", "P2", "P3", "P4"};
    return kNames[k % 4];
}

std::vector<Corners> RegionParts(const Corners& p, const Region& region) {
    switch (region.kind) {
        case RegionKind::Convex:
        case RegionKind::Degenerate:
            return {p};
        case RegionKind::NonConvex: {
            const std::array<Corners, 2> triangles = SplitAtReflexCorner(p, region.reflex);
            return {triangles.begin(), triangles.end()};
        }
        case RegionKind::Crossed:
            break;
    }
    return {};
}

std::vector<Corners> PartsToIntegrate(const Corners& p, const Region& region) {
    if (region.kind == RegionKind::Crossed) throw platform::Exception(CrossedRegionMessage(region));
    return RegionParts(p, region);
}

std::string CrossedRegionMessage(const Region& region) {
    std::string sides;
    const auto name = [&](int a, int b) {
        if (!sides.empty()) sides += " and also ";
        sides += std::string("its sides ") + SideName(a) + " and " + SideName(b);
    };
    if (region.sides02Meet) name(0, 2);
    if (region.sides13Meet) name(1, 3);
    std::string message = "The corners are not in order around B";
    if (!sides.empty()) message += ": " + sides + (region.touchOnly ? " touch" : " cross");
    return message;
}

std::array<long double, 4> CornerXs(const Corners& p) {
    return {p.x1, p.x2, p.x3, p.x4};
}

std::array<long double, 4> CornerYs(const Corners& p) {
    return {p.y1, p.y2, p.y3, p.y4};
}

}  // namespace quadint
