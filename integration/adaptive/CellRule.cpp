// The Gauss-Kronrod combination on a cell (CellRule.h). The weights are those of [-1, 1]
// scaled by the half-widths of the cell.
#include "integration/adaptive/CellRule.h"

#include <algorithm>
#include <cmath>

#include "integration/adaptive/KronrodInterpolant.h"
#include "integration/refine/NodeValues.h"

namespace quadint::adaptive {
namespace {

using refine::CompensatedSum;

constexpr long double kUnitRoundoff = 0x1p-64L;
constexpr long double kTermRoundings = 32;
constexpr long double kCompensatedGrowth = 2;

constexpr const GaussKronrodRule& kRule = kGaussKronrod;
// A rule whose coefficients fall only as a power errs by about the last ones (the
// Clenshaw-Curtis estimate's factor, integration/Estimate.cpp), over the cell's width.
constexpr long double kTailSafety = 4;

bool IsGauss(std::size_t k) {
    return kRule.gaussWeight[k] != 0;
}

// What the tail says the rule errs by along a direction of half-width h, 0 when resolved.
long double TailError(const std::array<long double, kKronrodPoints>& summed, long double h) {
    const LegendreTail tail = LegendreTailOf(summed);
    return tail.Resolved() ? 0 : kTailSafety * 2 * h * tail.last;
}

// Barycentric weights of the Gauss nodes, for SideValueAt.
std::array<long double, kGaussPoints> MakeBarycentric() {
    std::array<long double, kGaussPoints> w{};
    for (std::size_t a = 0; a < kGaussPoints; ++a) {
        long double p = 1;
        for (std::size_t b = 0; b < kGaussPoints; ++b)
            if (b != a) p *= kRule.node[kRule.gaussIndex[a]] - kRule.node[kRule.gaussIndex[b]];
        w[a] = 1 / p;
    }
    return w;
}

// The Legendre coefficients of degree 8 and 9 of the polynomial through values at the
// Gauss nodes: the Gauss rule integrates their products with P_k exactly.
long double HighestCoefficients(const std::array<double, kGaussPoints>& values) {
    long double a8 = 0, a9 = 0;
    for (std::size_t k = 0; k < kGaussPoints; ++k) {
        const long double x = kRule.node[kRule.gaussIndex[k]];
        long double p0 = 1, p1 = x;
        for (std::size_t n = 2; n <= 9; ++n) {
            const long double p2 = ((2 * n - 1) * x * p1 - (n - 1) * p0) / n;
            p0 = p1;
            p1 = p2;
        }
        // p0 = P_8(x), p1 = P_9(x)
        const long double w = kRule.gaussWeight[kRule.gaussIndex[k]] * values[k];
        a8 += w * p0;
        a9 += w * p1;
    }
    return std::fabs(a8) * 17 / 2 + std::fabs(a9) * 19 / 2;
}

}  // namespace

CellNodes NodesOf(const ParameterBox& box) {
    CellNodes n;
    const long double cu = (box.u0 + box.u1) / 2, hu = (box.u1 - box.u0) / 2;
    const long double cv = (box.v0 + box.v1) / 2, hv = (box.v1 - box.v0) / 2;
    for (std::size_t k = 0; k < kKronrodPoints; ++k) {
        n.u[k] = cu + hu * kRule.node[k];
        n.v[k] = cv + hv * kRule.node[k];
    }
    return n;
}

CellEstimate EstimateCell(const ParameterBox& box, std::span<const long double, kCellNodes> g) {
    // Along v first: each row's Kronrod (on the Gauss rows) and Gauss sums, then along u.
    CompensatedSum kg, gk, gg, magnitude;
    // The values summed with the Gauss rule across: along v at each u node, along u at
    // each v node.
    std::array<long double, kKronrodPoints> acrossV{}, acrossU{};
    for (std::size_t i = 0; i < kKronrodPoints; ++i) {
        CompensatedSum rowK, rowG, rowAbsK, rowAbsG;
        for (std::size_t j = 0; j < kKronrodPoints; ++j) {
            if (!IsGauss(i) && !IsGauss(j)) continue;  // not a node of the rule
            const long double v = g[NodeIndex(i, j)];
            if (IsGauss(i)) {
                rowK.Add(kRule.kronrodWeight[j] * v);
                rowAbsK.Add(kRule.kronrodWeight[j] * std::fabs(v));
                acrossU[j] += kRule.gaussWeight[i] * v;
            }
            if (IsGauss(j)) {
                rowG.Add(kRule.gaussWeight[j] * v);
                rowAbsG.Add(kRule.gaussWeight[j] * std::fabs(v));
            }
        }
        acrossV[i] = rowG.Value();
        kg.Add(kRule.kronrodWeight[i] * rowG.Value());
        magnitude.Add(kRule.kronrodWeight[i] * rowAbsG.Value());
        if (IsGauss(i)) {
            gk.Add(kRule.gaussWeight[i] * rowK.Value());
            gg.Add(kRule.gaussWeight[i] * rowG.Value());
            magnitude.Add(kRule.gaussWeight[i] * (rowAbsK.Value() + rowAbsG.Value()));
        }
    }
    const long double hu = (box.u1 - box.u0) / 2, hv = (box.v1 - box.v0) / 2;
    const long double area = hu * hv;
    CellEstimate e;
    e.lower = gg.Value() * area;
    const long double alongU = kg.Value() * area - e.lower;
    const long double alongV = gk.Value() * area - e.lower;
    e.value = e.lower + alongU + alongV;
    e.errorU = std::fabs(alongU);
    e.errorV = std::fabs(alongV);
    e.magnitude = magnitude.Value() * area;
    for (long double& x : acrossV) x *= hv;
    for (long double& x : acrossU) x *= hu;
    e.tailU = TailError(acrossV, hu);
    e.tailV = TailError(acrossU, hv);

    std::array<long double, kKronrodPoints> line;
    for (std::size_t k = 0; k < kGaussPoints; ++k) {
        const std::size_t gi = kRule.gaussIndex[k];
        for (std::size_t m = 0; m < kKronrodPoints; ++m) line[m] = g[NodeIndex(m, gi)];
        e.sides[0][k] = static_cast<double>(InterpolantAtEnd(line, 0));
        e.sides[1][k] = static_cast<double>(InterpolantAtEnd(line, 1));
        for (std::size_t m = 0; m < kKronrodPoints; ++m) line[m] = g[NodeIndex(gi, m)];
        e.sides[2][k] = static_cast<double>(InterpolantAtEnd(line, 0));
        e.sides[3][k] = static_cast<double>(InterpolantAtEnd(line, 1));
    }
    for (std::size_t side = 0; side < 4; ++side)
        e.sideSpread[side] = static_cast<double>(HighestCoefficients(e.sides[side]));
    return e;
}

CellEstimate EstimateTwoNodes(const ParameterBox& box, std::span<const long double, kCellNodes> g) {
    const long double a = g[NodeIndex(kTwoNodeRow, kMiddleNode)];
    const long double b = g[NodeIndex(kKronrodPoints - 1 - kTwoNodeRow, kMiddleNode)];
    const long double area = (box.u1 - box.u0) * (box.v1 - box.v0);
    CellEstimate e;
    e.value = e.lower = (a + b) / 2 * area;
    e.magnitude = (std::fabs(a) + std::fabs(b)) / 2 * area;
    return e;
}

long double SideValueAt(const std::array<double, kGaussPoints>& side, long double t) {
    static const std::array<long double, kGaussPoints> weights = MakeBarycentric();
    long double numerator = 0, denominator = 0;
    for (std::size_t k = 0; k < kGaussPoints; ++k) {
        const long double d = t - kRule.node[kRule.gaussIndex[k]];
        if (d == 0) return side[k];
        numerator += weights[k] / d * side[k];
        denominator += weights[k] / d;
    }
    return numerator / denominator;
}

long double RoundingFloor(long double magnitude) {
    return kUnitRoundoff * magnitude * (kTermRoundings + kCompensatedGrowth);
}

}  // namespace quadint::adaptive
