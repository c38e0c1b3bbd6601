// The singular majorant on single cells of the unit square next to where f is
// unbounded, on a line or at a point: each enclosure holds the cell's exact integral
// (closed forms, 36 digits by mpmath), and is not so loose that the subdivision could
// never narrow it; a pole, and two singular lines that meet, get none.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "proof/Cell.h"
#include "proof/ExactRegion.h"
#include "proof/Precision.h"
#include "proof/Program.h"
#include "proof/Ranges.h"
#include "proof/SingularBound.h"
#include "tests/proof/Rationals.h"

namespace {

using namespace quadint::proof;
using proof_test::Exact;

struct CellCase {
    std::string formula;
    double xi;  // the cell's centre in [-1, 1]^2 and its half-widths 2^-level
    int levelXi;
    double eta;
    int levelEta;
    std::string integral;  // "" where no bound may be given
};

TEST(SingularBound, HoldsEachCellsIntegral) {
    const std::vector<CellCase> cases = {
        // x in [0, 1/8], y in [0, 1]: h ln h - h, 2 sqrt(h), h^2 ln(h) / 2 - h^2 / 4
        {"LN(X)", -0.875, 3, 0, 0, "-0.384930192709979491031462045546816213"},
        {"1/SQRT(X)", -0.875, 3, 0, 0, "0.707106781186547524400844362104849039"},
        {"X*LN(X)", -0.875, 3, 0, 0, "-0.0201518870443737181894663778466760133"},
        // x in [0.25, 0.375] around the line x = 0.3
        {"LN(ABS(X-0.3))", -0.375, 3, 0, 0, "-0.469056651086136545531051963357991412"},
        // [0, 1/4]^2 at the corner: 4/3 ((2a)^3/2 - 2 a^3/2)
        {"1/SQRT(X+Y)", -0.75, 2, -0.75, 2, "0.13807118745769834960056290806989936"},
        // the same corner, where f is unbounded at a point only: a 2 asinh(1)
        {"1/SQRT(X*X+Y*Y)", -0.75, 2, -0.75, 2, "0.440686793509771512616304662489896155"},
        // ... and where the numerator vanishes with the divisor: a (pi/4 + ln(2)/2)
        {"X/(X*X+Y*Y)", -0.75, 2, -0.75, 2, "0.282992938419355241081069226637241001"},
        // x in [0, 1/8]: Si(1/8)
        {"SIN(X)/X", -0.875, 3, 0, 0, "0.124891543904672252469125895766058775"},
        {"1/X", -0.875, 3, 0, 0, ""},
        {"SIN(X)/(X*X)", -0.875, 3, 0, 0, ""},
        {"1/(X*X+Y*Y)", -0.75, 2, -0.75, 2, ""},
        {"1/ABS(X-0.3)", -0.375, 3, 0, 0, ""},
        {"LN(X)*LN(Y)", -0.75, 2, -0.75, 2, ""},
    };
    std::array<ExactPoint, 4> corners;
    const char* unit[4][2] = {{"0", "0"}, {"1", "0"}, {"1", "1"}, {"0", "1"}};
    for (int k = 0; k < 4; ++k) {
        corners[static_cast<std::size_t>(k)].x = Exact(unit[k][0]);
        corners[static_cast<std::size_t>(k)].y = Exact(unit[k][1]);
    }
    const ExactRegion region = DescribeRegion(corners);
    ASSERT_EQ(region.pieces.size(), 1u);
    for (const CellCase& c : cases) {
        const Valfxy::OwnedTree tree(c.formula);
        const FormulaProgram program(tree.root(), c.formula);
        const Precision p(program, region.pieces, 64);
        Cell cell;
        cell.xi = c.xi;
        cell.eta = c.eta;
        cell.levelXi = static_cast<std::int16_t>(c.levelXi);
        cell.levelEta = static_cast<std::int16_t>(c.levelEta);
        RangeOracle ranges(program);
        ranges.Evaluate(region.pieces[0], cell);
        SingularBounder bounder(program);
        SingularBound bound;
        const bool found = bounder.Bound(cell, p, ranges, bound);
        if (c.integral.empty()) {
            EXPECT_FALSE(found) << c.formula;
            continue;
        }
        ASSERT_TRUE(found) << c.formula;
        const Rational exact = Exact(c.integral);
        EXPECT_TRUE(arb_contains_fmpq(bound.value.get(), exact.get())) << c.formula;
        Ball limit;
        arb_set_fmpq(limit.get(), exact.get(), 64);
        arb_abs(limit.get(), limit.get());
        arb_mul_si(limit.get(), limit.get(), 20, 64);
        EXPECT_LT(mag_get_d(arb_radref(bound.value.get())),
                  arf_get_d(arb_midref(limit.get()), ARF_RND_NEAR))
            << c.formula;
    }
}

}  // namespace
