// The adaptive rule's runs: tolerances met truly, the traps of nested grids, kinks, steps
// and singular sides honestly, regions and faults as everywhere, the same bits on any
// number of threads, the gauge, stopping, and the guard. References: mpmath, 34 digits
// (References.py beside this file), or exact.
#include <atomic>
#include <cmath>
#include <cstdint>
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

struct Case {
    const char* name;
    const char* formula;
    Corners corners;
    long double tolerance;
    long double reference;
    // Smooth cases must reach the tolerance within this many evaluations; 0: the case may
    // end without reaching it, but never claim what it did not reach.
    std::uint64_t reachWithin;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Tolerance : public testing::TestWithParam<Case> {};

// Never a false claim: a run that says it reached the tolerance is within it of the
// reference; whatever the outcome, the estimate bounds the true error.
TEST_P(Tolerance, ReachedTrulyOrNotClaimed) {
    const Case& c = GetParam();
    AdaptiveRequest request;
    request.maxNodes = 2'000'000;
    const AdaptiveResult r = Integrate(c.formula, c.corners, c.tolerance, request);
    const long double trueError = std::fabs(r.value - c.reference);
    EXPECT_LE(trueError, r.error) << "value " << static_cast<double>(r.value);
    if (r.converged()) {
        EXPECT_LE(r.error, r.target);
        EXPECT_LE(trueError, c.tolerance * std::fabs(c.reference));
    }
    if (c.reachWithin != 0) {
        EXPECT_TRUE(r.converged()) << static_cast<int>(r.stop);
        EXPECT_LE(r.nodes, c.reachWithin);
    }
    EXPECT_LE(r.nodes, request.maxNodes);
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

}  // namespace
