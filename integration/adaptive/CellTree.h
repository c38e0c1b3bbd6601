// The partition of each mapped square as the binary trees of its splits, one tree for
// each cell of the first partition: it finds the cells that lie across a side of a cell
// (of any size: the partition is not conforming), so that the rule's values at a side
// can be compared with the neighbours'.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "integration/adaptive/CellRule.h"

namespace quadint::adaptive {

class CellTree {
  public:
    // Each of `parts` squares cut into X x Y cells; root (part, i, j) covers
    // [Edge(i, X), Edge(i + 1, X)] x [Edge(j, Y), Edge(j + 1, Y)].
    CellTree(int parts, std::uint64_t X, std::uint64_t Y);

    static long double Edge(std::uint64_t i, std::uint64_t n);

    std::size_t Root(int part, std::uint64_t i, std::uint64_t j) const {
        return (static_cast<std::size_t>(part) * X_ + i) * Y_ + j;
    }
    std::size_t Roots() const { return roots_; }
    const ParameterBox& Box(std::size_t node) const { return nodes_[node].box; }
    int Part(std::size_t node) const { return nodes_[node].part; }

    // Splits the leaf `node` into the two halves of its box given (along u or v, as
    // Halves makes them) and returns their nodes.
    std::array<std::size_t, 2> Split(std::size_t node, const std::array<ParameterBox, 2>& halves);

    // The leaves of the same square that lie across side s of `node`'s box (0: u = u0,
    // 1: u = u1, 2: v = v0, 3: v = v1) and share a stretch of it, into out (cleared).
    void Across(std::size_t node, int side, std::vector<std::size_t>& out) const;

  private:
    struct Node {
        ParameterBox box;
        int part;
        std::size_t firstChild;  // 0: a leaf (the roots are never children)
    };

    // The range [first, last) of root indices whose edges [Edge(k), Edge(k + 1)] meet the
    // closed range [lo, hi].
    static std::array<std::uint64_t, 2> RootRange(long double lo, long double hi, std::uint64_t n);

    std::uint64_t X_, Y_;
    std::size_t roots_;
    std::vector<Node> nodes_;
};

}  // namespace quadint::adaptive
