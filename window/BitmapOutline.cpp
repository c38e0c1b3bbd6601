#include "window/BitmapOutline.h"

#include <map>
#include <utility>

namespace quadint {
namespace {

struct Vertex {
    int x, y;
    auto operator<=>(const Vertex&) const = default;
};

// A piece of the boundary: one side of a set pixel whose neighbour there is clear,
// directed so that the set pixel is on its right on a screen (y down).
struct Edge {
    Vertex from, to;
    bool used = false;
};

OutlinePoint Middle(const OutlinePoint& a, const OutlinePoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The smooth curve of a closed polygon of pixel corners, one pixel side to a step: a
// quadratic B-spline whose control points are the middles of the sides, so that a
// staircase of pixels becomes a straight slope and a bend a curve. Where three middles
// are in a line it is the line.
OutlineLoop SmoothCurve(const std::vector<Vertex>& polygon) {
    const std::size_t n = polygon.size();
    std::vector<OutlinePoint> middles(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& a = polygon[i];
        const Vertex& b = polygon[(i + 1) % n];
        middles[i] = {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    }
    OutlineLoop loop;
    for (std::size_t i = 0; i < n; ++i) {
        const OutlinePoint& before = middles[(i + n - 1) % n];
        const OutlinePoint& at = middles[i];
        const OutlinePoint& after = middles[(i + 1) % n];
        const double cross =
            (at.x - before.x) * (after.y - at.y) - (at.y - before.y) * (after.x - at.x);
        if (cross != 0) loop.corners.push_back({Middle(before, at), at, Middle(at, after)});
    }
    if (!loop.corners.empty()) loop.start = loop.corners.back().to;
    return loop;
}

}  // namespace

std::vector<OutlineLoop> TraceBitmapOutline(const std::vector<bool>& set, int width, int height) {
    const auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               set[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    };
    std::vector<Edge> edges;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!at(x, y)) continue;
            if (!at(x, y - 1)) edges.push_back({{x, y}, {x + 1, y}});
            if (!at(x + 1, y)) edges.push_back({{x + 1, y}, {x + 1, y + 1}});
            if (!at(x, y + 1)) edges.push_back({{x + 1, y + 1}, {x, y + 1}});
            if (!at(x - 1, y)) edges.push_back({{x, y + 1}, {x, y}});
        }
    }
    std::multimap<Vertex, std::size_t> leaving;
    for (std::size_t i = 0; i < edges.size(); ++i) leaving.emplace(edges[i].from, i);

    // Where two set pixels meet only at a corner, two edges leave it; the one that turns
    // toward the other pixel keeps the two joined, as a diagonal stroke of the drawing
    // is meant.
    const auto next = [&](const Edge& edge) -> Edge* {
        const int dx = edge.to.x - edge.from.x, dy = edge.to.y - edge.from.y;
        Edge* only = nullptr;
        const auto [first, last] = leaving.equal_range(edge.to);
        for (auto it = first; it != last; ++it) {
            Edge& candidate = edges[it->second];
            if (candidate.to.x - candidate.from.x == dy && candidate.to.y - candidate.from.y == -dx)
                return &candidate;
            only = &candidate;
        }
        return only;
    };

    std::vector<OutlineLoop> loops;
    for (Edge& first : edges) {
        if (first.used) continue;
        std::vector<Vertex> polygon;
        for (Edge* edge = &first; edge && !edge->used; edge = next(*edge)) {
            edge->used = true;
            polygon.push_back(edge->from);
        }
        loops.push_back(SmoothCurve(polygon));
    }
    return loops;
}

}  // namespace quadint
