// A subset of the accuracy test set of bench/accuracy (draw 0 of each family on each
// region) with its references (mpmath, 30 digits, independent of quadint): on the
// grids the console computes, the estimates bound the true error of the values they go
// with, and tolerance runs on the smooth families never claim a tolerance they missed.
// Then the kinks and steps where earlier estimates claimed too much, kept as they were
// found. bench/accuracy/run.py measures the whole set.
#include <cmath>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "integration/Estimate.h"
#include "integration/fast/Integrate.h"
#include "integration/refine/Refine.h"

namespace {

// One integral with a known answer. The name is the key that Case looks up and the source of the
// test name, so it has to be unique across both tables.
struct AccuracyCase {
    const char* name;
    // False for the families with a kink (ABS) or a step. Those are held to the error bounds only,
    // not to the smooth regime or to reaching a tolerance.
    bool smooth;
    // Four x, y pairs in order around the region: 0,0, 1,0, 1,1, 0,1 is the unit square.
    quadint::Corners corners;
    // A step at a is written (1+(a-X)/ABS(a-X))/2. With a = 0.386, X = 0.2 gives (1+1)/2 = 1 and X
    // = 0.5 gives (1-1)/2 = 0. X equal to a would be 0/0, so a node must not fall on it.
    const char* formula;
    const char* reference;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const AccuracyCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const AccuracyCase kCases[] = {
    {"oscillatory/square/0", true,
     {0.0L, 0.0L, 1.0L, 0.0L, 1.0L, 1.0L, 0.0L, 1.0L},
     "COS(2*PI*0.413833182+3.2957*X+3.7263*Y)",
     "0.30637833882342175073904031988838"},
    {"oscillatory/rectangle/0", true,
     {0.0L, 0.0L, 2.0L, 0.0L, 2.0L, 0.5L, 0.0L, 0.5L},
     "COS(2*PI*1.307470178+1.7085*X+4.9007*Y)",
     "0.067932977059393922867442691542586"},
    {"oscillatory/trapezoid/0", true,
     {0.0L, 0.0L, 1.2L, 0.0L, 0.9L, 0.8L, 0.2L, 0.8L},
     "COS(2*PI*0.731571717+2.0315*X+2.7199*Y)",
     "0.46745440684161352306735451407124"},
    {"oscillatory/quadrilateral/0", true,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "COS(2*PI*0.628207384+1.6407*X+3.7291*Y)",
     "0.39823152427303466093964245352971"},
    {"product_peak/square/0", true,
     {0.0L, 0.0L, 1.0L, 0.0L, 1.0L, 1.0L, 0.0L, 1.0L},
     "1/((0.2091+(X-0.542533685)*(X-0.542533685))*(0.2130+(Y-0.433170846)*(Y-0.433170846)))",
     "12.87857151052018601601722711007"},
    {"product_peak/rectangle/0", true,
     {0.0L, 0.0L, 2.0L, 0.0L, 2.0L, 0.5L, 0.0L, 0.5L},
     "1/((0.1869+(X-1.029297980)*(X-1.029297980))*(0.0454+(Y-0.298402742)*(Y-0.298402742)))",
     "43.120301308405388172435643343156"},
    {"product_peak/trapezoid/0", true,
     {0.0L, 0.0L, 1.2L, 0.0L, 0.9L, 0.8L, 0.2L, 0.8L},
     "1/((0.0765+(X-0.709151413)*(X-0.709151413))*(0.0647+(Y-0.431355905)*(Y-0.431355905)))",
     "57.171382079017399580579682372956"},
    {"product_peak/quadrilateral/0", true,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "1/((0.1623+(X-0.582569668)*(X-0.582569668))*(0.0759+(Y-0.536321822)*(Y-0.536321822)))",
     "29.605634007206339281773444848004"},
    {"corner_peak/square/0", true,
     {0.0L, 0.0L, 1.0L, 0.0L, 1.0L, 1.0L, 0.0L, 1.0L},
     "1/((1+0.5796*X+2.3102*Y)*(1+0.5796*X+2.3102*Y)*(1+0.5796*X+2.3102*Y))",
     "0.12020775024033762410921151696932"},
    {"corner_peak/rectangle/0", true,
     {0.0L, 0.0L, 2.0L, 0.0L, 2.0L, 0.5L, 0.0L, 0.5L},
     "1/((1+1.2416*X+2.4291*Y)*(1+1.2416*X+2.4291*Y)*(1+1.2416*X+2.4291*Y))",
     "0.078617565469243100789935723526237"},
    {"corner_peak/trapezoid/0", true,
     {0.0L, 0.0L, 1.2L, 0.0L, 0.9L, 0.8L, 0.2L, 0.8L},
     "1/((1+0.8873*X+0.7269*Y)*(1+0.8873*X+0.7269*Y)*(1+0.8873*X+0.7269*Y))",
     "0.16455499672313123066170400021955"},
    {"corner_peak/quadrilateral/0", true,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "1/((1+2.1413*X+1.7501*Y)*(1+2.1413*X+1.7501*Y)*(1+2.1413*X+1.7501*Y))",
     "0.041186342089021799593405299300885"},
    {"gaussian/square/0", true,
     {0.0L, 0.0L, 1.0L, 0.0L, 1.0L, 1.0L, 0.0L, 1.0L},
     "EXP(-(2.5731*(X-0.218765626)*(X-0.218765626)+9.5212*(Y-0.657387382)*(Y-0.657387382)))",
     "0.38505089942731872884501135102479"},
    {"gaussian/rectangle/0", true,
     {0.0L, 0.0L, 2.0L, 0.0L, 2.0L, 0.5L, 0.0L, 0.5L},
     "EXP(-(3.6314*(X-0.451944168)*(X-0.451944168)+6.0390*(Y-0.182198801)*(Y-0.182198801)))",
     "0.35877528965959049168459856792073"},
    {"gaussian/trapezoid/0", true,
     {0.0L, 0.0L, 1.2L, 0.0L, 0.9L, 0.8L, 0.2L, 0.8L},
     "EXP(-(4.8580*(X-0.323821073)*(X-0.323821073)+2.9156*(Y-0.532738571)*(Y-0.532738571)))",
     "0.39085214142683825313625310088811"},
    {"gaussian/quadrilateral/0", true,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "EXP(-(6.9533*(X-0.295971761)*(X-0.295971761)+5.7699*(Y-0.592716540)*(Y-0.592716540)))",
     "0.29841961254266540066554355065884"},
    {"continuous/square/0", false,
     {0.0L, 0.0L, 1.0L, 0.0L, 1.0L, 1.0L, 0.0L, 1.0L},
     "EXP(-(4.3092*ABS(X-0.739943409)+3.8127*ABS(Y-0.777345866)))",
     "0.15109909267531993967628528301521"},
    {"continuous/rectangle/0", false,
     {0.0L, 0.0L, 2.0L, 0.0L, 2.0L, 0.5L, 0.0L, 0.5L},
     "EXP(-(4.4136*ABS(X-0.667567193)+4.4484*ABS(Y-0.101811549)))",
     "0.11827519571694557458500003415491"},
    {"continuous/trapezoid/0", false,
     {0.0L, 0.0L, 1.2L, 0.0L, 0.9L, 0.8L, 0.2L, 0.8L},
     "EXP(-(3.4719*ABS(X-0.895882625)+1.3426*ABS(Y-0.215817743)))",
     "0.23215763532435360609059579846308"},
    {"continuous/quadrilateral/0", false,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "EXP(-(4.7627*ABS(X-0.401656750)+2.2014*ABS(Y-0.741419984)))",
     "0.15808338614276443285885527722903"},
    {"discontinuous/square/0", false,
     {0.0L, 0.0L, 1.0L, 0.0L, 1.0L, 1.0L, 0.0L, 1.0L},
     "(1+(0.386054672-X)/ABS(0.386054672-X))/2*(1+(0.444461060-Y)/ABS(0.444461060-Y))/2*EXP(1.5859*X+0.6910*Y)",
     "0.27706899650893492566954417616055"},
    {"discontinuous/rectangle/0", false,
     {0.0L, 0.0L, 2.0L, 0.0L, 2.0L, 0.5L, 0.0L, 0.5L},
     "(1+(1.098177572-X)/ABS(1.098177572-X))/2*(1+(0.372812814-Y)/ABS(0.372812814-Y))/2*EXP(1.1727*X+1.0948*Y)",
     "1.0305298408023394985737175492479"},
    {"discontinuous/trapezoid/0", false,
     {0.0L, 0.0L, 1.2L, 0.0L, 0.9L, 0.8L, 0.2L, 0.8L},
     "(1+(0.943016522-X)/ABS(0.943016522-X))/2*(1+(0.384911053-Y)/ABS(0.384911053-Y))/2*EXP(1.8292*X+0.8116*Y)",
     "1.1149428630667480042800966820479"},
    {"discontinuous/quadrilateral/0", false,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "(1+(0.396165434-X)/ABS(0.396165434-X))/2*(1+(0.717488189-Y)/ABS(0.717488189-Y))/2*EXP(0.9159*X+1.0728*Y)",
     "0.43600169683394636178054164748411"},
};

// Other draws, where the first estimates claimed too much (see the regressions below).
const AccuracyCase kMoreCases[] = {
    {"continuous/square/2", false,
     {0.0L, 0.0L, 1.0L, 0.0L, 1.0L, 1.0L, 0.0L, 1.0L},
     "EXP(-(4.8876*ABS(X-0.516986832)+2.5533*ABS(Y-0.479684481)))",
     "0.21086211551992178154288696152494"},
    {"continuous/quadrilateral/1", false,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "EXP(-(1.3196*ABS(X-0.476088825)+1.9392*ABS(Y-0.802258888)))",
     "0.30887971416473026563907367843683"},
    {"continuous/quadrilateral/3", false,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "EXP(-(2.4368*ABS(X-0.815203022)+2.8041*ABS(Y-0.596647432)))",
     "0.236864126500115152385888212576"},
    {"continuous/quadrilateral/4", false,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "EXP(-(1.6755*ABS(X-0.461371502)+4.8867*ABS(Y-0.439902824)))",
     "0.22796647161196682831107246714745"},
    {"discontinuous/quadrilateral/2", false,
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     "(1+(0.597856044-X)/ABS(0.597856044-X))/2*(1+(0.450199901-Y)/ABS(0.450199901-Y))/2*EXP(1.1477*X+1.0907*Y)",
     "0.3848165073044961257264234429554"},
};
// clang-format on

long double Reference(const AccuracyCase& c) {
    // The digits stay text until here and are rounded once, straight to long double. Going through
    // double would keep only about 16 of them, which may be coarser than the errors being
    // compared.
    return std::strtold(c.reference, nullptr);
}

// Searches kCases first, then kMoreCases, whose entries are reached only through here. The result
// refers into a static table, so it stays valid for the whole run.
const AccuracyCase& Case(std::string_view name) {
    for (std::span<const AccuracyCase> table :
         {std::span<const AccuracyCase>(kCases), std::span<const AccuracyCase>(kMoreCases)})
        for (const AccuracyCase& c : table)
            if (c.name == name) return c;
    // A misspelled name ends the test with this exception, which GoogleTest reports as a failure,
    // instead of testing some other case.
    throw std::invalid_argument(std::string(name));
}

class AccuracySubset : public testing::TestWithParam<AccuracyCase> {};

// Integrates each case on fixed grids and checks that the distance to the reference is within the
// estimate returned with the value. The plain value and the extrapolated one are each held to
// their own estimate.
TEST_P(AccuracySubset, EstimatesBoundTheTrueError) {
    const AccuracyCase& c = GetParam();
    const Valfxy::OwnedTree tree(c.formula);
    const long double reference = Reference(c);
    // The counts halve evenly a different number of times: 16, 64 and 256 go down to 1, 24 stops
    // at 3 after three halvings, and 100 stops at 25 after two.
    for (std::uint64_t n : {16u, 24u, 64u, 100u, 256u}) {
        const quadint::RegionIntegral integral = quadint::IntegrateRegion(
            tree.root(), n, n, c.corners, [](auto) {}, [] {}, 1);
        // A count of n intervals has n + 1 nodes per direction, both ends included, so n = 16
        // means 17 * 17 = 289 evaluations.
        const quadint::ErrorEstimate e =
            quadint::EstimateError(integral.levels, {(n + 1) * (n + 1)});
        // The error is optional and is dereferenced below, so a missing one must leave the test
        // here. The remaining counts of this case are then not run.
        ASSERT_TRUE(e.error) << n;
        EXPECT_LE(std::fabs(e.value - reference), *e.error) << "counts " << n;
        // An extrapolated value is not demanded on every grid, but one that is given has to come
        // with an error that holds.
        if (e.extrapolated) {
            EXPECT_LE(std::fabs(*e.extrapolated - reference), *e.extrapolatedError)
                << "counts " << n;
        }
        // The grids of 16 and 24 are exempt: there a smooth function need not be recognised as
        // smooth yet.
        if (c.smooth && n >= 64) {
            EXPECT_EQ(e.regime, quadint::Regime::Smooth) << "counts " << n;
        }
    }
}

// The tolerance goals are for the smooth families.
class SmoothAccuracySubset : public AccuracySubset {};

// Four runs per case, two rules by two tolerances, each of which must converge. The true error is
// then checked twice, against the target asked for and against the error the run itself reports,
// which may be the smaller of the two.
TEST_P(SmoothAccuracySubset, ToleranceRunsClaimOnlyWhatTheyReach) {
    const AccuracyCase& c = GetParam();
    const Valfxy::OwnedTree tree(c.formula);
    const long double reference = Reference(c);
    for (quadint::Rule rule : {quadint::Rule::Trapezoid, quadint::Rule::ClenshawCurtis}) {
        for (long double tolerance : {1e-10L, 1e-13L}) {
            quadint::RefineRequest request;
            request.rule = rule;
            // Relative to the size of the integral: 1e-10 on a value near 12.88 allows an error of
            // about 1.3e-9. The target below is that absolute figure, so it compares directly with
            // the difference from the reference.
            request.relativeTolerance = tolerance;
            const quadint::RefineResult r =
                quadint::Refine(tree.root(), c.corners, request, [](std::uint64_t) {});
            EXPECT_TRUE(r.converged()) << static_cast<double>(tolerance);
            EXPECT_LE(std::fabs(r.value - reference), r.target) << static_cast<double>(tolerance);
            EXPECT_LE(std::fabs(r.value - reference), *r.valueError)
                << static_cast<double>(tolerance);
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so
// "gaussian/square/0" becomes "gaussian_square_0". Two names that differ only in such characters
// would collide.
std::string CaseName(const testing::TestParamInfo<AccuracyCase>& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '/') ch = '_';
    return name;
}

// Picks the 16 smooth entries out of the 24 in kCases. A smooth case added to that table joins the
// tolerance runs without further change.
std::vector<AccuracyCase> SmoothCases() {
    std::vector<AccuracyCase> smooth;
    for (const AccuracyCase& c : kCases)
        if (c.smooth) smooth.push_back(c);
    return smooth;
}

INSTANTIATE_TEST_SUITE_P(Accuracy, AccuracySubset, testing::ValuesIn(kCases), CaseName);
// The same prefix and case names as above do not clash, because the fixture name is part of the
// full test name.
INSTANTIATE_TEST_SUITE_P(Accuracy, SmoothAccuracySubset, testing::ValuesIn(SmoothCases()),
                         CaseName);

}  // namespace

namespace {

// Near a kink the finest Romberg ratio fell near 16 by chance and the extrapolated
// estimate was 2.3 and 1.2 times too small on these grids.
struct FixedGridMiss {
    // Has to match an AccuracyCase name exactly, since Case supplies the region, formula and
    // reference.
    const char* name;
    // Used in both directions: 96 means a grid of 97 * 97 nodes.
    std::uint64_t counts;
};

void PrintTo(const FixedGridMiss& c, std::ostream* os) {
    *os << c.name;
}

class ExtrapolatedNearAKink : public testing::TestWithParam<FixedGridMiss> {};

// Repeats the fixed-grid check on just the grids that once failed, with one difference: here the
// extrapolated value has to be present.
TEST_P(ExtrapolatedNearAKink, EstimateBoundsTheTrueError) {
    const AccuracyCase& c = Case(GetParam().name);
    const std::uint64_t n = GetParam().counts;
    const Valfxy::OwnedTree tree(c.formula);
    const long double reference = Reference(c);
    const quadint::RegionIntegral integral = quadint::IntegrateRegion(
        tree.root(), n, n, c.corners, [](auto) {}, [] {}, 1);
    const quadint::ErrorEstimate e = quadint::EstimateError(integral.levels, {(n + 1) * (n + 1)});
    ASSERT_TRUE(e.error);
    EXPECT_LE(std::fabs(e.value - reference), *e.error);
    // Without an extrapolated value the last check would have nothing to test. Asserting it makes
    // the test fail when the grid no longer shows the situation it was chosen for, where an if
    // would let it pass unnoticed.
    ASSERT_TRUE(e.extrapolated) << "the levels still look smooth here";
    EXPECT_LE(std::fabs(*e.extrapolated - reference), *e.extrapolatedError);
}

INSTANTIATE_TEST_SUITE_P(Accuracy, ExtrapolatedNearAKink,
                         testing::Values(FixedGridMiss{"continuous/quadrilateral/1", 512},
                                         FixedGridMiss{"continuous/quadrilateral/3", 96}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '/') ch = '_';
                             // The count is part of the name so that one case can be listed on
                             // several grids and still have distinct test names.
                             return name + "_" + std::to_string(info.param.counts);
                         });

// Tolerance runs on kinks and steps that used to claim a tolerance they missed, with a
// budget that covers the grid of the false claim.
struct FormerFalseClaim {
    const char* name;
    quadint::Rule rule;
    long double tolerance;
    // 70'000 admits a 256 by 256 grid, 257 * 257 = 66049 nodes, but not 512 by 512 with 263169.
    // 300'000 admits that one and stops short of 1024 by 1024.
    std::uint64_t maxNodes;
};

void PrintTo(const FormerFalseClaim& c, std::ostream* os) {
    *os << c.name;
}

class KinksAndSteps : public testing::TestWithParam<FormerFalseClaim> {};

// Reaching the tolerance is not required here. A run may stop unconverged, but whatever it reports
// has to be true: the target if it claims convergence, and its own error estimate in either case.
TEST_P(KinksAndSteps, ToleranceRunsClaimNothingFalse) {
    const FormerFalseClaim& f = GetParam();
    const AccuracyCase& c = Case(f.name);
    const Valfxy::OwnedTree tree(c.formula);
    const long double reference = Reference(c);
    quadint::RefineRequest request;
    request.rule = f.rule;
    request.relativeTolerance = f.tolerance;
    request.maxNodes = f.maxNodes;
    const quadint::RefineResult r =
        quadint::Refine(tree.root(), c.corners, request, [](std::uint64_t) {});
    // Both the check and its message below rely on an estimate being there, even when the run
    // stopped at its budget.
    ASSERT_TRUE(r.valueError);
    const long double error = std::fabs(r.value - reference);
    // Only a claim is tested against the target. Demanding convergence would fail runs that
    // rightly give up on a kink.
    if (r.converged()) {
        EXPECT_LE(error, r.target) << "claimed on " << r.XCount;
    }
    EXPECT_LE(error, *r.valueError) << r.XCount << ", " << r.estimate.reason;
    // Calling a kink or step smooth would be wrong even if the error bound happened to hold, so
    // the regime is checked on its own. The trapezoid entry is not held to this.
    if (f.rule == quadint::Rule::ClenshawCurtis) {
        EXPECT_NE(r.estimate.regime, quadint::Regime::Smooth) << r.XCount;
    }
}

// At namespace scope these constants need no capture, so the naming lambda below can use kCc
// directly.
constexpr auto kCc = quadint::Rule::ClenshawCurtis;
constexpr auto kTrapezoid = quadint::Rule::Trapezoid;

INSTANTIATE_TEST_SUITE_P(
    Accuracy, KinksAndSteps,
    testing::Values(FormerFalseClaim{"continuous/square/2", kCc, 1e-4L, 70'000},
                    FormerFalseClaim{"continuous/trapezoid/0", kCc, 1e-6L, 70'000},
                    FormerFalseClaim{"continuous/quadrilateral/4", kCc, 1e-6L, 70'000},
                    FormerFalseClaim{"continuous/square/0", kCc, 1e-6L, 70'000},
                    FormerFalseClaim{"discontinuous/quadrilateral/0", kCc, 1e-4L, 70'000},
                    FormerFalseClaim{"discontinuous/quadrilateral/2", kCc, 1e-4L, 70'000},
                    FormerFalseClaim{"continuous/quadrilateral/1", kTrapezoid, 1e-8L, 300'000}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '/') ch = '_';
        // The suffix tells the rules apart, so one case can be listed under both. Whatever is not
        // Clenshaw-Curtis is named trapezoid, so a third rule would need its own suffix.
        return name + (info.param.rule == kCc ? "_cc" : "_trapezoid");
    });

}  // namespace
