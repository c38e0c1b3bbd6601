/*
 * Keeps the boxes of all splits in one growing vector: the roots first, then each split's two
 * halves appended side by side. Nodes are never removed, so an index stays valid, while a
 * reference into the vector may not outlive a split. A neighbour search narrows the roots by
 * binary search on their edges, then descends from those to the leaves.
 */
#include "integration/adaptive/CellTree.h"

#include <algorithm>

namespace quadint::adaptive {

CellTree::CellTree(int parts, std::uint64_t X, std::uint64_t Y)
    : X_(X), Y_(Y), roots_(static_cast<std::size_t>(parts) * X * Y) {
    nodes_.reserve(roots_);
    // This nesting must match the index Root computes: part outermost, j innermost.
    for (int part = 0; part < parts; ++part)
        for (std::uint64_t i = 0; i < X; ++i)
            for (std::uint64_t j = 0; j < Y; ++j)
                nodes_.push_back(
                    {{Edge(i, X), Edge(i + 1, X), Edge(j, Y), Edge(j + 1, Y)}, part, 0});
}

// With n = 4 the edges are -1, -0.5, 0, 0.5, 1. Adjacent roots get their common edge from the same
// call, so the exact comparisons in Across hold.
long double CellTree::Edge(std::uint64_t i, std::uint64_t n) {
    // Exact at both ends and the middle.
    return (2 * static_cast<long double>(i) - static_cast<long double>(n)) /
           static_cast<long double>(n);
}

std::array<std::size_t, 2> CellTree::Split(std::size_t node,
                                           const std::array<ParameterBox, 2>& halves) {
    const std::size_t first = nodes_.size();
    // Copied out first, since push_back may move the nodes.
    const int part = nodes_[node].part;
    nodes_.push_back({halves[0], part, 0});
    nodes_.push_back({halves[1], part, 0});
    nodes_[node].firstChild = first;
    return {first, first + 1};
}

std::array<std::uint64_t, 2> CellTree::RootRange(long double lo, long double hi, std::uint64_t n) {
    // Roots k with Edge(k) <= hi and Edge(k + 1) >= lo; Edge grows with k.
    std::uint64_t a = 0, b = n;  // first k with Edge(k + 1) >= lo
    while (a < b) {
        const std::uint64_t m = a + (b - a) / 2;
        if (Edge(m + 1, n) >= lo)
            b = m;
        else
            a = m + 1;
    }
    std::uint64_t c = a, d = n;  // first k with Edge(k) > hi
    while (c < d) {
        const std::uint64_t m = c + (d - c) / 2;
        if (Edge(m, n) > hi)
            d = m;
        else
            c = m + 1;
    }
    // For n = 4 and lo = hi = 0 this is {1, 3}: roots 1 and 2, which meet at 0.
    return {a, c};
}

void CellTree::Across(std::size_t node, int side, std::vector<std::size_t>& out) const {
    out.clear();
    const ParameterBox& b = nodes_[node].box;
    const int part = nodes_[node].part;
    // A box across the side touches the side's line from the far side and overlaps the
    // side's stretch (more than in a point).
    auto across = [&](const ParameterBox& c) {
        // The strict test on the far edge rules out the node itself, yet admits an ancestor that
        // the side's line cuts, through which its sibling is reached. On the square's border
        // nothing passes and out stays empty.
        switch (side) {
            case 0:
                return c.u0 < b.u0 && b.u0 <= c.u1 && c.v0 < b.v1 && c.v1 > b.v0;
            case 1:
                return c.u0 <= b.u1 && b.u1 < c.u1 && c.v0 < b.v1 && c.v1 > b.v0;
            case 2:
                return c.v0 < b.v0 && b.v0 <= c.v1 && c.u0 < b.u1 && c.u1 > b.u0;
            default:
                return c.v0 <= b.v1 && b.v1 < c.v1 && c.u0 < b.u1 && c.u1 > b.u0;
        }
    };
    const long double line = side == 0 ? b.u0 : side == 1 ? b.u1 : side == 2 ? b.v0 : b.v1;
    const auto is = side < 2 ? RootRange(line, line, X_) : RootRange(b.u0, b.u1, X_);
    const auto js = side < 2 ? RootRange(b.v0, b.v1, Y_) : RootRange(line, line, Y_);
    std::vector<std::size_t> stack;
    for (std::uint64_t i = is[0]; i < is[1]; ++i)
        for (std::uint64_t j = js[0]; j < js[1]; ++j) {
            stack.push_back(Root(part, i, j));
            while (!stack.empty()) {
                const std::size_t n = stack.back();
                stack.pop_back();
                // Children lie within their parent's box, so a failed test rules out the whole
                // subtree.
                if (!across(nodes_[n].box)) continue;
                if (nodes_[n].firstChild == 0) {
                    out.push_back(n);
                } else {
                    // Pushed second half first, so that the first is visited first and the order
                    // of out is fixed.
                    stack.push_back(nodes_[n].firstChild + 1);
                    stack.push_back(nodes_[n].firstChild);
                }
            }
        }
}

}  // namespace quadint::adaptive
