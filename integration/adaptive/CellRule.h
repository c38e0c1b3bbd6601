// The embedded pair on one cell of the parameter square, from the 10-point Gauss rule G
// and its 21-point Kronrod extension K on each side: the lower rule is G x G (100 nodes),
// the value the combination K x G + G x K - G x G (320 nodes: Kronrod along one
// direction, Gauss along the other). The combination integrates x^a y^b exactly when
// a <= 31 and b <= 19 or the other way round, as K x K does, without the 121 nodes that
// only K x K has; what it errs by beyond K x K is the product of the Gauss errors of the
// two directions, which the pair's difference (their sum) exceeds wherever they are
// below 1. Sums are compensated (Neumaier).
//
// What the value is worth comes from each direction apart: K x G - G x G is what u
// leaves unresolved, G x K - G x G what v does. Where the values summed across a
// direction are not resolved (their Legendre coefficients fall only as a power: a kink
// or a step in the cell), the pair's difference can be much smaller than both rules'
// errors, so the coefficients' tail stands in for it (KronrodInterpolant.h).
// Reference: T. Gerstner, M. Griebel, Numerical integration using sparse grids, Numer.
// Algorithms 18 (1998), for the combination of one-dimensional rules.
#pragma once

#include <array>
#include <span>

#include "integration/adaptive/GaussKronrod.h"

namespace quadint::adaptive {

// A rectangle [u0, u1] x [v0, v1] of the parameter square [-1, 1]^2 (u is xi, v eta).
struct ParameterBox {
    long double u0, u1, v0, v1;
};

// The box's halves along u (direction 0) or v (1), the lower first.
inline std::array<ParameterBox, 2> Halves(const ParameterBox& b, int direction) {
    if (direction == 0) {
        const long double m = (b.u0 + b.u1) / 2;
        return {ParameterBox{b.u0, m, b.v0, b.v1}, ParameterBox{m, b.u1, b.v0, b.v1}};
    }
    const long double m = (b.v0 + b.v1) / 2;
    return {ParameterBox{b.u0, b.u1, b.v0, m}, ParameterBox{b.u0, b.u1, m, b.v1}};
}

inline constexpr std::size_t kCellNodes = kKronrodPoints * kKronrodPoints;
// The nodes the rule evaluates: Kronrod along one direction, Gauss along the other.
inline constexpr std::size_t kRuleNodes =
    2 * kKronrodPoints * kGaussPoints - kGaussPoints * kGaussPoints;

// Node (i, j) of a cell lies at (u[i], v[j]); its value is at index i * kKronrodPoints + j
// (of the kCellNodes places, the rule's nodes hold values: i or j a Gauss index).
struct CellNodes {
    std::array<long double, kKronrodPoints> u, v;
};
CellNodes NodesOf(const ParameterBox& box);

inline constexpr std::size_t NodeIndex(std::size_t i, std::size_t j) {
    return i * kKronrodPoints + j;
}

// The rule's interpolants along the Gauss lines across a side, at the side: side 0 is
// u = u0, 1 is u = u1 (along u, on the lines v = v[g] of the Gauss nodes), 2 is v = v0,
// 3 is v = v1. No node samples the strip between the outermost nodes and a side; a step
// lying there shows as a mismatch with the neighbouring cell's values at the same side.
using SideValues = std::array<std::array<double, kGaussPoints>, 4>;

struct CellEstimate {
    long double value = 0;   // Kronrod x Gauss + Gauss x Kronrod - Gauss x Gauss
    long double lower = 0;   // Gauss x Gauss
    long double errorU = 0;  // |Kronrod x Gauss - Gauss x Gauss|: what u leaves unresolved
    long double errorV = 0;  // |Gauss x Kronrod - Gauss x Gauss|
    // Where the values summed across are not resolved along a direction, what their
    // coefficients' tail says the rule errs by along it; 0 where they are.
    long double tailU = 0, tailV = 0;
    long double magnitude = 0;  // the rule on |g|: what rounding is measured against
    SideValues sides{};
    // How far each side's polynomial along the side (through its values on the Gauss
    // lines) may be from f between the lines: its two highest Legendre coefficients. A
    // cell can resolve f for the rule along a side without its 10 lines fixing f's values
    // between them (degree 9 against the rule's 19).
    std::array<double, 4> sideSpread{};
};

// The rule on g's values at the cell's nodes (g = f(map(u, v)) x J(u, v)).
CellEstimate EstimateCell(const ParameterBox& box, std::span<const long double, kCellNodes> g);

// Where the guard finds f not smooth over a cell (a kink, a step, an unbounded slope),
// its bound is the cell's error whatever a rule says, so the cell takes two of the pair's
// own nodes, (u[k], v[m]) and (u[20 - k], v[m]), k = kTwoNodeRow (a Gauss node), m the
// middle: weights of half the cell's area each, positive and symmetric about the cell's
// middle along u and v, as the guard's bounds ask of a rule; and no node the pair would
// not have evaluated, so no fault the pair would not have met.
inline constexpr std::size_t kTwoNodeRow = 5;
inline constexpr std::size_t kMiddleNode = kKronrodPoints / 2;
inline constexpr std::size_t kTwoNodes = 2;

// The two-node rule on g's values at those nodes; its differences and tails are 0, its
// sides unknown (0): only the guard's bound tells what it is worth.
CellEstimate EstimateTwoNodes(const ParameterBox& box, std::span<const long double, kCellNodes> g);

// A side's interpolant at t in [-1, 1] along the side (the polynomial through its values
// on the Gauss lines).
long double SideValueAt(const std::array<double, kGaussPoints>& side, long double t);

// What the 80-bit arithmetic can have lost on a value whose terms add up to `magnitude`
// in absolute value: each term carries the roundings of the mapping, the formula and the
// Jacobian (32 unit roundoffs), and a compensated sum adds two more. The trapezoid
// estimate's floor for compensated sums (integration/Estimate.cpp).
long double RoundingFloor(long double magnitude);

}  // namespace quadint::adaptive
