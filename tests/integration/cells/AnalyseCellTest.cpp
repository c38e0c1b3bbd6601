// The cell analysis: its enclosures against mpmath's samples of the integrand and its
// derivatives (CellReferences.h, made by CellReferences.py), its flags on the cells where
// the formula kinks, steps, poles or leaves its domain, and on random formulas against
// the evaluator at points of the cell.
#include <cfenv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "integration/NodeTerm.h"
#include "integration/cells/AnalyseCell.h"
#include "platform/Exceptions.h"
#include "tests/integration/cells/CellReferences.h"
#include "tests/integration/fast/RandomFormula.h"

void PrintTo(const CellReference& r, std::ostream* os) {
    *os << r.name << ": " << r.formula;
}

namespace {

using quadint::Corners;
using namespace quadint::cells;

Corners CornersOf(const long double (&c)[8]) {
    return {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
}

CellBounds Analyse(const char* formula, const Corners& p, long double u0, long double u1,
                   long double v0, long double v1) {
    const Valfxy::OwnedTree tree(formula);
    return AnalyseCell(CellProgram::Compile(tree.root()), p, u0, u1, v0, v1);
}

// The references integrate the typed decimals; the program their 80-bit roundings:
// they differ by some 1e-19 of the values.
long double Slack(const long double (&r)[2]) {
    return 1e-16L * (1 + std::fabs(r[0]) + std::fabs(r[1]));
}

void ExpectEncloses(const Interval& e, const long double (&r)[2], const char* what) {
    EXPECT_LE(e.lo, r[0] + Slack(r)) << what;
    EXPECT_GE(e.hi, r[1] - Slack(r)) << what;
}

long double Largest(const long double (&r)[2]) {
    return std::max(std::fabs(r[0]), std::fabs(r[1]));
}

class AgainstMpmath : public testing::TestWithParam<CellReference> {};

TEST_P(AgainstMpmath, EnclosesTheValuesAndDerivatives) {
    const CellReference& r = GetParam();
    const CellBounds b = Analyse(r.formula, CornersOf(r.corners), r.u0, r.u1, r.v0, r.v1);
    EXPECT_EQ(b.flags, 0u);
    ExpectEncloses(b.g, r.g, "g");
    ExpectEncloses(b.gu, r.gu, "g_u");
    ExpectEncloses(b.gv, r.gv, "g_v");
    ExpectEncloses(b.guu, r.guu, "g_uu");
    ExpectEncloses(b.gvv, r.gvv, "g_vv");
    ASSERT_TRUE(b.Muu && b.Mvv);
    EXPECT_GE(*b.Muu, Largest(r.guu) - Slack(r.guu));
    EXPECT_GE(*b.Mvv, Largest(r.gvv) - Slack(r.gvv));
}

class SmallCells : public AgainstMpmath {};

// On a cell an eightieth of the square wide, the mean-value form leaves the range within
// a quarter of the sampled one, and the second derivatives within a factor of two (a
// derivative that vanishes stays at rounding).
TEST_P(SmallCells, AreCloseToTheSamples) {
    const CellReference& r = GetParam();
    const CellBounds b = Analyse(r.formula, CornersOf(r.corners), r.u0, r.u1, r.v0, r.v1);
    const long double rounding = 1e-2000L;
    EXPECT_LE(Width(b.g), 1.25L * (r.g[1] - r.g[0]) + Slack(r.g));
    EXPECT_LE(*b.Muu, 2 * Largest(r.guu) + 1e-3L * Largest(r.gu) + rounding);
    EXPECT_LE(*b.Mvv, 2 * Largest(r.gvv) + 1e-3L * Largest(r.gv) + rounding);
}

std::string ReferenceName(const testing::TestParamInfo<CellReference>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

std::vector<CellReference> Small() {
    std::vector<CellReference> small;
    for (const CellReference& r : kCellReferences)
        if (std::string(r.name).ends_with("/small")) small.push_back(r);
    return small;
}

INSTANTIATE_TEST_SUITE_P(Cells, AgainstMpmath, testing::ValuesIn(kCellReferences), ReferenceName);
INSTANTIATE_TEST_SUITE_P(Cells, SmallCells, testing::ValuesIn(Small()), ReferenceName);

// The unit square: x = (1 + u) / 2, y = (1 + v) / 2; x = 0.3 at u = -0.4.
constexpr Corners kUnit{0, 0, 1, 0, 1, 1, 0, 1};

struct FlagCase {
    const char* formula;
    long double u0, u1, v0, v1;
    unsigned flags;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.formula << " on [" << static_cast<double>(c.u0) << ", " << static_cast<double>(c.u1)
        << "] x [" << static_cast<double>(c.v0) << ", " << static_cast<double>(c.v1) << "]";
}

class Flags : public testing::TestWithParam<FlagCase> {};

TEST_P(Flags, SayWhatTheCellHolds) {
    const FlagCase& c = GetParam();
    const CellBounds b = Analyse(c.formula, kUnit, c.u0, c.u1, c.v0, c.v1);
    EXPECT_EQ(b.flags, c.flags);
    // A kink or a step leaves no second-derivative bound across it, only along it.
    EXPECT_EQ(b.Muu.has_value(), !(c.flags & (kKinkU | kStepU | kSteep | kNotIntegrable)));
    EXPECT_EQ(b.Mvv.has_value(), !(c.flags & (kKinkV | kStepV | kSteep | kNotIntegrable)));
    // The cell's place in the plane.
    EXPECT_NEAR(static_cast<double>(b.where.x0), static_cast<double>((1 + c.u0) / 2), 1e-15);
    EXPECT_NEAR(static_cast<double>(b.where.x1), static_cast<double>((1 + c.u1) / 2), 1e-15);
    EXPECT_NEAR(static_cast<double>(b.where.y0), static_cast<double>((1 + c.v0) / 2), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, Flags,
    testing::Values(
        // A kink where ABS's argument changes sign, along the direction it moves in.
        FlagCase{"ABS(X-0.3)", -0.5L, -0.3L, -1, 1, kKinkU},
        FlagCase{"ABS(X-0.3)", -0.3L, 0, -1, 1, 0},
        FlagCase{"ABS(Y-0.3)", -1, 1, -0.5L, -0.3L, kKinkV},
        FlagCase{"ABS(X-Y)", -0.25L, 0.25L, -0.25L, 0.25L, kKinkU | kKinkV},
        // t / ABS(t) is a step, not a pole.
        FlagCase{"(1+(0.3-X)/ABS(0.3-X))/2", -0.5L, -0.3L, -1, 1, kStepU},
        FlagCase{"(1+(0.3-X)/ABS(0.3-X))/2", -0.3L, 1, -1, 1, 0},
        FlagCase{"ABS(Y-0.3)/(Y-0.3)", -1, 1, -0.5L, -0.3L, kStepV},
        // Poles, and the domains of LN and SQRT.
        FlagCase{"1/(X-0.3)", -0.5L, -0.3L, -1, 1, kUnbounded},
        FlagCase{"1/(X-0.3)", -0.3L, 1, -1, 1, 0},
        FlagCase{"LN(X-0.3)", -0.5L, -0.3L, -1, 1, kUndefined | kUnbounded},
        FlagCase{"LN(X-0.3)", -0.3L, 1, -1, 1, 0},
        FlagCase{"LN(X-0.3)", -1, -0.5L, -1, 1, kUndefined},
        FlagCase{"SQRT(X-0.3)", -0.5L, -0.3L, -1, 1, kUndefined | kSteepU},
        FlagCase{"SQRT(X-0.3)", -1, -0.5L, -1, 1, kUndefined},
        // Touching 0 at the cell's edge (x = 0 there exactly): steep, not undefined.
        FlagCase{"SQRT(X)", -1, -0.5L, -1, 1, kSteepU}, FlagCase{"SQRT(X)", -0.5L, 1, -1, 1, 0},
        // e^10000 fits the extended range, e^20000 does not.
        FlagCase{"EXP(20000*X)", -1, 0, -1, 1, 0},
        FlagCase{"EXP(20000*X)", 0.5L, 1, -1, 1, kOverflow},
        // A constant part that faults faults everywhere.
        FlagCase{"LN(0-1)+X", -1, 1, -1, 1, kUndefined}));

struct SideCase {
    const char* formula;
    long double u0, u1;  // across x; v over the whole square
    unsigned widened, exact;
};

void PrintTo(const SideCase& c, std::ostream* os) {
    *os << c.formula << " on [" << static_cast<double>(c.u0) << ", " << static_cast<double>(c.u1)
        << "]";
}

class OnASide : public testing::TestWithParam<SideCase> {};

// A kink on a cell's side (x = 0.5 at u = 0 of the unit square) is in the cell for the
// fixed grid and, where the mapping is exact there, outside it for the adaptive rule;
// a step or a pole on the side is flagged either way.
TEST_P(OnASide, IsInTheCellOnlyWhenWidened) {
    const SideCase& c = GetParam();
    const Valfxy::OwnedTree tree(c.formula);
    const CellProgram program = CellProgram::Compile(tree.root());
    EXPECT_EQ(AnalyseCell(program, kUnit, c.u0, c.u1, -1, 1, Sides::Widened).flags, c.widened);
    EXPECT_EQ(AnalyseCell(program, kUnit, c.u0, c.u1, -1, 1, Sides::Exact).flags, c.exact);
}

INSTANTIATE_TEST_SUITE_P(Cells, OnASide,
                         testing::Values(SideCase{"ABS(X-0.5)", 0, 0.5L, kKinkU, 0},
                                         SideCase{"ABS(X-0.5)", -0.5L, 0, kKinkU, 0},
                                         SideCase{"EXP(ABS(X-0.5))*Y", 0, 1, kKinkU, 0},
                                         SideCase{"ABS(X-0.5)", -0.25L, 0.25L, kKinkU, kKinkU},
                                         SideCase{"(X-0.5)/ABS(X-0.5)", 0, 0.5L, kStepU, kStepU},
                                         SideCase{"LN(X-0.5)", 0, 0.5L, kUnbounded | kUndefined,
                                                  kUnbounded}));

// Squares of a range holding 0 stay at or above 0, written as X*X or as the same
// subexpression twice; and the sine's extrema inside the range count.
TEST(AnalyseCell, SquaresAndSineRanges) {
    for (const char* formula : {"X*X", "(X-0.5)*(X-0.5)", "SIN(X-0.5)*SIN(X-0.5)"}) {
        const CellBounds b = Analyse(formula, kUnit, -0.25L, 0.25L, -1, 1);
        EXPECT_GE(b.f.lo, 0) << formula;
    }
    // x in [0, 1]: 4x - 1 runs over [-1, 3], across pi / 2.
    const CellBounds b = Analyse("SIN(4*X-1)", kUnit, -1, 1, -1, 1);
    EXPECT_EQ(b.f.hi, 1);
    EXPECT_LE(b.f.lo, std::sin(-1.0L));
    EXPECT_GT(b.f.lo, std::sin(-1.0L) - 1e-17L);
    // x in [0, 0.5]: 2x + 2 runs over [2, 3], no extremum: the ends' values.
    const CellBounds c = Analyse("COS(2*X+2)", kUnit, -1, 0, -1, 1);
    EXPECT_NEAR(static_cast<double>(c.f.lo), std::cos(3.0), 1e-15);
    EXPECT_NEAR(static_cast<double>(c.f.hi), std::cos(2.0), 1e-15);
}

// A formula nested a hundred thousand deep compiles with the compiler's own stacks and
// needs few registers when its operands come first.
TEST(AnalyseCell, FormulasOfAnyDepth) {
    std::string deep;
    for (int k = 0; k < 100000; ++k) deep += "-(";
    deep += "X";
    for (int k = 0; k < 100000; ++k) deep += ")";
    std::string chain;
    for (int k = 0; k < 50000; ++k) chain += "1+X*(";
    chain += "X";
    for (int k = 0; k < 50000; ++k) chain += ")";
    for (const std::string& formula : {deep, chain}) {
        const Valfxy::OwnedTree tree(formula);
        const CellProgram program = CellProgram::Compile(tree.root());
        EXPECT_LE(program.registers(), 8u);
        const CellBounds b = AnalyseCell(program, kUnit, 0.5L, 0.5L + 0x1p-20L, 0.5L, 0.75L);
        EXPECT_EQ(b.flags & kNotIntegrable, 0u);
    }
}

// The processor's sticky flags, which the fast integration tests after its stretches,
// are left as they were, though the analysis overflows.
TEST(AnalyseCell, KeepsTheExceptionFlags) {
    std::feclearexcept(FE_ALL_EXCEPT);
    const CellBounds b = Analyse("EXP(20000*X)/(X-0.9)", kUnit, -1, 1, -1, 1);
    EXPECT_NE(b.flags & kOverflow, 0u);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0);
}

// On random formulas and cells, the range holds f and g where the evaluator computes
// them, and a cell where it raises an error is flagged.
TEST(AnalyseCell, RandomFormulasAgainstTheEvaluator) {
    RandomFormula random(20261216);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coordinate(-1, 1);
    const Corners p{0.1L, -0.2L, 2.3L, 0.1L, 1.9L, 1.7L, -0.3L, 1.2L};
    int checked = 0;
    for (int n = 0; n < 400; ++n) {
        const std::string text = random.Next(4);
        const Valfxy::OwnedTree tree(text);
        const CellProgram program = CellProgram::Compile(tree.root());
        long double u0 = coordinate(rng), u1 = coordinate(rng), v0 = coordinate(rng),
                    v1 = coordinate(rng);
        if (u0 > u1) std::swap(u0, u1);
        if (v0 > v1) std::swap(v0, v1);
        const CellBounds b = AnalyseCell(program, p, u0, u1, v0, v1);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                const long double u = u0 + (u1 - u0) * i / 4, v = v0 + (v1 - v0) * j / 4;
                long double g;
                try {
                    g = quadint::NodeTerm(tree.root(), p, u, v, 0, 0, 1, 1);
                } catch (const platform::EMathError&) {
                    EXPECT_NE(b.flags & kNotIntegrable, 0u) << text;
                    continue;
                }
                const long double slack = 1e-12L * (1 + std::fabs(g));
                EXPECT_LE(b.g.lo, g + slack) << text;
                EXPECT_GE(b.g.hi, g - slack) << text;
                ++checked;
            }
    }
    EXPECT_GT(checked, 5000);
}

}  // namespace
