// The adaptive rule guarded by the formula's bounds (FormulaGuard.h): the traps of
// nested grids and a peak hidden on a split line reached truly, smooth cases as cheap as
// without the guard, kinks and steps honestly, poles and logarithms stopped with where,
// the input's rounding counted; and the guard's verdicts on single cells. References:
// mpmath, 34 digits (References.py beside this file), or exact.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "integration/Integration.h"
#include "integration/adaptive/Adaptive.h"
#include "integration/adaptive/FormulaGuard.h"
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
constexpr Corners kDart{0, 0, 2, 1, 0, 2, 0.5L, 1};
constexpr Corners kTwoSquare{0, 0, 2, 0, 2, 2, 0, 2};

// A peak of width 10^-3 on the line x = 0.5 where the first cell is split.
constexpr const char* kSplitLinePeak =
    "1+100*EXP(-1000000*((X-0.5)*(X-0.5)+(Y-0.5744371694908156)*(Y-0.5744371694908156)))";

AdaptiveResult Guarded(const char* formula, const Corners& p, long double tolerance,
                       std::uint64_t maxNodes = 2'000'000) {
    const Valfxy::OwnedTree tree(formula);
    AdaptiveRequest request;
    request.relativeTolerance = tolerance;
    request.maxNodes = maxNodes;
    quadint::adaptive::GuardWithFormula(request, tree.root(), '.');
    return quadint::adaptive::IntegrateAdaptive(tree.root(), p, request, [](std::uint64_t) {});
}

using adaptive_test::Case;

class GuardedTolerance : public testing::TestWithParam<Case> {};

// Never a false claim, and the estimate bounds the true error whatever the outcome.
TEST_P(GuardedTolerance, ReachedTrulyOrNotClaimed) {
    const Case& c = GetParam();
    const AdaptiveResult r = Guarded(c.formula, c.corners, c.tolerance);
    const long double trueError = std::fabs(r.value - c.reference);
    EXPECT_LE(trueError, r.error) << "value " << static_cast<double>(r.value);
    if (r.converged()) {
        EXPECT_LE(trueError, c.tolerance * std::fabs(c.reference));
    }
    if (c.reachWithin != 0) {
        EXPECT_TRUE(r.converged()) << static_cast<int>(r.stop) << " " << r.reason;
        EXPECT_LE(r.nodes, c.reachWithin);
    } else if (!r.converged()) {
        EXPECT_FALSE(r.reason.empty());  // says why
    }
}

