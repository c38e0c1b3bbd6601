// The refining runs: the Clenshaw-Curtis rule itself, the tolerance mode (only new nodes
// evaluated, the budget, the rounding floor), regions and faults as the plain algorithm
// has them, and the gauge.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "integration/ClenshawCurtis.h"
#include "integration/Integration.h"
#include "integration/Region.h"
#include "integration/refine/Refine.h"
#include "platform/Exceptions.h"

namespace {

using quadint::Corners;
using quadint::RefineRequest;
using quadint::RefineResult;
using quadint::RefineStop;
using quadint::Rule;

constexpr Corners kSquare{1, 1, 1, -1, -1, -1, -1, 1};
constexpr Corners kUnitSquare{0, 0, 1, 0, 1, 1, 0, 1};
// A convex quadrilateral that is no parallelogram: J varies over the square.
constexpr Corners kQuad{0.1L, -0.2L, 2.3L, 0.1L, 1.9L, 1.7L, -0.3L, 1.2L};
// A dart: reflex corner at P3 = (0.4, 0.5).
constexpr Corners kDart{0, 0, 2, 0, 0.4L, 0.5L, 0, 2};

// Integral of exp(-x*x-y*y) over [-1, 1]^2 (mpmath, 30 digits).
constexpr long double kGaussSquare = 2.23098514140413456309854445641L;

RefineResult RefineFormula(const char* formula, const Corners& p, RefineRequest request) {
    const Valfxy::OwnedTree tree(formula);
    return quadint::Refine(tree.root(), p, request, [](std::uint64_t) {});
}

RefineRequest Tolerance(Rule rule, long double tol) {
    RefineRequest r;
    r.rule = rule;
    r.relativeTolerance = tol;
    return r;
}

TEST(ClenshawCurtisRule, IntegratesPolynomialsExactly) {
    for (std::uint64_t n : {1u, 2u, 4u, 8u, 16u, 64u}) {
        const std::vector<long double> x = quadint::ClenshawCurtisPoints(n);
        const std::vector<long double> w = quadint::ClenshawCurtisWeights(n);
        ASSERT_EQ(x.size(), n + 1);
        EXPECT_EQ(x.front(), -1);
        EXPECT_EQ(x.back(), 1);
        // Exact up to degree n (n + 1 for even n by symmetry).
        for (std::uint64_t degree = 0; degree <= n; ++degree) {
            long double q = 0;
            for (std::uint64_t k = 0; k <= n; ++k) q += w[k] * std::pow(x[k], degree);
            const long double exact = degree % 2 ? 0 : 2.0L / (degree + 1);
            EXPECT_NEAR(static_cast<double>(q), static_cast<double>(exact), 1e-17)
                << "n " << n << " degree " << degree;
        }
    }
}

TEST(ClenshawCurtisRule, PointsAreNested) {
    const std::vector<long double> fine = quadint::ClenshawCurtisPoints(64);
    const std::vector<long double> coarse = quadint::ClenshawCurtisPoints(32);
    for (std::size_t k = 0; k < coarse.size(); ++k)
        EXPECT_NEAR(static_cast<double>(fine[2 * k]), static_cast<double>(coarse[k]), 1e-18);
}

TEST(Refine, FixedTrapezoidGridIsThePlainValue) {
    const Valfxy::OwnedTree tree("SIN(X)*COS(Y)+EXP(-(X*X+Y*Y))");
    RefineRequest request;
    request.XCount = 48;
    request.YCount = 32;
    quadint::Levels levels;
    const long double plain = quadint::IntegrateReference(
        tree.root(), 48, 32, kQuad, [](auto) {}, [] {}, &levels);
    const RefineResult r = quadint::Refine(tree.root(), kQuad, request, [](std::uint64_t) {});
    EXPECT_EQ(r.stop, RefineStop::FixedGrid);
    EXPECT_EQ(r.nodes, 49u * 33u);
    ASSERT_EQ(r.levels.count, levels.count);
    for (int k = 0; k < levels.count; ++k)
        EXPECT_NEAR(static_cast<double>(r.levels.value[k]), static_cast<double>(levels.value[k]),
                    1e-17 * std::fabs(static_cast<double>(levels.value[k])));
    EXPECT_NEAR(static_cast<double>(r.estimate.value), static_cast<double>(plain), 1e-17);
}

struct ToleranceCase {
    const char* name;
    Rule rule;
    long double tolerance;
    std::uint64_t count;  // the count the run must end on
};

void PrintTo(const ToleranceCase& c, std::ostream* os) {
    *os << c.name;
}

class ToleranceRun : public testing::TestWithParam<ToleranceCase> {};

TEST_P(ToleranceRun, MeetsTheToleranceOnNewNodesOnly) {
    const ToleranceCase& c = GetParam();
    const RefineResult r = RefineFormula("EXP(-X*X-Y*Y)", kSquare, Tolerance(c.rule, c.tolerance));
    EXPECT_EQ(r.stop, RefineStop::Reached);
    EXPECT_TRUE(r.converged());
    ASSERT_TRUE(r.valueError);
    EXPECT_LE(*r.valueError, c.tolerance * std::fabs(r.value));
    EXPECT_LE(std::fabs(r.value - kGaussSquare), *r.valueError);
    EXPECT_EQ(r.XCount, c.count);
    EXPECT_EQ(r.YCount, c.count);
    // Each node once: the nodes of the last grid, whatever grids came before.
    EXPECT_EQ(r.nodes, (c.count + 1) * (c.count + 1));
}

INSTANTIATE_TEST_SUITE_P(Refine, ToleranceRun,
                         testing::Values(ToleranceCase{"trapezoid1e6", Rule::Trapezoid, 1e-6L, 64},
                                         ToleranceCase{"trapezoid1e10", Rule::Trapezoid, 1e-10L,
                                                       128},
                                         ToleranceCase{"cc1e10", Rule::ClenshawCurtis, 1e-10L, 32},
                                         ToleranceCase{"cc1e15", Rule::ClenshawCurtis, 1e-15L, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Refine, AbsoluteToleranceIsEnoughOnItsOwn) {
    RefineRequest request = Tolerance(Rule::Trapezoid, 1e-30L);
    request.absoluteTolerance = 1e-3L;
    const RefineResult r = RefineFormula("EXP(-X*X-Y*Y)", kSquare, request);
    EXPECT_TRUE(r.converged());
    EXPECT_EQ(r.target, 1e-3L);
    EXPECT_LE(*r.valueError, 1e-3L);
    EXPECT_LE(r.XCount, 32u);  // far from what the relative 1e-30 would need
}

TEST(Refine, BudgetStopsBeforeTheGridThatWouldPassIt) {
    // A kink the trapezoid rule cannot extrapolate.
    RefineRequest request = Tolerance(Rule::Trapezoid, 1e-12L);
    request.maxNodes = 20000;
    const RefineResult r = RefineFormula("ABS(X-0.3123)*ABS(Y+0.2771)", kSquare, request);
    EXPECT_EQ(r.stop, RefineStop::Budget);
    EXPECT_FALSE(r.converged());
    EXPECT_EQ(r.XCount, 128u);  // 129^2 = 16641 nodes; 257^2 would pass the budget
    EXPECT_EQ(r.nodes, 129u * 129u);
    ASSERT_TRUE(r.valueError);
    EXPECT_GT(*r.valueError, r.target);
}

TEST(Refine, FirstGridOverTheBudgetIsRefused) {
    RefineRequest request = Tolerance(Rule::Trapezoid, 1e-6L);
    request.maxNodes = 100;
    try {
        RefineFormula("X", kSquare, request);
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), "The first grid needs 289 evaluations, more than the 100 allowed");
    }
}

TEST(Refine, ClenshawCurtisGridLargerThanItKeepsIsRefused) {
    struct {
        std::uint64_t XCount, YCount;
        const char* message;
    } const cases[] = {
        {32000, 32000,
         "A Clenshaw-Curtis grid of 1024064001 nodes is more than the 4198401 it can keep"},
        // Few nodes, but its weights alone would take minutes.
        {1'000'000, 2, "A Clenshaw-Curtis count of 1000000 is more than the 8192 it allows"},
    };
    for (const auto& c : cases) {
        RefineRequest request;
        request.rule = Rule::ClenshawCurtis;
        request.XCount = c.XCount;
        request.YCount = c.YCount;
        try {
            RefineFormula("X", kSquare, request);
            FAIL() << "no error";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Refine, ClenshawCurtisRunStopsAtItsLargestCount) {
    RefineRequest request = Tolerance(Rule::ClenshawCurtis, 1e-30L);
    request.XCount = 4096;
    request.YCount = 2;
    const RefineResult r = RefineFormula("EXP(X)*Y*Y", kSquare, request);
    EXPECT_EQ(r.stop, RefineStop::LargestGrid);
    EXPECT_EQ(r.XCount, quadint::kMaxClenshawCurtisCount);
    EXPECT_EQ(r.YCount, 4u);
}

TEST(Refine, ToleranceBelowRoundingStopsAtTheFloor) {
    for (Rule rule : {Rule::Trapezoid, Rule::ClenshawCurtis}) {
        const RefineResult r = RefineFormula("EXP(-X*X-Y*Y)", kSquare, Tolerance(rule, 1e-25L));
        EXPECT_EQ(r.stop, RefineStop::RoundingFloor);
        EXPECT_FALSE(r.converged());
        EXPECT_LT(r.nodes, 2'000'000u);
        // What it claims still holds.
        EXPECT_LE(std::fabs(r.value - kGaussSquare), *r.valueError);
    }
}

TEST(Refine, NonConvexRegionIsItsTwoTrianglesRefinedTogether) {
    const quadint::Region region = quadint::ClassifyRegion(kDart);
    ASSERT_EQ(region.kind, quadint::RegionKind::NonConvex);
    // x*y over the dart, exactly: the dart is the triangles (0,0),(2,0),(0.4,0.5) and
    // (0,0),(0.4,0.5),(0,2); the integral of x*y over a triangle is
    // area/12 * (sum xi yi + (sum xi)(sum yi)).
    const auto tri = [](long double ax, long double ay, long double bx, long double by,
                        long double cx, long double cy) {
        const long double area = std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
        return area / 12 * (ax * ay + bx * by + cx * cy + (ax + bx + cx) * (ay + by + cy));
    };
    const long double exact = tri(0, 0, 2, 0, 0.4L, 0.5L) + tri(0, 0, 0.4L, 0.5L, 0, 2);
    for (Rule rule : {Rule::Trapezoid, Rule::ClenshawCurtis}) {
        const RefineResult r = RefineFormula("X*Y", kDart, Tolerance(rule, 1e-12L));
        EXPECT_EQ(r.region.kind, quadint::RegionKind::NonConvex);
        EXPECT_TRUE(r.converged());
        EXPECT_LE(std::fabs(r.value - exact), *r.valueError);
        EXPECT_EQ(r.nodes, 2 * (r.XCount + 1) * (r.YCount + 1));
    }
}

TEST(Refine, CrossedRegionIsRefusedBeforeAnyEvaluation) {
    const Corners crossed{0, 0, 1, 1, 1, 0, 0, 1};
    for (Rule rule : {Rule::Trapezoid, Rule::ClenshawCurtis}) {
        try {
            RefineFormula("1/0", crossed, Tolerance(rule, 1e-6L));
            FAIL() << "no error";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), quadint::CrossedRegionMessage(quadint::ClassifyRegion(crossed)));
        }
    }
}

struct FaultCase {
    const char* formula;
    const char* message;
    bool trapezoidOnly = false;  // a fault at a point the Clenshaw-Curtis grid never reaches
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.formula;
}

class Fault : public testing::TestWithParam<FaultCase> {};

// Faults read as the plain algorithm's, from the first grid or from a refined one.
TEST_P(Fault, RaisesThePlainAlgorithmsError) {
    const FaultCase& c = GetParam();
    for (Rule rule : {Rule::Trapezoid, Rule::ClenshawCurtis}) {
        if (c.trapezoidOnly && rule == Rule::ClenshawCurtis) continue;
        // In double precision too: the batch that faults is computed again in 80 bits.
        for (quadint::Precision precision :
             {quadint::Precision::Extended, quadint::Precision::Double}) {
            RefineRequest request = Tolerance(rule, 1e-12L);
            request.precision = precision;
            try {
                RefineFormula(c.formula, kSquare, request);
                FAIL() << c.formula << ": no error";
            } catch (const platform::EMathError& e) {
                EXPECT_EQ(e.Message(), c.message) << c.formula;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refine, Fault,
    testing::Values(FaultCase{"1/X", "Floating point division by zero"},
                    FaultCase{"LN(X-0.9)", "Invalid floating point operation"},
                    FaultCase{"SQRT(X-0.9)", "Invalid floating point operation"},
                    FaultCase{"EXP(100000*X)", "Floating point overflow"},
                    // Only the second grid (32 x 32) has a node at x = 0.5625.
                    FaultCase{"1/(X-0.5625)+EXP(X)", "Floating point division by zero", true}));

struct DoubleCase {
    const char* formula;
    const Corners* corners;
    long double exact;  // the integral (mpmath, 30 digits, or exact)
    long double tolerance;
    bool reached;
};

void PrintTo(const DoubleCase& c, std::ostream* os) {
    *os << c.formula;
}

class DoublePrecision : public testing::TestWithParam<DoubleCase> {};

// Evaluated in double precision, a run reaches what double precision allows and says so
// truly; where f cancels, the measured loss keeps it from claiming what it lost.
TEST_P(DoublePrecision, ClaimsOnlyWhatItReaches) {
    const DoubleCase& c = GetParam();
    for (Rule rule : {Rule::Trapezoid, Rule::ClenshawCurtis}) {
        RefineRequest request = Tolerance(rule, c.tolerance);
        request.precision = quadint::Precision::Double;
        request.maxNodes = 5'000'000;
        const RefineResult r = RefineFormula(c.formula, *c.corners, request);
        ASSERT_TRUE(r.valueError) << c.formula;
        EXPECT_EQ(r.converged(), c.reached) << c.formula << " " << quadint::RuleName(rule);
        EXPECT_LE(std::fabs(r.value - c.exact), *r.valueError) << c.formula;
        if (!c.reached) {
            EXPECT_GT(*r.valueError, 1e-6L) << c.formula;  // the loss is seen
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refine, DoublePrecision,
    testing::Values(DoubleCase{"EXP(-X*X-Y*Y)", &kSquare, kGaussSquare, 1e-10L, true},
                    DoubleCase{"SIN(X)*SIN(X)+COS(X)*COS(X)", &kSquare, 4, 1e-12L, true},
                    // x rounded to steps of 2^-9 in doubles: each value off by up to 1e-3.
                    DoubleCase{"(X+10000000000000)-10000000000000", &kSquare, 0, 1e-10L, false},
                    DoubleCase{"(X+10000000000000)-10000000000000", &kUnitSquare, 0.5L, 1e-10L,
                               false}));

TEST(Refine, DoublePrecisionMeasuresItsLoss) {
    RefineRequest request = Tolerance(Rule::ClenshawCurtis, 1e-10L);
    const RefineResult extended = RefineFormula("EXP(-X*X-Y*Y)", kSquare, request);
    request.precision = quadint::Precision::Double;
    const RefineResult fast = RefineFormula("EXP(-X*X-Y*Y)", kSquare, request);
    // The same grids, the same nodes; the estimate a little wider for the rounding.
    EXPECT_EQ(fast.nodes, extended.nodes);
    EXPECT_NEAR(static_cast<double>(fast.value), static_cast<double>(extended.value), 1e-14);
    EXPECT_GT(*fast.valueError, *extended.valueError);
}

TEST(Refine, CountOfZeroIsTheDivisionByZero) {
    RefineRequest request;
    request.XCount = 0;
    EXPECT_THROW(RefineFormula("1", kSquare, request), platform::EZeroDivide);
}

// The gauge measures the nodes done against those up to the end of the grid being
// computed: full at the end of each grid, back to the share already done (about a
// quarter) when the next begins, and 0 at the end.
TEST(Refine, GaugeFillsWithEachGridAndEndsAtZero) {
    const Valfxy::OwnedTree tree("EXP(SIN(3*X)*COS(2*Y))");
    for (Rule rule : {Rule::Trapezoid, Rule::ClenshawCurtis}) {
        std::vector<std::uint64_t> calls;
        RefineRequest request = Tolerance(rule, 1e-12L);
        request.XCount = request.YCount = 4;
        const RefineResult r = quadint::Refine(tree.root(), kSquare, request,
                                               [&calls](std::uint64_t p) { calls.push_back(p); });
        ASSERT_GE(r.grids, 2u);
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.back(), 0u);
        calls.pop_back();
        std::uint64_t full = 0, drops = 0;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            EXPECT_LE(calls[k], 10000u);
            full += calls[k] == 10000;
            if (k > 0 && calls[k] < calls[k - 1]) {
                ++drops;
                EXPECT_EQ(calls[k - 1], 10000u);
                EXPECT_GE(calls[k], 2000u);
            }
        }
        EXPECT_EQ(full, r.grids);
        EXPECT_EQ(drops, r.grids - 1);
    }
}

}  // namespace
