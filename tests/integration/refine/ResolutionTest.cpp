// Tolerance runs on integrands whose grids alias or miss a peak, where the levels used to
// agree on a wrong value and the runs claimed it: now a run claims only what the cells
// back, with either rule, and its estimate bounds the true error whether it claims or
// not. References: exact, or mpmath to 35 digits.
#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "integration/EstimateText.h"
#include "integration/refine/Refine.h"

namespace {

using quadint::Corners;
using quadint::RefineRequest;
using quadint::RefineResult;
using quadint::RefineStop;
using quadint::Rule;

constexpr Corners kUnit{0, 0, 1, 0, 1, 1, 0, 1};
constexpr Corners kTwo{0, 0, 2, 0, 2, 2, 0, 2};

struct Trap {
    const char* name;
    const char* formula;
    Corners corners;
    long double tolerance;
    long double reference;
};

void PrintTo(const Trap& t, std::ostream* os) {
    *os << t.name;
}

// cos(32 pi x) is 1 on every node of every grid up to 16 x 16 and its nested ones; the
// peak of width 0.005 sits on a node of every level, which sees a spike of h^2 weight
// converging as h^2; sin(100 x) over [0, 2] aliases on the coarse levels.
const Trap kTraps[] = {
    {"aliased_wave", "1+COS(32*PI*X)", kUnit, 1e-12L, 1},
    {"peak_on_a_node", "1+100*EXP(-20000*((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5)))", kUnit, 1e-12L,
     1.0157079632679489661923132169163975L},
    {"fast_sine", "SIN(100*X)", kTwo, 1e-10L, 0.010256246499859881792905041973309516L},
};

class Traps : public testing::TestWithParam<std::tuple<Trap, Rule>> {};

// A budget that covers the grids of the old false claims (16 x 16 to 512 x 512), not
// necessarily the grid that resolves the peak.
TEST_P(Traps, ClaimOnlyWhatTheCellsBack) {
    const auto& [trap, rule] = GetParam();
    const Valfxy::OwnedTree tree(trap.formula);
    RefineRequest request;
    request.rule = rule;
    request.relativeTolerance = trap.tolerance;
    request.maxNodes = 1'100'000;
    const RefineResult r = quadint::Refine(tree.root(), trap.corners, request, [](auto) {});
    const long double error = std::fabs(r.value - trap.reference);
    ASSERT_TRUE(r.valueError);
    EXPECT_LE(error, *r.valueError) << quadint::EstimateLine(r.estimate, '.');
    if (r.converged()) {
        EXPECT_LE(error, r.target) << "claimed on " << r.XCount;
    } else {
        EXPECT_EQ(r.stop, RefineStop::Budget);
    }
}

INSTANTIATE_TEST_SUITE_P(Resolution, Traps,
                         testing::Combine(testing::ValuesIn(kTraps),
                                          testing::Values(Rule::Trapezoid, Rule::ClenshawCurtis)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Rule::Trapezoid ? "_trapezoid"
                                                                                : "_cc");
                         });

// The aliased wave resolved: 64 nodes a unit give the cosine exactly, the claim is true.
TEST(Resolution, TheWaveIsClaimedOnceResolved) {
    const Valfxy::OwnedTree tree("1+COS(32*PI*X)");
    RefineRequest request;
    request.relativeTolerance = 1e-12L;
    const RefineResult r = quadint::Refine(tree.root(), kUnit, request, [](auto) {});
    EXPECT_TRUE(r.converged());
    EXPECT_GE(r.XCount, 64u);
    EXPECT_NEAR(static_cast<double>(r.value), 1.0, 1e-15);
}

// A pole between the nodes of two grids in a row ends the run: the integral may not exist.
TEST(Resolution, APoleBetweenTheNodesEndsTheRun) {
    const Valfxy::OwnedTree tree("1/(X-0.3)");
    RefineRequest request;
    request.relativeTolerance = 1e-10L;
    const RefineResult r = quadint::Refine(tree.root(), kUnit, request, [](auto) {});
    EXPECT_EQ(r.stop, RefineStop::MayNotExist);
    EXPECT_EQ(r.grids, 2u);
    EXPECT_EQ(quadint::WarningText(r.estimate.cells, '.'),
              "f is unbounded near x = 0.3: the integral may not exist");
}

}  // namespace