INSTANTIATE_TEST_SUITE_P(
    FormulaGuard, GuardedTolerance,
    testing::Values(
        // Smooth: the guard trusts the first cells and costs no evaluation.
        Case{"DartExp", "EXP(-X*Y)", kDart, 1e-10L, 0.7288476795085826163924259099686907L, 2000},
        Case{"SquareGaussian", "EXP(-X*X-Y*Y)", kSquare, 1e-13L, 2.23098514140413456309854445641L,
             3000},
        // The traps of nested grids.
        Case{"Aliasing", "1+COS(32*PI*X)", kUnitSquare, 1e-12L, 1, 100'000},
        Case{"PeakOnTheNodes", "1+100*EXP(-20000*((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5)))", kUnitSquare,
             1e-12L, 1.015707963267948966192313216916398L, 1'000'000},
        Case{"ManyPeriods", "SIN(100*X)", kTwoSquare, 1e-10L,
             0.01025624649985988179290504197330952L, 200'000},
        // Between the nodes of both cells on either side of a split: 1 + pi / 10^4.
        Case{"PeakOnASplitLine", kSplitLinePeak, kUnitSquare, 1e-10L,
             1.000314159265358979323846264338328L, 1'000'000},
        // A kink along the cells: the cells it cuts count their range's bound.
        Case{"Kink", "ABS(X-0.3)", kUnitSquare, 1e-8L, 0.29L, 1'000'000},
        // The kink's cells take two nodes each, and beside them the smooth ones are not
        // split for the kink's values at their common side (22,080 evaluations when they
        // took 320 and were).
        Case{"KinkBesideSmoothCells", "ABS(X-0.3)*EXP(Y)", kUnitSquare, 1e-10L,
             0.4983017302531231182544833666922721L, 6'500},
        // On the side of the first cell's halves (x = 0.5 is u = 0): each half is smooth.
        Case{"KinkOnACellSide", "ABS(X-0.5)", kUnitSquare, 1e-10L, 0.25L, 1'000},
        Case{"KinkAcross", "ABS(X-Y+0.1)*EXP(X)", kSquare, 1e-6L,
             3.399058923033916950521422270869677L, 0},
        Case{"Step", "(X-0.3)/ABS(X-0.3)", kUnitSquare, 1e-8L, 0.4L, 0},
        Case{"StepInTheStrip", "(1+(X-0.5005)/ABS(X-0.5005))/2", kUnitSquare, 1e-6L, 0.4995L, 0},
        // Integrable singularities: unbounded cells count |Q| and their |f J| mass.
        Case{"LogAtASide", "LN(X)", kUnitSquare, 1e-10L, -1, 100'000},
        Case{"LogAtACorner", "LN(X*X+Y*Y)", kUnitSquare, 1e-10L,
             -0.7360564926451580713514461869020719898259L, 100'000},
        // The point on the first cell's cuts: four cells meet at it, and next to it thin
        // strips whose |Q| (counted with their mass) must come from the pair's nodes.
        Case{"LogWhereTheCutsMeet", "LN(X*X+Y*Y)", kSquare, 1e-10L,
             -2.944225970580632285405784747608287959304L, 2'000'000},
        Case{"LogAtAPoint", "LN((X-0.3)*(X-0.3)+(Y-0.6)*(Y-0.6))", kUnitSquare, 1e-10L,
             -1.965736881668413518630288157165657408491L, 300'000},
        Case{"LogAlongALine", "LN(ABS(X-0.7071067811865476))", kUnitSquare, 1e-10L,
             -1.604721937159285099916106325237940254276L, 100'000},
        Case{"InverseRootAtACorner", "1/SQRT(X+Y)", kUnitSquare, 1e-10L,
             1.104569499661586796804503264559194876186L, 100'000},
        Case{"InverseDistance", "1/SQRT(X*X+Y*Y)", kUnitSquare, 1e-10L,
             1.762747174039086050465218649959584618056L, 300'000},
        // Where the first cell's cuts meet: stopped as "may not exist" when the mass was
        // bounded on strips along the cuts alone.
        Case{"InverseDistanceWhereTheCutsMeet", "1/SQRT(X*X+Y*Y)", kSquare, 1e-10L,
             7.050988696156344201860874599838338472225L, 400'000},
        Case{"RemovableZero", "SIN(X)/X", kUnitSquare, 1e-10L,
             0.9460830703671830149413533138231796578123L, 50'000},
        // |t|^-1/2 along a side: the mass of the thinnest cells the guard can judge is
        // 1e-6; the run ends there, its estimate still a bound.
        Case{"InverseRootAtASide", "1/SQRT(X)", kUnitSquare, 1e-10L, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct MayNotExistCase {
    const char* formula;
    const char* reason;
};

// Where f is unbounded or undefined inside B, or at its side, and its mass does not
// shrink toward there as an integrable singularity's, the run stops at once with where;
// no value is claimed.
TEST(FormulaGuard, PolesAndLogarithmsStopTheRunWithWhere) {
    const MayNotExistCase cases[] = {
        {"1/(X-0.3)", "f is unbounded near x = 0.3"},  // x alone: the pole is a line
        {"1/((X-0.3)*(X-0.3)+(Y-0.6)*(Y-0.6))", "f is unbounded near x = 0.3, y = 0.6"},
        {"1/X", "f is unbounded near x = 0"},  // at a side, as 1/t: no decay
        {"1/SQRT(ABS(X+Y-0.7071))", "f is unbounded near x = 0.2071"},  // too long to follow
    };
    for (const auto& c : cases) {
        const AdaptiveResult r = Guarded(c.formula, kUnitSquare, 1e-10L);
        EXPECT_EQ(r.stop, AdaptiveStop::MayNotExist) << c.formula;
        // A place starts with what it pins first (1/SQRT(X)'s slope has no bound along
        // either direction, so its place is a point on the side).
        EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << c.formula << ": " << r.reason;
        EXPECT_TRUE(std::isinf(r.error)) << c.formula;
        EXPECT_LE(r.nodes, 10'000u) << c.formula;
    }
}

// A 10^-5 square at (0.5, 0.5): its corners rounded to 80 bits move its area by some
// 10^-25, which the rule's error (10^-36) does not show; the estimate covers it, and a
// tolerance below it stops at once as rounding. Exact: the integral of X*Y is
// ((0.50001^2 - 0.5^2) / 2)^2.
TEST(FormulaGuard, InputRoundingIsCountedAndEndsTheRun) {
    const Corners tiny{0.5L, 0.5L, 0.50001L, 0.5L, 0.50001L, 0.50001L, 0.5L, 0.50001L};
    const long double reference = 2.500050000249999999999999999999999e-11L;
    const AdaptiveResult fine = Guarded("X*Y", tiny, 1e-15L);
    EXPECT_EQ(fine.stop, AdaptiveStop::RoundingFloor);
    EXPECT_LE(std::fabs(fine.value - reference), fine.error);
    EXPECT_LE(fine.nodes, 1000u);
    const AdaptiveResult coarse = Guarded("X*Y", tiny, 1e-13L);
    EXPECT_TRUE(coarse.converged());
    EXPECT_LE(std::fabs(coarse.value - reference), 1e-13L * reference);
}

// A step along the cells is halved across alone: one row of cells on it, reached; an
// oblique one is not, and the budget ends on it: status as for any budget, with the
// step's place. Exact: 1 - 2 (0.7^2 / 2) = 0.51.
TEST(FormulaGuard, StepsAlongTheCellsAreReachedObliqueOnesSayWhere) {
    const AdaptiveResult along = Guarded("(X-0.3)/ABS(X-0.3)", kUnitSquare, 1e-12L, 200'000);
    EXPECT_TRUE(along.converged()) << along.reason;
    EXPECT_LE(std::fabs(along.value - 0.4L), 1e-12L * 0.4L);
    const AdaptiveResult oblique = Guarded("(X+Y-0.7)/ABS(X+Y-0.7)", kUnitSquare, 1e-12L, 200'000);
    EXPECT_EQ(oblique.stop, AdaptiveStop::Budget);
    EXPECT_EQ(oblique.reason.rfind("a step near x = ", 0), 0u) << oblique.reason;
    EXPECT_LE(std::fabs(oblique.value - 0.51L), oblique.error);
}

CellGuardVerdict Verdict(const char* formula, const Corners& p, quadint::adaptive::ParameterBox box,
                         long double error) {
    const Valfxy::OwnedTree tree(formula);
    CellBox cell;
    cell.quadrilateral = p;
    cell.box = box;
    cell.error = error;
    return quadint::adaptive::FormulaGuard(tree.root(), '.')(cell);
}

// On one cell: a smooth f is trusted as it is; a peak no node reaches is not, with
// where; a kink is trusted with its range's bound as the error, and split across.
TEST(FormulaGuard, VerdictsOnOneCell) {
    const CellGuardVerdict smooth = Verdict("EXP(-X*Y)", kUnitSquare, {-1, 1, -1, 1}, 1e-17L);
    EXPECT_TRUE(smooth.trusted);
    EXPECT_EQ(smooth.minError, 0);
    EXPECT_FALSE(smooth.mayNotExist);

    // x and y from 0.5 to 0.625.
    const CellGuardVerdict peak =
        Verdict(kSplitLinePeak, kUnitSquare, {0, 0.25L, 0, 0.25L}, 1e-17L);
    // Its nodes miss the half of the peak inside it (1.57e-4): not resolved, so it counts
    // its proven bound, which must hold that much.
    EXPECT_TRUE(peak.proven);
    EXPECT_GE(peak.minError, 1.6e-4L);
    EXPECT_EQ(peak.reason, "f changes faster than the cells' nodes follow near x = 0.6, y = 0.6");

    // x from 0.25 to 0.375, y across B.
    const CellGuardVerdict kink =
        Verdict("ABS(X-0.3)", kUnitSquare, {-0.5L, -0.25L, -1, 1}, 1e-17L);
    EXPECT_TRUE(kink.trusted);
    EXPECT_EQ(kink.reason, "a kink near x = 0.3");
    EXPECT_GT(kink.minError, 0);
    EXPECT_EQ(kink.direction, 0);

    // A tiny variation is trusted on its bound alone, whatever the rule's estimate: for
    // a quadratic the second-order one, rangeFactor x area x (Muu hu^2 + Mvv hv^2) / 4:
    // g_uu = f_xx x_u^2 J = 2e-12 / 16, hu = 2, area 4: 5e-13 x rangeFactor (below 2).
    const CellGuardVerdict flat =
        Verdict("1+X*X*0.000000000001", kUnitSquare, {-1, 1, -1, 1}, 1e-10L);
    EXPECT_TRUE(flat.trusted);
    EXPECT_GT(flat.minError, 0);
    EXPECT_LT(flat.minError, 1e-12L);
}

}  // namespace
