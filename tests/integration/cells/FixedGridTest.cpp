// The fixed grid's estimate backed by the cell analysis, through IntegrateRegion as the
// window and the console run it: "not resolved" where the grid aliases or misses a peak,
// with an estimate that still bounds the error; the value's bits untouched; kinks and
// steps placed; where the integral may not exist; what rounding the input changes.
// References: exact, or mpmath to 35 digits.
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "integration/EstimateText.h"
#include "integration/RegionIntegration.h"
#include "integration/fast/Integrate.h"

namespace {

using quadint::Corners;
using quadint::ErrorEstimate;
using quadint::RegionIntegral;

constexpr Corners kUnit{0, 0, 1, 0, 1, 1, 0, 1};
constexpr Corners kTwo{0, 0, 2, 0, 2, 2, 0, 2};
constexpr Corners kSquare{1, 1, 1, -1, -1, -1, -1, 1};
// Reflex corner at P3 = (0.4, 0.5): two triangles.
constexpr Corners kDart{0, 0, 2, 0, 0.4L, 0.5L, 0, 2};

RegionIntegral Integrate(const char* formula, const Corners& p, std::uint64_t counts) {
    const Valfxy::OwnedTree tree(formula);
    return quadint::IntegrateRegion(
        tree.root(), counts, counts, p, [](auto) {}, [] {}, 1);
}

struct Case {
    const char* name;
    const char* formula;
    Corners corners;
    std::uint64_t counts;
    long double reference;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Unresolved : public testing::TestWithParam<Case> {};

// The levels agree (or converge as h^2) on a wrong value: no smooth regime, no
// extrapolation, and the estimate, at least the cells' bound, covers the error.
TEST_P(Unresolved, SaysSoAndBoundsTheError) {
    const Case& c = GetParam();
    const RegionIntegral integral = Integrate(c.formula, c.corners, c.counts);
    const ErrorEstimate e = quadint::EstimateRegionError(integral);
    ASSERT_TRUE(e.error);
    EXPECT_FALSE(e.cells.resolved);
    EXPECT_NE(e.regime, quadint::Regime::Smooth);
    EXPECT_FALSE(e.extrapolated);
    EXPECT_LE(std::fabs(e.value - c.reference), *e.error);
    EXPECT_NE(quadint::EstimateLine(e, '.').find("(not resolved: f changes faster than the grid "
                                                 "follows "),
              std::string::npos)
        << quadint::EstimateLine(e, '.');
    // The value is the plain algorithm's to the bit: the cells only judge it.
    const Valfxy::OwnedTree tree(c.formula);
    const long double plain = quadint::IntegrateReference(
        tree.root(), c.counts, c.counts, c.corners, [](auto) {}, [] {});
    EXPECT_EQ(std::memcmp(&plain, &integral.value, 10), 0);
}

INSTANTIATE_TEST_SUITE_P(Cells, Unresolved,
                         testing::Values(Case{"aliased_wave", "1+COS(32*PI*X)", kUnit, 16, 1},
                                         Case{"peak_on_a_node",
                                              "1+100*EXP(-20000*((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5)))",
                                              kUnit, 64, 1.0157079632679489661923132169163975L},
                                         Case{"fast_sine", "SIN(100*X)", kTwo, 64,
                                              0.010256246499859881792905041973309516L}),
                         [](const auto& info) { return std::string(info.param.name); });

// A smooth f the grid resolves keeps the smooth regime and its extrapolation.
TEST(FixedGrid, ResolvedStaysSmooth) {
    const RegionIntegral integral = Integrate("EXP(X)*COS(Y)", kSquare, 64);
    const ErrorEstimate e = quadint::EstimateRegionError(integral);
    EXPECT_TRUE(e.cells.checked);
    EXPECT_TRUE(e.cells.resolved);
    EXPECT_GE(e.cells.levelsBacked, 5);
    EXPECT_EQ(e.regime, quadint::Regime::Smooth);
    ASSERT_TRUE(e.extrapolated);
    EXPECT_LE(std::fabs(*e.extrapolated - 3.9555908230514603855285181635707448L),
              *e.extrapolatedError);
    EXPECT_EQ(e.cells.warning, quadint::CellIssue::None);
}

struct Rough {
    const char* formula;
    const char* words;  // in the estimate line
};

class NotSmooth : public testing::TestWithParam<Rough> {};

// Kinks and steps between the nodes are named, with their place to the digits it is
// known to.
TEST_P(NotSmooth, NamesWhereAndWhat) {
    const RegionIntegral integral = Integrate(GetParam().formula, kSquare, 16);
    const std::string line = quadint::EstimateLine(quadint::EstimateRegionError(integral), '.');
    EXPECT_NE(line.find(GetParam().words), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Cells, NotSmooth,
                         testing::Values(Rough{"ABS(X-0.3)", "(not smooth: a kink near x = 0.3; "},
                                         Rough{"EXP(-ABS(Y+0.25))", "a kink near y = -0.25; "},
                                         Rough{"(1+(0.3-X)/ABS(0.3-X))/2",
                                               "(not smooth: a step near x = 0.3; "},
                                         Rough{"SQRT(X+1)", "an unbounded slope near x = -1; "}));

// Two steps whose levels all err by about -0.0017 on these grids: no difference of
// levels shows that, the old estimate (0.0014, 0.0013) missed it; the step's cells bound
// it. Reference: mpmath, 30 digits (bench/accuracy, discontinuous/square/1).
TEST(FixedGrid, AStepErrorTheLevelsShareIsCovered) {
    const char* formula =
        "(1+(0.339493668-X)/ABS(0.339493668-X))/2*(1+(0.422509261-Y)/ABS(0.422509261-Y))/"
        "2*EXP(0.8817*X+1.4632*Y)";
    for (std::uint64_t n : {100u, 200u}) {
        const ErrorEstimate e = quadint::EstimateRegionError(Integrate(formula, kUnit, n));
        EXPECT_LE(std::fabs(e.value - 0.23143282434171780394223504684089L), *e.error) << n;
        EXPECT_EQ(e.cells.notSmooth, quadint::CellIssue::Step);
    }
}

struct Warning {
    const char* formula;
    Corners corners;
    const char* text;  // how WarningText starts
};

void PrintTo(const Warning& w, std::ostream* os) {
    *os << w.formula;
}

class MayNotExist : public testing::TestWithParam<Warning> {};

// Between the nodes of a 10 x 10 grid f is unbounded, undefined or past the extended
// range: the calculation succeeds, and the estimate line and the verdict say where.
TEST_P(MayNotExist, IsSaidWithThePlace) {
    const Warning& w = GetParam();
    const ErrorEstimate e = quadint::EstimateRegionError(Integrate(w.formula, w.corners, 10));
    const std::string text = quadint::WarningText(e.cells, '.');
    EXPECT_TRUE(text.starts_with(w.text)) << text;
    EXPECT_TRUE(text.ends_with(": the integral may not exist")) << text;
    EXPECT_NE(quadint::EstimateLine(e, '.').find("; " + text), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, MayNotExist,
    testing::Values(Warning{"1/(X-0.3)", kSquare, "f is unbounded near x = 0.3:"},
                    // A point of the pole's line, in a triangle the line crosses aslant.
                    Warning{"1/(X-0.3)", kDart, "f is unbounded near x = 0.3, y = "},
                    Warning{"LN(ABS(Y-0.5))", kSquare, "f is unbounded near y = 0.5:"},
                    // A place at the edge of the part, which is 2e-6 and 0.008 wide.
                    Warning{"SQRT(ABS(X-0.3)-0.000001)", kSquare, "f is undefined near x = 0.3"},
                    Warning{"EXP(11400*(1-ABS(X-0.3)))", kSquare,
                            "f passes the 80-bit range near x = 0.3"}));

TEST(FixedGrid, OrdinaryFormulasRaiseNoWarning) {
    for (const char* formula : {"X*X", "SIN(X)*COS(Y)+EXP(-(X*X+Y*Y))", "1/(2+X)"}) {
        const ErrorEstimate e = quadint::EstimateRegionError(Integrate(formula, kSquare, 10));
        EXPECT_EQ(e.cells.warning, quadint::CellIssue::None) << formula;
        EXPECT_TRUE(e.cells.resolved) << formula;
    }
}

// A square 1e-5 wide at (0.5, 0.5): its typed corners rounded to 80 bits make its area
// wrong by up to some 5e-15 of itself, which no level can see (x y is bilinear: the rule
// is exact on the rounded square). The estimate covers it; the exact integral over the
// typed square is ((0.50001^2 - 0.25) / 2)^2.
TEST(FixedGrid, EstimateCoversTheRoundingOfTheCorners) {
    const Corners tiny{0.5L, 0.5L, 0.50001L, 0.5L, 0.50001L, 0.50001L, 0.5L, 0.50001L};
    const ErrorEstimate e = quadint::EstimateRegionError(Integrate("X*Y", tiny, 16));
    const long double exact = 2.50005000025e-11L;
    const long double best = quadint::BestValue(e);
    EXPECT_NE(best, exact);
    EXPECT_LE(std::fabs(best - exact), *quadint::BestError(e));
    EXPECT_GE(e.cells.inputRounding, 1e-15L * exact);
    EXPECT_LE(e.cells.inputRounding, 1e-13L * exact);  // no more than the corners can do
}

// A decimal constant rounds by half an ulp: the estimate holds that too.
TEST(FixedGrid, EstimateCoversTheRoundingOfTheConstants) {
    const ErrorEstimate exact = quadint::EstimateRegionError(Integrate("0.5*X*X", kSquare, 16));
    const ErrorEstimate rounded = quadint::EstimateRegionError(Integrate("0.1*X*X", kSquare, 16));
    EXPECT_EQ(exact.cells.inputRounding, 0);
    // 0.1 x^2 over [-1, 1]^2 is 4/30; half an ulp of 0.1 changes it by about 4e-21.
    EXPECT_GE(rounded.cells.inputRounding, 0x1p-65L * 4 / 30);
    EXPECT_LE(rounded.cells.inputRounding, 1e-18L);
}

// Terms 10^6 times the value cancel down to it (the rule is exact on a linear f): what
// their rounding leaves, 6E-15 at 48 x 48, is measured against the cells' bound on the
// integral of |f J|, not against the value (which bounded only 4.7E-15, and the grid
// said smooth). Both estimates cover it; at 47 x 47 and 49 x 49 too, without levels.
TEST(FixedGrid, RoundingOfCancellingTermsIsCovered) {
    for (std::uint64_t n : {47u, 48u, 49u, 96u}) {
        const ErrorEstimate e =
            quadint::EstimateRegionError(Integrate("1+1000000*(X-0.5)", kUnit, n));
        if (!e.error) continue;
        EXPECT_LE(std::fabs(e.value - 1), *e.error) << n;
        if (e.extrapolated) {
            EXPECT_LE(std::fabs(*e.extrapolated - 1), *e.extrapolatedError) << n;
        }
    }
}

}  // namespace
