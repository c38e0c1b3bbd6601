// The region rules: the exact turn signs, the classification of every kind of B, and the
// integral over a non-convex B as its two triangles, with the plain algorithm as the rule.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "integration/Region.h"
#include "integration/RegionIntegration.h"
#include "platform/Exceptions.h"

namespace {

using quadint::Corners;
using quadint::Region;
using quadint::RegionKind;

constexpr long double kU = 0x1p-63L;  // the unit in the last place of 1 + ...

TEST(TurnSign, IsExactWhereRoundingWouldFlipOrLoseIt) {
    struct Case {
        long double ax, ay, bx, by, cx, cy;
        int sign;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 1, 1, 1},                             // left turn
        {0, 0, 1, 0, 1, -1, -1},                           // right turn
        {0, 0, 1, 1, 2, 2, 0},                             // straight on
        {0, 0, 1, 1, 0, 0, 0},                             // back the same way
        {-1 - kU, -1, 0, 0, 1, 1 - kU, -1},                // -2^-126: the products round to equal
        {-1 - kU, -1, 0, 0, 1, 1 - kU / 2, 1},             // +2^-64 - 2^-127, rounded away likewise
        {0, 0, 1e-4000L, 0, 1e-4000L, 1e-4000L, 1},        // the products underflow
        {0, 0, 1e4000L, 0, 1e4000L, -1e4000L, -1},         // the products overflow
        {1e4000L, 1e-4000L, -1e4000L, 1e-4000L, 0, 0, 1},  // exponents far apart
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quadint::TurnSign(c.ax, c.ay, c.bx, c.by, c.cx, c.cy), c.sign)
            << c.ax << " " << c.ay << " " << c.bx << " " << c.by << " " << c.cx << " " << c.cy;
    }
    // The naive formula calls both nearly straight turns straight: exactness tells them.
    for (const Case& c : {cases[4], cases[5]}) {
        const long double naive = (c.bx - c.ax) * (c.cy - c.by) - (c.by - c.ay) * (c.cx - c.bx);
        EXPECT_EQ(naive, 0);
    }
}

struct ClassCase {
    ClassCase(const char* n, Corners corners, RegionKind k, int r = -1, bool m02 = false,
              bool m13 = false, bool touch = false)
        : name(n), p(corners), kind(k), reflex(r), meet02(m02), meet13(m13), touchOnly(touch) {}
    const char* name;
    Corners p;
    RegionKind kind;
    int reflex;                      // NonConvex only
    bool meet02, meet13, touchOnly;  // Crossed only
};

void PrintTo(const ClassCase& c, std::ostream* os) {
    *os << c.name;
}

// The dart (0, 0), (2, 1), (0, 2), (0.5, 1): P4 is its reflex corner.
constexpr Corners kDart{0, 0, 2, 1, 0, 2, 0.5L, 1};

const ClassCase kClassCases[] = {
    {"SquareClockwise", {1, 1, 1, -1, -1, -1, -1, 1}, RegionKind::Convex, -1},
    {"SquareCounterClockwise", {1, 1, -1, 1, -1, -1, 1, -1}, RegionKind::Convex, -1},
    {"GeneralConvex", {0.1L, -0.2L, 2.3L, 0.1L, 1.9L, 1.7L, -0.3L, 1.2L}, RegionKind::Convex, -1},
    {"Triangle", {0, 0, 1, 0, 0, 1, 0, 1}, RegionKind::Degenerate, -1},
    {"RepeatedFirstCorner", {0, 0, 0, 0, 1, 0, 0, 1}, RegionKind::Degenerate, -1},
    {"CornerOnASide", {0, 0, 1, 0, 2, 0, 1, 1}, RegionKind::Degenerate, -1},
    {"Segment", {0, 0, 1, 1, 2, 2, 3, 3}, RegionKind::Degenerate, -1},
    {"OnePoint", {0.7L, 0.3L, 0.7L, 0.3L, 0.7L, 0.3L, 0.7L, 0.3L}, RegionKind::Degenerate, -1},
    {"DartReflexAtP4", kDart, RegionKind::NonConvex, 3},
    {"DartReflexAtP1", {0.5L, 1, 0, 0, 2, 1, 0, 2}, RegionKind::NonConvex, 0},
    {"DartReflexAtP2", {0, 2, 0.5L, 1, 0, 0, 2, 1}, RegionKind::NonConvex, 1},
    {"DartReflexAtP3", {2, 1, 0, 2, 0.5L, 1, 0, 0}, RegionKind::NonConvex, 2},
    {"DartReversed", {0, 0, 0.5L, 1, 0, 2, 2, 1}, RegionKind::NonConvex, 1},
    // A reflex turn of -2^-126 at P2, which the naive formula calls straight.
    {"NearlyStraightReflex", {-1 - kU, -1, 0, 0, 1, 1 - kU, -1, 3}, RegionKind::NonConvex, 1},
    {"SidesP1P2AndP3P4Cross", {0, 0, 1, 1, 1, 0, 0, 1}, RegionKind::Crossed, -1, true, false},
    {"SidesP2P3AndP4P1Cross", {0, 0, 1, 0, 0, 1, 1, 1}, RegionKind::Crossed, -1, false, true},
    {"CrossedOtherWay", {0, 0, 0, 1, 1, 0, 1, 1}, RegionKind::Crossed, -1, false, true},
    // P4 beyond P3 on the line from P1: side P4P1 runs through P3.
    {"SpikeTouches", {0, 0, 2, 0, 2, 2, 3, 3}, RegionKind::Crossed, -1, false, true, true},
};

