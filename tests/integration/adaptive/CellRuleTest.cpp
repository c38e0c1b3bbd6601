// The adaptive rule's pieces on one cell: the Gauss-Kronrod table integrates the
// polynomials of its degrees exactly (references: the exact rational integrals of the
// monomials, on [-1, 1] and on cells with dyadic sides), the combination on a cell
// those of its index set, the interpolant's resolution test and its values at the ends,
// and the search for the cells across a side.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "integration/adaptive/CellRule.h"
#include "integration/adaptive/CellTree.h"
#include "integration/adaptive/GaussKronrod.h"
#include "integration/adaptive/KronrodInterpolant.h"

namespace {

using quadint::adaptive::CellNodes;
using quadint::adaptive::kCellNodes;
using quadint::adaptive::kGaussKronrod;
using quadint::adaptive::kGaussPoints;
using quadint::adaptive::kKronrodPoints;
using quadint::adaptive::NodeIndex;
using quadint::adaptive::ParameterBox;

constexpr long double kUlp = 0x1p-63L;

// The integral of x^k over [a, b], dyadic a and b: the difference of two exact
// rationals, each a long double (k + 1 <= 32 powers of a number with a few bits).
long double MonomialIntegral(int k, long double a, long double b) {
    return (std::pow(b, k + 1) - std::pow(a, k + 1)) / (k + 1);
}

TEST(GaussKronrodTable, NodesAscendAndGaussIsEverySecondKronrodNode) {
    for (std::size_t k = 1; k < kKronrodPoints; ++k)
        EXPECT_LT(kGaussKronrod.node[k - 1], kGaussKronrod.node[k]);
    EXPECT_EQ(kGaussKronrod.node[kKronrodPoints / 2], 0);
    for (std::size_t g = 0; g < kGaussPoints; ++g)
        EXPECT_EQ(kGaussKronrod.gaussIndex[g], 2 * g + 1);
}

// Gauss to degree 19, Kronrod to degree 31, against 2 / (k + 1) for even k and 0 for odd
// k, to rounding; and not one degree further.
TEST(GaussKronrodTable, IntegratesThePolynomialsOfItsDegreesExactly) {
    struct Rule {
        const char* name;
        const std::array<long double, kKronrodPoints>& weights;
        std::size_t degree;
    } const rules[] = {{"Gauss", kGaussKronrod.gaussWeight, 19},
                       {"Kronrod", kGaussKronrod.kronrodWeight, 31}};
    for (const Rule& rule : rules) {
        for (std::size_t k = 0; k <= rule.degree + 2; ++k) {
            long double q = 0, scale = 0;
            for (std::size_t i = 0; i < kKronrodPoints; ++i) {
                const long double term = rule.weights[i] * std::pow(kGaussKronrod.node[i], k);
                q += term;
                scale += std::fabs(term);
            }
            const long double exact = k % 2 ? 0 : 2.0L / (k + 1);
            if (k <= rule.degree) {
                EXPECT_NEAR(static_cast<double>(q - exact), 0,
                            static_cast<double>(8 * kUlp * scale))
                    << rule.name << " degree " << k;
            } else if (k % 2 == 0) {  // odd degrees vanish by symmetry at any degree
                EXPECT_GT(std::fabs(q - exact), 1e-12L) << rule.name << " degree " << k;
            }
        }
    }
}

// The values of g at a cell's nodes, from a function of (u, v).
std::array<long double, kCellNodes> Sample(
    const ParameterBox& box, const std::function<long double(long double, long double)>& g) {
    const CellNodes n = quadint::adaptive::NodesOf(box);
    std::array<long double, kCellNodes> values{};
    for (std::size_t i = 0; i < kKronrodPoints; ++i)
        for (std::size_t j = 0; j < kKronrodPoints; ++j)
            values[NodeIndex(i, j)] = g(n.u[i], n.v[j]);
    return values;
}

// The combination K x G + G x K - G x G integrates u^a v^b exactly where a <= 31 and
// b <= 19 or the other way round; the pair's lower rule G x G where both are <= 19. On
// the whole square and on a cell with dyadic sides (references: exact rationals).
TEST(CellRule, IntegratesTheMonomialsOfItsIndexSetExactly) {
    const ParameterBox boxes[] = {{-1, 1, -1, 1}, {0.25L, 1, -1, -0.5L}};
    // Even degrees where a rule is said to miss: an odd one integrates to zero on the
    // whole square by symmetry, on any symmetric rule.
    struct Monomial {
        int a, b;
        bool valueExact, lowerExact;
    } const monomials[] = {
        {0, 0, true, true},     {19, 19, true, true},  {7, 12, true, true},
        {31, 18, true, false},  {18, 31, true, false}, {30, 2, true, false},
        {20, 20, false, false}, {32, 0, false, false}, {0, 34, false, false},
    };
    for (const ParameterBox& box : boxes) {
        for (const Monomial& m : monomials) {
            const auto g = Sample(box, [&](long double u, long double v) {
                return std::pow(u, m.a) * std::pow(v, m.b);
            });
            const auto e = quadint::adaptive::EstimateCell(box, g);
            const long double exact =
                MonomialIntegral(m.a, box.u0, box.u1) * MonomialIntegral(m.b, box.v0, box.v1);
            const long double tolerance = 64 * kUlp * e.magnitude;
            const std::string what = "u^" + std::to_string(m.a) + " v^" + std::to_string(m.b) +
                                     " on [" + std::to_string(static_cast<double>(box.u0)) + ", " +
                                     std::to_string(static_cast<double>(box.u1)) + "] x ...";
            // A miss shows on the whole square; on a small cell the same monomial is
            // smooth enough for rounding to hide it.
            const bool whole = box.u0 == -1 && box.u1 == 1;
            if (m.valueExact) {
                EXPECT_LE(std::fabs(e.value - exact), tolerance) << what;
            } else if (whole) {
                EXPECT_GT(std::fabs(e.value - exact), tolerance) << what;
            }
            if (m.lowerExact) {
                EXPECT_LE(std::fabs(e.lower - exact), tolerance) << what;
            } else if (whole && m.a % 2 == 0 && m.b % 2 == 0) {
                EXPECT_GT(std::fabs(e.lower - exact), tolerance) << what;
            }
        }
    }
}

// The two-node rule, what the guard's bounds ask of a rule: its weights are positive
// and add up to the cell's area (constants exact, |Q| <= the integral of |g|'s bound),
// and it is symmetric about the cell's middle along u and v (a linear term, and u v
// about the middle, integrate exactly); its nodes are the pair's. Exact rationals.
TEST(CellRule, TwoNodeRuleIsSymmetricWithPositiveWeights) {
    const ParameterBox box{0.25L, 1, -1, -0.5L};
    const long double cu = (box.u0 + box.u1) / 2, cv = (box.v0 + box.v1) / 2;
    const long double area = (box.u1 - box.u0) * (box.v1 - box.v0);
    const std::function<long double(long double, long double)> exact[] = {
        [](long double, long double) { return 3.0L; },
        [&](long double u, long double) { return 2 + (u - cu); },
        [&](long double, long double v) { return 2 - 5 * (v - cv); },
        [&](long double u, long double v) { return 1 + (u - cu) * (v - cv); },
    };
    for (std::size_t k = 0; k < std::size(exact); ++k) {
        const auto g = Sample(box, exact[k]);
        const auto e = quadint::adaptive::EstimateTwoNodes(box, g);
        const long double constant = exact[k](cu, cv);
        EXPECT_LE(std::fabs(e.value - constant * area), 8 * kUlp * e.magnitude) << k;
        EXPECT_EQ(e.value, e.lower) << k;
        EXPECT_EQ(e.errorU + e.errorV + e.tailU + e.tailV, 0) << k;
    }
    // Only its two nodes count: the others may hold anything.
    std::array<long double, kCellNodes> g;
    g.fill(1e300L);
    g[NodeIndex(quadint::adaptive::kTwoNodeRow, quadint::adaptive::kMiddleNode)] = 1;
    g[NodeIndex(kKronrodPoints - 1 - quadint::adaptive::kTwoNodeRow,
                quadint::adaptive::kMiddleNode)] = -3;
    const auto e = quadint::adaptive::EstimateTwoNodes(box, g);
    EXPECT_EQ(e.value, -1 * area);
    EXPECT_EQ(e.magnitude, 2 * area);
    // A Gauss row: every node on it is one of the pair's.
    EXPECT_NE(kGaussKronrod.gaussWeight[quadint::adaptive::kTwoNodeRow], 0);
}

// Each direction's difference names the direction that is not resolved, and the
// difference of the pair bounds the combination's error on a smooth function.
TEST(CellRule, DirectionalDifferencesFollowTheFunction) {
    const ParameterBox box{-1, 1, -1, 1};
    const auto alongU = quadint::adaptive::EstimateCell(
        box,
        Sample(box, [](long double u, long double v) { return std::cos(12 * u) * (1 + v * v); }));
    EXPECT_GT(alongU.errorU, 1e6L * alongU.errorV);
    const auto alongV = quadint::adaptive::EstimateCell(
        box,
        Sample(box, [](long double u, long double v) { return std::cos(12 * v) * (1 + u * u); }));
    EXPECT_GT(alongV.errorV, 1e6L * alongV.errorU);
    // The integral of cos(12 u) (1 + v^2) over the square: sin(12) / 6 * 8 / 3.
    const long double exact = std::sin(12.0L) / 6 * 8 / 3;
    EXPECT_LE(std::fabs(alongU.value - exact), alongU.errorU + alongU.errorV);
}

// Resolved: geometric decay; not: a kink or a step in the cell, where the pair's
// difference alone understates both rules' errors and the tail stands in for it.
TEST(KronrodInterpolant, ResolvedOnlyWhereTheCoefficientsFallGeometrically) {
    struct Case {
        const char* name;
        std::function<long double(long double)> f;
        bool resolved;
    } const cases[] = {
        {"exp", [](long double x) { return std::exp(x); }, true},
        {"polynomial of degree 12", [](long double x) { return std::pow(x, 12) - x; }, true},
        {"constant", [](long double) { return 3.0L; }, true},
        {"kink", [](long double x) { return std::fabs(x - 0.3L); }, false},
        {"step", [](long double x) { return x < 0.3L ? 0.0L : 1.0L; }, false},
        {"peak between the nodes", [](long double x) { return 1 / (1e-4L + x * x); }, false},
    };
    for (const Case& c : cases) {
        std::array<long double, kKronrodPoints> values;
        for (std::size_t k = 0; k < kKronrodPoints; ++k) values[k] = c.f(kGaussKronrod.node[k]);
        EXPECT_EQ(quadint::adaptive::LegendreTailOf(values).Resolved(), c.resolved) << c.name;
    }
}

TEST(KronrodInterpolant, ReproducesPolynomialsOfDegreeTwentyAtTheEnds) {
    std::array<long double, kKronrodPoints> values;
    auto p = [](long double x) { return 3 * std::pow(x, 20) - 2 * std::pow(x, 7) + x - 5; };
    for (std::size_t k = 0; k < kKronrodPoints; ++k) values[k] = p(kGaussKronrod.node[k]);
    EXPECT_NEAR(static_cast<double>(quadint::adaptive::InterpolantAtEnd(values, 0)),
                static_cast<double>(p(-1)), 1e-15);
    EXPECT_NEAR(static_cast<double>(quadint::adaptive::InterpolantAtEnd(values, 1)),
                static_cast<double>(p(1)), 1e-15);
}

// A side's values on the Gauss lines fix a polynomial of degree 9 along the side.
TEST(CellRule, SideValuesInterpolateAlongTheSide) {
    auto p = [](long double t) { return std::pow(t, 9) - 4 * t * t + 1; };
    std::array<double, kGaussPoints> side;
    for (std::size_t g = 0; g < kGaussPoints; ++g)
        side[g] = static_cast<double>(p(kGaussKronrod.node[kGaussKronrod.gaussIndex[g]]));
    for (long double t : {-1.0L, -0.5L, 0.0L, 0.3L, 1.0L})
        EXPECT_NEAR(static_cast<double>(quadint::adaptive::SideValueAt(side, t)),
                    static_cast<double>(p(t)), 1e-13)
            << static_cast<double>(t);
}

// The cells across each side of a cell, in a partition that is not conforming: the
// square in 2 x 1 first cells, the left one split along u, its right half along v.
TEST(CellTree, FindsTheCellsAcrossEachSide) {
    using quadint::adaptive::CellTree;
    CellTree tree(1, 2, 1);
    const std::size_t left = tree.Root(0, 0, 0), right = tree.Root(0, 1, 0);
    const auto halves =
        tree.Split(left, {ParameterBox{-1, -0.5L, -1, 1}, ParameterBox{-0.5L, 0, -1, 1}});
    const auto quarters =
        tree.Split(halves[1], {ParameterBox{-0.5L, 0, -1, 0}, ParameterBox{-0.5L, 0, 0, 1}});
    auto across = [&](std::size_t node, int side) {
        std::vector<std::size_t> out;
        tree.Across(node, side, out);
        return std::set<std::size_t>(out.begin(), out.end());
    };
    using Set = std::set<std::size_t>;
    EXPECT_EQ(across(right, 0), (Set{quarters[0], quarters[1]}));
    EXPECT_EQ(across(right, 1), Set{});  // the square's border
    EXPECT_EQ(across(right, 2), Set{});
    EXPECT_EQ(across(quarters[0], 1), Set{right});
    EXPECT_EQ(across(quarters[0], 0), Set{halves[0]});
    EXPECT_EQ(across(quarters[0], 3), Set{quarters[1]});
    EXPECT_EQ(across(quarters[1], 2), Set{quarters[0]});
    EXPECT_EQ(across(halves[0], 1), (Set{quarters[0], quarters[1]}));
    EXPECT_EQ(across(halves[0], 0), Set{});
}

}  // namespace
