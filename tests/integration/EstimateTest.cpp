// The error estimates on level values made from known error expansions, so that the
// true error of every value is known exactly.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "integration/ClenshawCurtis.h"
#include "integration/Estimate.h"

namespace {

using quadint::ErrorEstimate;
using quadint::Levels;
using quadint::Regime;
using quadint::SumRounding;

constexpr long double kIntegral = 1.25L;
constexpr SumRounding kRounding{4225, 1.25L, true};

// Levels of a rule whose value on the grid of step h is error(h) off the integral, for
// the finest step h0 and `count` levels.
Levels MakeLevels(const std::function<long double(long double)>& error, long double h0, int count) {
    Levels levels;
    levels.count = count;
    for (int k = 0; k < count; ++k) levels.value[k] = kIntegral + error(std::ldexp(h0, k));
    return levels;
}

void ExpectBounds(const ErrorEstimate& e) {
    ASSERT_TRUE(e.error);
    EXPECT_GE(*e.error, std::fabs(e.value - kIntegral));
    if (e.extrapolated) {
        ASSERT_TRUE(e.extrapolatedError);
        EXPECT_GE(*e.extrapolatedError, std::fabs(*e.extrapolated - kIntegral));
    }
}

struct SmoothCase {
    const char* name;
    long double c1, c2, c3;  // error = c1 h^2 + c2 h^4 + c3 h^6
    long double h0;
    int levels;
};

void PrintTo(const SmoothCase& c, std::ostream* os) {
    *os << c.name;
}

class SmoothExpansion : public testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothExpansion, ExtrapolatesAndBounds) {
    const SmoothCase& c = GetParam();
    const auto error = [&c](long double h) {
        const long double h2 = h * h;
        return h2 * (c.c1 + h2 * (c.c2 + h2 * c.c3));
    };
    const ErrorEstimate e = quadint::EstimateError(MakeLevels(error, c.h0, c.levels), kRounding);
    EXPECT_EQ(e.regime, Regime::Smooth) << e.reason;
    ASSERT_TRUE(e.extrapolated);
    ExpectBounds(e);
    // The extrapolated value is worth more than the trapezoid value, and says so.
    EXPECT_LT(std::fabs(*e.extrapolated - kIntegral), std::fabs(e.value - kIntegral) / 100);
    EXPECT_LT(*e.extrapolatedError, *e.error);
    // Not wildly pessimistic: the trapezoid estimate is within a few times the error.
    EXPECT_LT(*e.error, 3 * std::fabs(e.value - kIntegral));
    ASSERT_TRUE(e.observedOrder);
    EXPECT_NEAR(*e.observedOrder, 2, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Estimate, SmoothExpansion,
                         testing::Values(SmoothCase{"h2only", 0.3L, 0, 0, 1.0L / 64, 7},
                                         SmoothCase{"h2h4", -0.7L, 2.5L, 0, 1.0L / 32, 6},
                                         SmoothCase{"allTerms", 0.1L, -0.4L, 3.0L, 1.0L / 128, 8},
                                         SmoothCase{"threeLevels", 1.0L, 1.0L, 0, 1.0L / 256, 3},
                                         SmoothCase{"largeH4", 0.05L, 8.0L, -20.0L, 1.0L / 256, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The h^2 term vanishes (exp(x) cos(y) on a square: the factors' h^2 terms cancel):
// order 4 is smooth too, not "not smooth" with an estimate thousands of times too large.
TEST(Estimate, OrderFourIsSmooth) {
    const auto error = [](long double h) {
        const long double h2 = h * h;
        return h2 * h2 * (0.6L - 2.0L * h2);
    };
    const ErrorEstimate e = quadint::EstimateError(MakeLevels(error, 1.0L / 256, 8), kRounding);
    EXPECT_EQ(e.regime, Regime::Smooth) << e.reason;
    ASSERT_TRUE(e.observedOrder && e.extrapolated);
    EXPECT_NEAR(*e.observedOrder, 4, 0.1);
    ExpectBounds(e);
    EXPECT_LT(*e.error, 100 * std::fabs(e.value - kIntegral));
}

TEST(Estimate, ExactLevelsGiveTheRoundingFloorOnly) {
    // A rule exact on every level (f linear): the estimate is rounding, not zero.
    const ErrorEstimate e = quadint::EstimateError(
        MakeLevels([](long double) { return 0.0L; }, 1.0L / 64, 7), kRounding);
    EXPECT_EQ(e.regime, Regime::Smooth);
    ASSERT_TRUE(e.error && e.extrapolatedError);
    EXPECT_GT(*e.extrapolatedError, 0);
    EXPECT_GE(*e.extrapolatedError, e.roundingFloor);
    EXPECT_LT(*e.extrapolatedError, 1e-15L);
}

TEST(Estimate, RoundingFloorGrowsWithTheTermsOfAPlainSum) {
    const Levels levels = MakeLevels([](long double h) { return h * h; }, 1.0L / 64, 7);
    const long double compensated = quadint::EstimateError(levels, {4225, 1, true}).roundingFloor;
    const long double small = quadint::EstimateError(levels, {4225, 1, false}).roundingFloor;
    const long double large =
        quadint::EstimateError(levels, {1'000'000'000, 1, false}).roundingFloor;
    EXPECT_LT(compensated, small);
    EXPECT_LT(small, large);
    // At least the unit roundoff of the magnitude: 2^-64.
    EXPECT_GE(compensated, 0x1p-64L);
}

// The floor as the README states it: 2^-64 times the magnitude times 32 plus twice the
// square root of the terms for a plain sum; a compensated sum adds 2 for the root's part.
TEST(Estimate, RoundingFloorIsTheStatedFormula) {
    const Levels levels = MakeLevels([](long double h) { return h * h; }, 1.0L / 64, 7);
    const struct {
        SumRounding rounding;
        long double floor;
    } cases[] = {
        {{4225, 1, false}, 0x1p-64L * (32 + 2 * 65)},
        {{1'000'000, 3, false}, 0x1p-64L * 3 * (32 + 2 * 1000)},
        {{4225, 1, true}, 0x1p-64L * (32 + 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quadint::EstimateError(levels, c.rounding).roundingFloor, c.floor)
            << c.rounding.terms;
}

// A confirmed Romberg column is widened by as much as its next coarser ratio strays from
// the column's order. Levels I + h^4 make column 1 I - 4 h^4 (differences 60 h^4, ratio
// 16: confirmed); moving the coarsest level by 180 h2^4 doubles the column's difference
// between levels 2 and 3 (ratio 32) and leaves column 2 unconfirmed. The column's
// estimate, 8 x 60 h0^4 / 15 = 32 h0^4, is then doubled.
TEST(Estimate, RombergColumnWidenedByAStrayingRatio) {
    const long double h0 = 1.0L / 64;
    Levels levels = MakeLevels([](long double h) { return h * h * h * h; }, h0, 5);
    const long double h2 = 4 * h0;
    levels.value[4] += 180 * h2 * h2 * h2 * h2;
    const ErrorEstimate e = quadint::EstimateError(levels, kRounding);
    ASSERT_EQ(e.regime, Regime::Smooth);
    EXPECT_EQ(e.extrapolationSteps, 1);
    ASSERT_TRUE(e.extrapolatedError);
    const long double expected = 2 * 32 * h0 * h0 * h0 * h0;
    EXPECT_NEAR(static_cast<double>((*e.extrapolatedError - e.roundingFloor) / expected), 1.0,
                1e-9);
}

TEST(Estimate, FluctuatingFirstOrderErrorIsNotSmooth) {
    // A step across the grid: the error is h times a factor that depends on where the
    // step falls between nodes, different on each level.
    const long double factors[] = {0.31L, -0.12L, 0.44L, -0.27L, 0.05L, 0.38L};
    const long double h0 = 1.0L / 128;
    Levels levels;
    levels.count = 6;
    for (int k = 0; k < 6; ++k) levels.value[k] = kIntegral + std::ldexp(h0, k) * factors[k];
    const ErrorEstimate e = quadint::EstimateError(levels, kRounding);
    EXPECT_EQ(e.regime, Regime::NotSmooth);
    EXPECT_FALSE(e.extrapolated);
    EXPECT_FALSE(e.extrapolatedError);
    EXPECT_FALSE(e.reason.empty());
    ExpectBounds(e);
}

TEST(Estimate, FinestDifferenceVanishingByChanceStillBounds) {
    // Levels 0 and 1 agree by chance; the coarser differences show the error's size.
    Levels levels;
    levels.count = 4;
    levels.value[0] = kIntegral + 0.01L;
    levels.value[1] = kIntegral + 0.01L;
    levels.value[2] = kIntegral - 0.02L;
    levels.value[3] = kIntegral + 0.05L;
    const ErrorEstimate e = quadint::EstimateError(levels, kRounding);
    EXPECT_EQ(e.regime, Regime::NotSmooth);
    ExpectBounds(e);
}

TEST(Estimate, OneLevelHasNoEstimate) {
    Levels levels;
    levels.count = 1;
    levels.value[0] = 1.36L;
    const ErrorEstimate e = quadint::EstimateError(levels, kRounding);
    EXPECT_EQ(e.regime, Regime::None);
    EXPECT_EQ(e.value, 1.36L);
    EXPECT_FALSE(e.error);
    EXPECT_FALSE(e.extrapolated);
    EXPECT_NE(e.reason.find("odd"), std::string::npos) << e.reason;
}

TEST(Estimate, TwoLevelsGiveACautiousEstimateWithoutOrder) {
    const ErrorEstimate e = quadint::EstimateError(
        MakeLevels([](long double h) { return 0.4L * h * h; }, 0.2L, 2), kRounding);
    EXPECT_EQ(e.regime, Regime::NotSmooth);
    EXPECT_FALSE(e.observedOrder);
    EXPECT_FALSE(e.extrapolated);
    ExpectBounds(e);
}

TEST(Estimate, OverflowedCoarseLevelsAreLeftOut) {
    Levels levels = MakeLevels([](long double h) { return 0.4L * h * h; }, 1.0L / 64, 6);
    levels.value[3] = std::numeric_limits<long double>::infinity();
    const ErrorEstimate e = quadint::EstimateError(levels, kRounding);
    EXPECT_EQ(e.levels, 3);
    ExpectBounds(e);

    levels.value[1] = std::numeric_limits<long double>::quiet_NaN();
    const ErrorEstimate none = quadint::EstimateError(levels, kRounding);
    EXPECT_EQ(none.regime, Regime::None);
    EXPECT_FALSE(none.error);
}

// f at the Clenshaw-Curtis points -cos(k pi / n), k = 0..n.
std::vector<long double> AtClenshawCurtisPoints(const std::function<long double(long double)>& f,
                                                std::uint64_t n) {
    const long double pi = std::acos(-1.0L);
    std::vector<long double> v(n + 1);
    for (std::uint64_t k = 0; k <= n; ++k)
        v[k] = f(-std::cos(pi * static_cast<long double>(k) / static_cast<long double>(n)));
    return v;
}

long double Chebyshev(int k, long double x) {
    return std::cos(k * std::acos(std::clamp(x, -1.0L, 1.0L)));
}

struct TailCase {
    const char* name;
    std::vector<std::pair<int, long double>> terms;  // f = sum c T_k
    std::uint64_t n;
    long double middle, last;  // the expected block maxima
};

void PrintTo(const TailCase& c, std::ostream* os) {
    *os << c.name;
}

class ChebyshevTailOfSums : public testing::TestWithParam<TailCase> {};

TEST_P(ChebyshevTailOfSums, FindsTheEvenCoefficientsOfEachBlock) {
    const TailCase& c = GetParam();
    const auto f = [&c](long double x) {
        long double sum = 0;
        for (const auto& [k, coefficient] : c.terms) sum += coefficient * Chebyshev(k, x);
        return sum;
    };
    const quadint::ChebyshevTail tail = quadint::ChebyshevTailOf(AtClenshawCurtisPoints(f, c.n));
    EXPECT_EQ(tail.n, c.n);
    EXPECT_NEAR(static_cast<double>(tail.middle), static_cast<double>(c.middle), 1e-15);
    EXPECT_NEAR(static_cast<double>(tail.last), static_cast<double>(c.last), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Estimate, ChebyshevTailOfSums,
    testing::Values(TailCase{"middleOnly", {{0, 1}, {12, -0.25L}}, 32, 0.25L, 0},
                    TailCase{"bothBlocks", {{10, 2}, {16, -0.5L}, {30, 3}, {26, 1}}, 32, 2, 3},
                    // a_n is halved in the transform and must come out whole.
                    TailCase{"degreeN", {{32, 0.75L}}, 32, 0, 0.75L},
                    // Odd degrees integrate to zero and are left out.
                    TailCase{"oddOnly", {{13, 1}, {29, 1}}, 32, 0, 0},
                    TailCase{"firstBlockEdges", {{8, 5}, {24, 5}, {4, 7}}, 32, 0, 0},
                    TailCase{"countNotAPowerOfTwo", {{14, -0.125L}, {40, 0.5L}}, 48, 0.125L, 0.5L}),
    [](const auto& info) { return std::string(info.param.name); });

// Levels falling fast and steadily: rho^-n, n = 64, 32, 16, 8, 4.
Levels GeometricLevels(long double rho) {
    Levels levels;
    levels.count = 5;
    for (int k = 0; k < 5; ++k) levels.value[k] = kIntegral + std::pow(rho, -(64 >> k));
    return levels;
}

// Clenshaw-Curtis: errors that fall geometrically with the count, or only as a power.
TEST(ClenshawCurtisEstimate, GeometricConvergenceIsSharpAndBounds) {
    const quadint::ChebyshevTail resolved = quadint::ChebyshevTailOf(
        AtClenshawCurtisPoints([](long double x) { return std::exp(x); }, 64));
    const quadint::ChebyshevTail tails[] = {resolved, resolved};
    for (long double rho : {1.3L, 1.6L, 2.0L}) {
        const Levels levels = GeometricLevels(rho);
        const ErrorEstimate e = quadint::EstimateClenshawCurtisError(levels, kRounding, tails);
        EXPECT_EQ(e.regime, Regime::Smooth) << "rho " << static_cast<double>(rho);
        ExpectBounds(e);
        EXPECT_FALSE(e.extrapolated);
        // Far below the finest difference, which is the coarser value's error.
        EXPECT_LT(*e.error, std::fabs(levels.value[0] - levels.value[1]) / 10);
    }
}

struct ResolutionCase {
    const char* name;
    long double (*f)(long double);
    std::uint64_t n;
    Regime regime;
};

void PrintTo(const ResolutionCase& c, std::ostream* os) {
    *os << c.name;
}

class ClenshawCurtisResolution : public testing::TestWithParam<ResolutionCase> {};

// The levels fall fast and steadily in every case, as they may by chance near a kink or
// a step: the coefficients decide whether the sharp estimate is earned.
TEST_P(ClenshawCurtisResolution, OnlyAResolvedIntegrandGetsTheSharpEstimate) {
    const ResolutionCase& c = GetParam();
    const quadint::ChebyshevTail tail = quadint::ChebyshevTailOf(AtClenshawCurtisPoints(c.f, c.n));
    const quadint::ChebyshevTail tails[] = {tail, tail};
    const ErrorEstimate e =
        quadint::EstimateClenshawCurtisError(GeometricLevels(2), kRounding, tails);
    EXPECT_EQ(e.regime, c.regime) << e.reason;
    ASSERT_TRUE(e.error);
    if (c.regime == Regime::NotSmooth) {
        EXPECT_FALSE(e.reason.empty());
        // What the unresolved tail can still add to the error is in the estimate.
        EXPECT_GE(*e.error, 2 * tail.last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ClenshawCurtisEstimate, ClenshawCurtisResolution,
    testing::Values(
        ResolutionCase{"entire", [](long double x) { return std::exp(x); }, 64, Regime::Smooth},
        ResolutionCase{"runge", [](long double x) { return 1 / (1 + 25 * x * x); }, 64,
                       Regime::Smooth},
        ResolutionCase{"kink", [](long double x) { return std::fabs(x - 0.3L); }, 64,
                       Regime::NotSmooth},
        ResolutionCase{"kinkOnAFineGrid", [](long double x) { return std::fabs(x - 0.3L); }, 1024,
                       Regime::NotSmooth},
        // A jump in the second derivative: coefficients falling as k^-3.
        ResolutionCase{"secondDerivativeJump",
                       [](long double x) { return std::exp(x) * (x - 0.3L) * std::fabs(x - 0.3L); },
                       256, Regime::NotSmooth},
        ResolutionCase{"step", [](long double x) { return x < 0.3L ? std::exp(x) : 0.0L; }, 256,
                       Regime::NotSmooth},
        ResolutionCase{"tooFewPoints", [](long double x) { return std::exp(x); }, 4,
                       Regime::NotSmooth}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClenshawCurtisEstimate, WithoutTailsNothingIsResolved) {
    const ErrorEstimate e = quadint::EstimateClenshawCurtisError(GeometricLevels(2), kRounding, {});
    EXPECT_EQ(e.regime, Regime::NotSmooth);
    ExpectBounds(e);
}

TEST(ClenshawCurtisEstimate, AlgebraicConvergenceIsCautiousEvenWhenResolved) {
    // The tails say resolved; the differences falling by 4 only are what keeps it cautious.
    const quadint::ChebyshevTail resolved{64, 1, 1e-6L, 1e-12L};
    const quadint::ChebyshevTail tails[] = {resolved, resolved};
    Levels levels;
    levels.count = 5;
    for (int k = 0; k < 5; ++k) levels.value[k] = kIntegral + 0.3L * std::pow(2.0L, -6 + 2 * k);
    const ErrorEstimate e = quadint::EstimateClenshawCurtisError(levels, kRounding, tails);
    EXPECT_EQ(e.regime, Regime::NotSmooth);
    ExpectBounds(e);
}

TEST(ClenshawCurtisEstimate, OddCountHasNoEstimate) {
    Levels levels;
    levels.count = 1;
    levels.value[0] = 2;
    EXPECT_FALSE(quadint::EstimateClenshawCurtisError(levels, kRounding, {}).error);
}

}  // namespace

namespace {

using quadint::CellEvidence;
using quadint::CellIssue;

// Evidence of cells over a grid with `count` levels: each level unresolved by the bound
// given (0: resolved), and the finest value's bound.
CellEvidence Evidence(std::vector<long double> unresolved, long double bound) {
    CellEvidence c;
    c.checked = true;
    for (long double u : unresolved) c.levels.push_back({u, quadint::Place{0.5L, 0.5L}, 1.5L});
    c.bound = bound;
    return c;
}

// An h^2 expansion the levels show plainly (smooth, extrapolated) for the estimates the
// cells back or overrule.
Levels SmoothLevels() {
    return MakeLevels([](long double h) { return 0.3L * h * h + 0.1L * h * h * h * h; }, 1.0L / 128,
                      8);
}

// Without evidence the estimate is the levels' own; with cells that resolve every level
// it is that and the input's rounding.
TEST(BackedByCells, ResolvedEverywhereAddsTheInputsRoundingOnly) {
    const ErrorEstimate plain = quadint::EstimateError(SmoothLevels(), kRounding);
    EXPECT_EQ(plain.error, quadint::EstimateError(SmoothLevels(), kRounding, CellEvidence{}).error);
    CellEvidence cells = Evidence(std::vector<long double>(8, 0), 1);
    cells.inputRounding = 1e-20L;
    const ErrorEstimate e = quadint::EstimateError(SmoothLevels(), kRounding, cells);
    EXPECT_TRUE(e.cells.resolved);
    EXPECT_EQ(e.cells.levelsBacked, plain.levels);
    EXPECT_EQ(*e.error, *plain.error + 1e-20L);
    EXPECT_EQ(*e.extrapolatedError, *plain.extrapolatedError + 1e-20L);
}

// Levels 4 and coarser do not resolve f: the estimate uses levels 0 to 3 alone and adds
// twice what the unresolved cells of level 3 may add.
TEST(BackedByCells, UsesTheLevelsTheCellsBack) {
    const CellEvidence cells = Evidence({0, 0, 0, 1e-16L, 1, 1, 1, 1}, 1);
    const ErrorEstimate e = quadint::EstimateError(SmoothLevels(), kRounding, cells);
    Levels four = SmoothLevels();
    four.count = 4;
    const ErrorEstimate fromFour = quadint::EstimateError(four, kRounding);
    EXPECT_EQ(e.cells.levelsBacked, 4);
    EXPECT_EQ(e.levels, 4);
    EXPECT_EQ(e.regime, fromFour.regime);
    EXPECT_EQ(*e.extrapolatedError, *fromFour.extrapolatedError + 2e-16L);
    ExpectBounds(e);
}

// Not even the two finest levels are backed: no smooth regime, no extrapolation, the
// estimate is the cells' bound (plus rounding), and the verdict says where.
TEST(BackedByCells, UnresolvedGivesTheBound) {
    const CellEvidence cells = Evidence({0.5L, 1, 1, 1, 1, 1, 1, 1}, 0.25L);
    const ErrorEstimate e = quadint::EstimateError(SmoothLevels(), kRounding, cells);
    EXPECT_FALSE(e.cells.resolved);
    EXPECT_EQ(e.regime, Regime::NotSmooth);
    EXPECT_FALSE(e.extrapolated);
    EXPECT_NEAR(static_cast<double>(*e.error), 0.25, 1e-15);
    ASSERT_TRUE(e.cells.unresolvedWhere && e.cells.unresolvedWhere->x);
    EXPECT_EQ(*e.cells.unresolvedWhere->x, 0.5L);
}

// A kink whose bound is a sizeable share of the estimate: no smooth regime, and its
// bound joins the estimate; a negligible one changes nothing but the words.
TEST(BackedByCells, AKinkThatMattersEndsTheSmoothRegime) {
    CellEvidence cells = Evidence(std::vector<long double>(8, 0), 1);
    cells.notSmoothKind = CellIssue::Kink;
    cells.notSmooth = 1e-6L;
    const ErrorEstimate rough = quadint::EstimateError(SmoothLevels(), kRounding, cells);
    EXPECT_EQ(rough.regime, Regime::NotSmooth);
    EXPECT_FALSE(rough.extrapolated);
    EXPECT_EQ(rough.cells.notSmooth, CellIssue::Kink);
    EXPECT_GE(*rough.error, 1e-6L);
    cells.notSmooth = 1e-30L;
    const ErrorEstimate smooth = quadint::EstimateError(SmoothLevels(), kRounding, cells);
    EXPECT_EQ(smooth.regime, Regime::Smooth);
}

// The Clenshaw-Curtis rule judges its coarse levels by its own tails: the cells must back
// its finest grid only.
TEST(BackedByCells, ClenshawCurtisNeedsItsFinestGridResolved) {
    const quadint::ChebyshevTail resolved = quadint::ChebyshevTailOf(
        AtClenshawCurtisPoints([](long double x) { return std::exp(x); }, 64));
    const quadint::ChebyshevTail tails[] = {resolved, resolved};
    const Levels levels = GeometricLevels(1.6L);
    const ErrorEstimate coarse = quadint::EstimateClenshawCurtisError(levels, kRounding, tails,
                                                                      Evidence({0, 1, 1, 1, 1}, 1));
    EXPECT_TRUE(coarse.cells.resolved);
    EXPECT_EQ(coarse.regime, Regime::Smooth);
    const ErrorEstimate finest = quadint::EstimateClenshawCurtisError(
        levels, kRounding, tails, Evidence({1, 1, 1, 1, 1}, 0.125L));
    EXPECT_FALSE(finest.cells.resolved);
    EXPECT_NE(finest.regime, Regime::Smooth);
}

}  // namespace