class Classify : public testing::TestWithParam<ClassCase> {};

TEST_P(Classify, GivesTheKindAndItsCorners) {
    const ClassCase& c = GetParam();
    const Region r = quadint::ClassifyRegion(c.p);
    EXPECT_EQ(static_cast<int>(r.kind), static_cast<int>(c.kind));
    if (c.kind == RegionKind::NonConvex) {
        EXPECT_EQ(r.reflex, c.reflex);
    }
    if (c.kind == RegionKind::Crossed) {
        EXPECT_EQ(r.sides02Meet, c.meet02);
        EXPECT_EQ(r.sides13Meet, c.meet13);
        EXPECT_EQ(r.touchOnly, c.touchOnly);
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, Classify, testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrossedRegionMessage, NamesTheSides) {
    EXPECT_EQ(quadint::CrossedRegionMessage(quadint::ClassifyRegion({0, 0, 1, 1, 1, 0, 0, 1})),
              "The corners are not in order around B: its sides P1P2 and P3P4 cross");
    EXPECT_EQ(quadint::CrossedRegionMessage(quadint::ClassifyRegion({0, 0, 2, 0, 2, 2, 3, 3})),
              "The corners are not in order around B: its sides P2P3 and P4P1 touch");
}

// The region rule around the plain algorithm, recording the gauge.
struct RegionRun {
    quadint::RegionIntegral result;
    std::vector<std::uint64_t> gauge;
    int evaluations = 0;
};

RegionRun Integrate(const char* formula, const Corners& p, std::uint64_t xc, std::uint64_t yc) {
    Valfxy::OwnedTree tree(formula);
    RegionRun run;
    const quadint::SetGaugeFn gauge = [&run](std::uint64_t g) { run.gauge.push_back(g); };
    run.result = quadint::IntegrateOverRegion(
        p, xc, yc, gauge, [&](const Corners& corners, const quadint::SetGaugeFn& g, auto* levels) {
            return quadint::IntegrateReference(
                tree.root(), xc, yc, corners, g, [] {}, levels);
        });
    return run;
}

bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;
}

TEST(IntegrateOverRegion, NonConvexIsTheSumOfItsTriangles) {
    // f = 1: the rule is exact on each triangle, so the area 1.5 of the dart, not the
    // folded mapping's 1.55333.
    EXPECT_NEAR(static_cast<double>(Integrate("1", kDart, 10, 10).result.value), 1.5, 1e-17);
    // Any order around B and any first corner give the same triangles and the same bits.
    const long double value = Integrate("EXP(-X*Y)", kDart, 16, 8).result.value;
    for (const ClassCase& c : kClassCases) {
        if (std::string(c.name).rfind("Dart", 0) != 0) continue;
        const RegionRun r = Integrate("EXP(-X*Y)", c.p, 16, 8);
        EXPECT_TRUE(SameBits(r.result.value, value)) << c.name;
        EXPECT_EQ(r.result.levels.count, 4) << c.name;
        EXPECT_TRUE(SameBits(r.result.levels.value[0], value)) << c.name;
    }
}

TEST(IntegrateOverRegion, ConvexAndDegenerateGoToTheRuleAsTheyAre) {
    Valfxy::OwnedTree tree("X*X+Y");
    for (const ClassCase& c : kClassCases) {
        if (c.kind != RegionKind::Convex && c.kind != RegionKind::Degenerate) continue;
        const long double direct = quadint::IntegrateReference(
            tree.root(), 12, 9, c.p, [](auto) {}, [] {});
        EXPECT_TRUE(SameBits(Integrate("X*X+Y", c.p, 12, 9).result.value, direct)) << c.name;
    }
}

TEST(IntegrateOverRegion, TheGaugeRunsOnceOverBothTriangles) {
    const RegionRun run = Integrate("X", kDart, 101, 100);
    ASSERT_FALSE(run.gauge.empty());
    EXPECT_EQ(run.gauge.back(), 0u);
    for (std::size_t n = 1; n + 1 < run.gauge.size(); ++n)
        EXPECT_LE(run.gauge[n - 1], run.gauge[n]) << "call " << n;
    EXPECT_EQ(run.gauge[run.gauge.size() - 2], 10000u);
    EXPECT_EQ(run.gauge.size(), 2 * 102 + 1u);  // a row each, then the reset once

    // A grid that does not move the gauge only resets it, once.
    EXPECT_EQ(Integrate("X", kDart, 100, 100).gauge, std::vector<std::uint64_t>{0});
}

TEST(IntegrateOverRegion, RefusesACrossedRegionBeforeEvaluating) {
    // The formula faults at every node: the refusal comes first.
    try {
        Integrate("1/(X-X)", {0, 0, 1, 1, 1, 0, 0, 1}, 10, 10);
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "The corners are not in order around B: its sides P1P2 and P3P4 cross");
    }
}

}  // namespace
