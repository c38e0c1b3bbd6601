// The adaptive rule's runs: tolerances met truly, the traps of nested grids, kinks, steps
// and singular sides honestly, regions and faults as everywhere, the same bits on any
// number of threads, the gauge, stopping, and the guard. References: mpmath, 34 digits
// (References.py beside this file), or exact.
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "integration/Integration.h"
#include "integration/Region.h"
#include "integration/adaptive/Adaptive.h"
#include "platform/Exceptions.h"
#include "tests/integration/adaptive/ToleranceCase.h"

namespace {

using quadint::Corners;
using quadint::adaptive::AdaptiveRequest;
using quadint::adaptive::AdaptiveResult;
using quadint::adaptive::AdaptiveStop;
using quadint::adaptive::CellBox;
using quadint::adaptive::CellGuardVerdict;

constexpr Corners kUnitSquare{0, 0, 1, 0, 1, 1, 0, 1};
constexpr Corners kSquare{1, 1, 1, -1, -1, -1, -1, 1};
constexpr Corners kQuad{0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L};
// The README's dart: reflex corner at P4 = (0.5, 1).
constexpr Corners kDart{0, 0, 2, 1, 0, 2, 0.5L, 1};
constexpr Corners kTwoSquare{0, 0, 2, 0, 2, 2, 0, 2};

AdaptiveResult Integrate(const char* formula, const Corners& p, long double tolerance,
                         AdaptiveRequest request = {}) {
    const Valfxy::OwnedTree tree(formula);
    request.relativeTolerance = tolerance;
    return quadint::adaptive::IntegrateAdaptive(tree.root(), p, request, [](std::uint64_t) {});
}

using adaptive_test::Case;

class Tolerance : public testing::TestWithParam<Case> {};

// Never a false claim: a run that says it reached the tolerance is within it of the
// reference; whatever the outcome, the estimate bounds the true error.
// In double precision too, whose loss the estimate must cover (its evaluations are
// not held to the 80-bit run's: the loss may end it at the rounding floor).
TEST_P(Tolerance, ReachedTrulyOrNotClaimed) {
    const Case& c = GetParam();
    for (const quadint::Precision precision :
         {quadint::Precision::Extended, quadint::Precision::Double}) {
        AdaptiveRequest request;
        request.maxNodes = 2'000'000;
        request.precision = precision;
        const AdaptiveResult r = Integrate(c.formula, c.corners, c.tolerance, request);
        const long double trueError = std::fabs(r.value - c.reference);
        const char* in = quadint::PrecisionName(precision);
        EXPECT_LE(trueError, r.error) << in << ", value " << static_cast<double>(r.value);
        if (r.converged()) {
            EXPECT_LE(r.error, r.target) << in;
            EXPECT_LE(trueError, c.tolerance * std::fabs(c.reference)) << in;
        }
        if (c.reachWithin != 0 && precision == quadint::Precision::Extended) {
            EXPECT_TRUE(r.converged()) << static_cast<int>(r.stop);
            EXPECT_LE(r.nodes, c.reachWithin);
        }
        EXPECT_LE(r.nodes, request.maxNodes) << in;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Adaptive, Tolerance,
    testing::Values(
        // Smooth: few evaluations (960 is the first cell and its split).
        Case{"DartExp", "EXP(-X*Y)", kDart, 1e-10L, 0.7288476795085826163924259099686907L, 2000},
        Case{"SquareGaussian", "EXP(-X*X-Y*Y)", kSquare, 1e-13L, 2.23098514140413456309854445641L,
             3000},
        Case{"QuadGaussian", "EXP(-(12*(X-0.3)*(X-0.3)+8*(Y-0.6)*(Y-0.6)))", kQuad, 1e-10L,
             0.2226049056903935956219667197958187L, 3000},
        // Exact on the first cell: degree 13 in each of u and v once mapped.
        Case{"Polynomial", "X*X*X*X*X*X*X*Y*Y*Y*Y*Y-3*X*Y+2", kQuad, 1e-15L,
             0.8620308454570144648927502347829212L, 960},
        Case{
            "ProductPeak",
            "1/((0.0928+(X-0.711005345)*(X-0.711005345))*(0.0728+(Y-0.406719731)*(Y-0.406719731)))",
            kUnitSquare, 1e-10L, 49.86428956852281660019984857641689L, 10000},
        // The traps of nested grids: aliasing, a peak on the nodes, many periods.
        Case{"Aliasing", "1+COS(32*PI*X)", kUnitSquare, 1e-12L, 1, 0},
        Case{"PeakOnTheNodes", "1+100*EXP(-20000*((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5)))", kUnitSquare,
             1e-12L, 1.015707963267948966192313216916398L, 0},
        Case{"ManyPeriods", "SIN(100*X)", kTwoSquare, 1e-10L,
             0.01025624649985988179290504197330952L, 0},
        // Kinks, steps, singular sides: converge, or end without the claim.
        Case{"Kink", "ABS(X-0.3)", kUnitSquare, 1e-10L, 0.29L, 0},
        Case{"KinkAcross", "ABS(X-Y+0.1)*EXP(X)", kSquare, 1e-8L,
             3.399058923033916950521422270869677L, 0},
        Case{"Step", "(X-0.3)/ABS(X-0.3)", kUnitSquare, 1e-8L, 0.4L, 0},
        // A step between the outermost nodes of a cell and its side: only the comparison
        // with the cell across shows it.
        Case{"StepInTheStrip", "(1+(X-0.5005)/ABS(X-0.5005))/2", kUnitSquare, 1e-8L, 0.4995L, 0},
        Case{"SqrtAtASide", "SQRT(X)", kUnitSquare, 1e-10L, 2.0L / 3, 0},
        Case{"LnAtASide", "LN(X)", kUnitSquare, 1e-10L, -1, 0},
        Case{"UnboundedAtASide", "1/SQRT(X)", kUnitSquare, 1e-10L, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same bits for any number of threads: the cells, their order and every sum are
// decided on the calling thread from the cells' values alone.
TEST(Adaptive, SameBitsOnAnyNumberOfThreads) {
    struct {
        const char* formula;
        Corners corners;
        long double tolerance;
        std::uint64_t cellsAtLeast;
    } const cases[] = {
        {"ABS(X-0.3)*EXP(Y)+SIN(7*X*Y)", kQuad, 1e-9L, 100},  // rounds of up to 64 splits
        {"EXP(-X*Y)", kDart, 1e-12L, 4},                      // two triangles
    };
    for (const auto& c : cases)
        for (const quadint::Precision precision :
             {quadint::Precision::Extended, quadint::Precision::Double}) {
            std::vector<AdaptiveResult> runs;
            for (unsigned threads : {1u, 2u, 3u, 8u}) {
                AdaptiveRequest request;
                request.threads = threads;
                request.keepCells = true;
                request.precision = precision;
                runs.push_back(Integrate(c.formula, c.corners, c.tolerance, request));
            }
            for (std::size_t k = 1; k < runs.size(); ++k) {
                const AdaptiveResult &a = runs[0], &b = runs[k];
                EXPECT_EQ(a.value, b.value) << c.formula << ", run " << k;
                EXPECT_EQ(a.error, b.error) << c.formula;
                EXPECT_EQ(a.nodes, b.nodes) << c.formula;
                ASSERT_EQ(a.cellList.size(), b.cellList.size()) << c.formula;
                for (std::size_t i = 0; i < a.cellList.size(); ++i) {
                    EXPECT_EQ(a.cellList[i].box.u0, b.cellList[i].box.u0);
                    EXPECT_EQ(a.cellList[i].box.v1, b.cellList[i].box.v1);
                    EXPECT_EQ(a.cellList[i].value, b.cellList[i].value);
                }
            }
            EXPECT_GE(runs[0].cells, c.cellsAtLeast) << c.formula;
        }
}

// The last partition tiles each mapped square, and its values add up to the result.
TEST(Adaptive, CellsTileTheSquareAndAddUpToTheValue) {
    AdaptiveRequest request;
    request.keepCells = true;
    request.XCells = 3;
    request.YCells = 2;
    const AdaptiveResult r = Integrate("ABS(X-1)*EXP(-X*Y)", kDart, 1e-8L, request);
    ASSERT_EQ(r.cellList.size(), r.cells);
    long double area[2] = {0, 0}, sum = 0;
    for (const auto& c : r.cellList) {
        ASSERT_TRUE(c.part == 0 || c.part == 1);
        EXPECT_TRUE(c.box.u0 < c.box.u1 && c.box.v0 < c.box.v1);
        area[c.part] += (c.box.u1 - c.box.u0) * (c.box.v1 - c.box.v0);
        sum += c.value;
    }
    EXPECT_NEAR(static_cast<double>(area[0]), 4, 1e-15);
    EXPECT_NEAR(static_cast<double>(area[1]), 4, 1e-15);
    EXPECT_NEAR(static_cast<double>(sum), static_cast<double>(r.value), 1e-15);
    EXPECT_EQ(r.XCells, 3u);
    EXPECT_EQ(r.YCells, 2u);
}

struct FaultCase {
    const char* formula;
    const char* message;
    std::uint64_t cells = 1;  // the first partition, cells a direction
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.formula;
}

class Fault : public testing::TestWithParam<FaultCase> {};

// A node where f faults raises the plain algorithm's error, on one thread or several,
// from the first cell or from a later round's, and of several faulting cells that of the
// first in the cells' order, whichever thread met its fault first.
TEST_P(Fault, RaisesThePlainAlgorithmsError) {
    const FaultCase& c = GetParam();
    for (unsigned threads : {1u, 2u})
        for (const quadint::Precision precision :
             {quadint::Precision::Extended, quadint::Precision::Double}) {
            AdaptiveRequest request;
            request.threads = threads;
            request.precision = precision;
            request.XCells = request.YCells = c.cells;
            try {
                Integrate(c.formula, kSquare, 1e-12L, request);
                FAIL() << c.formula << ": no error";
            } catch (const platform::EMathError& e) {
                EXPECT_EQ(e.Message(), c.message) << c.formula;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Adaptive, Fault,
    testing::Values(FaultCase{"1/X", "Floating point division by zero"},  // the centre node
                    FaultCase{"LN(X-0.9)", "Invalid floating point operation"},
                    FaultCase{"EXP(100000*X)", "Floating point overflow"},
                    // A node at x = 0.5 first in the cells of the second round.
                    FaultCase{"1/(X-0.5)+EXP(X)", "Floating point division by zero"},
                    // 256 first cells, shared between the threads, in the order of falling y
                    // (u runs from P1 = (1, 1) to P2 = (1, -1)): those with y < 0.44
                    // overflow, those with y < 0 come later and meet the invalid LN first.
                    FaultCase{"LN(Y)+EXP(200000*(0.5-Y))", "Floating point overflow", 16}));

TEST(Adaptive, CrossedRegionIsRefusedBeforeAnyEvaluation) {
    const Corners crossed{0, 0, 1, 1, 1, 0, 0, 1};
    try {
        Integrate("1/0", crossed, 1e-6L);
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), quadint::CrossedRegionMessage(quadint::ClassifyRegion(crossed)));
    }
}

TEST(Adaptive, RegionWithoutAreaIsZero) {
    const AdaptiveResult r = Integrate("EXP(X)", Corners{1, 2, 1, 2, 1, 2, 1, 2}, 1e-10L);
    EXPECT_TRUE(r.converged());
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.error, 0);
}

TEST(Adaptive, FirstPartitionOverTheBudgetIsRefused) {
    struct {
        std::uint64_t cells, maxNodes;
        const char* message;
    } const cases[] = {
        {1, 100, "The first partition needs 320 evaluations, more than the 100 allowed"},
        {2000, 100'000'000'000,
         "The first partition of 4000000 cells is more than the 1000000 it can keep"},
    };
    for (const auto& c : cases) {
        AdaptiveRequest request;
        request.XCells = request.YCells = c.cells;
        request.maxNodes = c.maxNodes;
        try {
            Integrate("X", kSquare, 1e-6L, request);
            FAIL() << "no error";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Adaptive, BudgetEndsTheRunWithTheValueSoFar) {
    AdaptiveRequest request;
    request.maxNodes = 20'000;
    const AdaptiveResult r = Integrate("ABS(X-0.3)", kUnitSquare, 1e-14L, request);
    EXPECT_EQ(r.stop, AdaptiveStop::Budget);
    EXPECT_LE(r.nodes, request.maxNodes);
    EXPECT_GT(r.nodes + 2 * 320, request.maxNodes);  // not even one more split fits
    EXPECT_GT(r.error, r.target);
    EXPECT_LE(std::fabs(r.value - 0.29L), r.error);
}

TEST(Adaptive, ToleranceBelowRoundingStopsAtTheFloor) {
    const AdaptiveResult r = Integrate("EXP(-X*X-Y*Y)", kSquare, 1e-25L);
    EXPECT_EQ(r.stop, AdaptiveStop::RoundingFloor);
    EXPECT_FALSE(r.converged());
    EXPECT_GT(r.roundingFloor, 0);
    EXPECT_LE(r.error, 4 * r.roundingFloor);
    EXPECT_LE(std::fabs(r.value - 2.23098514140413456309854445641L), r.error);
}

TEST(Adaptive, AbsoluteToleranceIsEnoughOnItsOwn) {
    AdaptiveRequest request;
    request.absoluteTolerance = 1e-6L;
    const AdaptiveResult r = Integrate("ABS(X-0.3)", kUnitSquare, 1e-30L, request);
    EXPECT_TRUE(r.converged());
    EXPECT_EQ(r.target, 1e-6L);
    EXPECT_LE(std::fabs(r.value - 0.29L), 1e-6L);
}

// The gauge measures the evaluations made against the budget, never goes back during
// the run, and is set to 0 at the end.
TEST(Adaptive, GaugeMovesWithTheEvaluationsAgainstTheBudget) {
    for (unsigned threads : {1u, 2u}) {
        const Valfxy::OwnedTree tree("ABS(X-0.3)*ABS(Y-0.2)");
        AdaptiveRequest request;
        request.relativeTolerance = 1e-14L;
        request.maxNodes = 100'000;
        request.threads = threads;
        std::vector<std::uint64_t> calls;
        const AdaptiveResult r = quadint::adaptive::IntegrateAdaptive(
            tree.root(), kUnitSquare, request, [&calls](std::uint64_t p) { calls.push_back(p); });
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.back(), 0u);
        calls.pop_back();
        for (std::size_t k = 1; k < calls.size(); ++k) EXPECT_GT(calls[k], calls[k - 1]);
        EXPECT_EQ(calls.back(), r.nodes * quadint::kGaugeEnd / request.maxNodes);
    }
}

// The window stops a calculation by throwing from the gauge: the exception leaves the
// run once every thread is idle (here in the middle of a round the threads share), and
// the next run works.
TEST(Adaptive, ThrowingGaugeStopsTheRun) {
    struct Stop : std::runtime_error {
        Stop() : std::runtime_error("stopped") {}
    };
    const Valfxy::OwnedTree tree("ABS(X-0.3)*ABS(Y-0.2)");
    for (unsigned threads : {1u, 2u, 4u}) {
        AdaptiveRequest request;
        request.relativeTolerance = 1e-14L;
        request.maxNodes = 10'000'000;
        request.threads = threads;
        request.XCells = request.YCells = 16;  // a first round worth sharing
        int calls = 0;
        EXPECT_THROW(quadint::adaptive::IntegrateAdaptive(tree.root(), kUnitSquare, request,
                                                          [&calls](std::uint64_t) {
                                                              if (++calls == 3) throw Stop();
                                                          }),
                     Stop);
        EXPECT_EQ(calls, 3);
    }
    EXPECT_TRUE(Integrate("EXP(X)", kSquare, 1e-10L).converged());
}

// A guard of the tests' own: which cells it was asked about, and its verdict.
struct FakeGuard {
    std::vector<CellBox> asked;
    std::function<CellGuardVerdict(const CellBox&)> verdict;

    quadint::adaptive::CellGuardFn Fn() {
        return [this](const CellBox& box) {
            asked.push_back(box);
            return verdict(box);
        };
    }
};

// A guard that trusts every cell comes on top of the check of the first split: a
// polynomial the first cell integrates exactly needs that cell and its split.
TEST(AdaptiveGuard, TrustedCellsAreStillConfirmedBySplits) {
    FakeGuard guard{{}, [](const CellBox&) { return CellGuardVerdict{}; }};
    AdaptiveRequest request;
    request.guard = guard.Fn();
    const AdaptiveResult r = Integrate("X*X*X*X*X*X*X*Y*Y*Y*Y*Y-3*X*Y+2", kQuad, 1e-15L, request);
    EXPECT_TRUE(r.converged());
    EXPECT_EQ(r.nodes, 960u);
    ASSERT_EQ(guard.asked.size(), 3u);
    EXPECT_EQ(guard.asked[0].part, 0);
    EXPECT_EQ(guard.asked[0].box.u0, -1);
    EXPECT_EQ(guard.asked[0].box.v1, 1);
    EXPECT_NEAR(static_cast<double>(guard.asked[0].value), static_cast<double>(r.value), 1e-15);
    EXPECT_EQ(guard.asked[0].quadrilateral.x3, kQuad.x3);
}

// Every cell the run makes is asked about once, on each part of a non-convex B with
// that part's corners.
TEST(AdaptiveGuard, AskedOnceAboutEveryCell) {
    FakeGuard guard{{}, [](const CellBox&) { return CellGuardVerdict{}; }};
    AdaptiveRequest request;
    request.guard = guard.Fn();
    const AdaptiveResult r = Integrate("ABS(X-1)*EXP(-X*Y)", kDart, 1e-8L, request);
    // Two first cells; each split makes two cells where there was one.
    EXPECT_EQ(guard.asked.size(), 2 * r.cells - 2);
    const auto triangles = quadint::SplitAtReflexCorner(kDart, 3);
    for (const CellBox& b : guard.asked) {
        ASSERT_TRUE(b.part == 0 || b.part == 1);
        EXPECT_EQ(b.quadrilateral.x2, triangles[static_cast<std::size_t>(b.part)].x2);
        EXPECT_TRUE(-1 <= b.box.u0 && b.box.u0 < b.box.u1 && b.box.u1 <= 1);
    }
}

// The error the guard says to assume counts, and its reason reaches the result.
TEST(AdaptiveGuard, ItsLowerBoundsCountAndItsReasonIsGiven) {
    const std::string reason = "a kink the guard found";
    FakeGuard guard{
        {}, [&](const CellBox& b) {
            CellGuardVerdict v;
            // The cells about the parameter point (0.2, 0.2).
            if (b.box.u0 <= 0.2L && 0.2L <= b.box.u1 && b.box.v0 <= 0.2L && 0.2L <= b.box.v1) {
                v.minError = 1e-6L;
                v.reason = reason;
            }
            return v;
        }};
    AdaptiveRequest request;
    request.guard = guard.Fn();
    request.maxNodes = 200'000;
    const AdaptiveResult r = Integrate("EXP(X+Y)", kSquare, 1e-10L, request);
    EXPECT_FALSE(r.converged());
    EXPECT_GE(r.error, 1e-6L);
    EXPECT_EQ(r.reason, reason);
    EXPECT_FALSE(r.near);  // the guard says where itself
}

// Cells the guard does not trust are split until they can be split no more, never
// accepted: the run ends without the claim, with the guard's reason.
TEST(AdaptiveGuard, UntrustedCellsAreNeverAccepted) {
    FakeGuard guard{{}, [](const CellBox& b) {
                        CellGuardVerdict v;
                        v.trusted = !(b.box.u0 <= 0.5L && 0.5L <= b.box.u1);
                        if (!v.trusted) v.reason = "undefined near x = 0.5";
                        return v;
                    }};
    AdaptiveRequest request;
    request.guard = guard.Fn();
    request.maxNodes = 300'000;
    const AdaptiveResult r = Integrate("EXP(X)", kSquare, 1e-6L, request);
    EXPECT_FALSE(r.converged());
    EXPECT_EQ(r.reason, "undefined near x = 0.5");
    EXPECT_LE(std::fabs(r.value - (std::exp(1.0L) - std::exp(-1.0L)) * 2), r.error);
}

// Cells the roughness check names take two nodes, are told so in the verdict, and
// count the guard's least error alone (their rule says nothing of its worth): here
// the cells holding x = 0.3 of the unit square, u = -0.4.
TEST(AdaptiveGuard, RoughCellsTakeTwoNodesAndTheGuardsBound) {
    const auto holdsKink = [](const CellBox& b) { return b.box.u0 <= -0.4L && -0.4L <= b.box.u1; };
    std::vector<CellBox> checked;
    FakeGuard guard{{}, [&](const CellBox& b) {
                        CellGuardVerdict v;
                        EXPECT_EQ(b.twoNodes, holdsKink(b));
                        if (holdsKink(b)) {
                            // The kink's cell: about its width squared.
                            v.minError = (b.box.u1 - b.box.u0) * (b.box.u1 - b.box.u0) / 8;
                            v.proven = true;
                            v.direction = 0;
                        }
                        return v;
                    }};
    AdaptiveRequest request;
    request.guard = guard.Fn();
    request.rough = [&](const CellBox& b) {
        checked.push_back(b);
        return holdsKink(b);
    };
    const AdaptiveResult r = Integrate("ABS(X-0.3)", kUnitSquare, 1e-8L, request);
    EXPECT_TRUE(r.converged()) << r.reason;
    EXPECT_LE(std::fabs(r.value - 0.29L), 1e-8L * 0.29L);
    std::uint64_t rough = 0;
    for (const CellBox& b : guard.asked) rough += holdsKink(b);
    EXPECT_GT(rough, 10u);
    EXPECT_EQ(r.nodes, 2 * rough + 320 * (guard.asked.size() - rough));
    // Checked before each evaluation, asked after it: the same cells, in the same order.
    ASSERT_GE(checked.size(), guard.asked.size());
    EXPECT_EQ(checked.front().box.u1, guard.asked.front().box.u1);
}

TEST(AdaptiveGuard, ThrowingGuardEndsTheRun) {
    AdaptiveRequest request;
    request.threads = 2;
    int asked = 0;
    request.guard = [&asked](const CellBox&) -> CellGuardVerdict {
        if (++asked == 5) throw std::runtime_error("guard failed");
        return {};
    };
    EXPECT_THROW(Integrate("ABS(X-0.3)", kUnitSquare, 1e-10L, request), std::runtime_error);
    EXPECT_EQ(asked, 5);
}

}  // namespace
