// The picture's geometry without a painter: grid thinning, tick steps and labels, the
// view at equal scale, and what each kind of region puts in the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "picture/RegionScene.h"

namespace quadint::picture {
namespace {

// Steps follow the series 1, 2, 5, 10, 20, 50, and the table pins the smallest one that leaves at
// most 20 intervals, counting a shorter last one. For 41, step 2 would need 21 intervals, so step
// 5 is taken, and 0, 5, ..., 40, 41 makes 10 lines. UINT64_MAX tests the end of the range: after
// 18 steps of 10^18, one more would wrap past 64 bits.
TEST(GridLines, ThinnedToAtMostTwentyIntervalsEndingAtTheCount) {
    struct Case {
        std::uint64_t count, step;
        std::size_t lines;
    };
    const Case cases[] = {
        {1, 1, 2},      {10, 1, 11},     {20, 1, 21},       {21, 2, 12},
        {37, 2, 20},    {40, 2, 21},     {41, 5, 10},       {100, 5, 21},
        {1000, 50, 21}, {1001, 100, 12}, {32000, 2000, 17}, {UINT64_MAX, 1000000000000000000, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(GridStep(c.count), c.step);
        const std::vector<std::uint64_t> lines = GridIndices(c.count);
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.front(), 0u);
        EXPECT_EQ(lines.back(), c.count);
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
        EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
        // The last entry is the count itself and need not be a multiple of the step, as 41 is not
        // one of 5, so the check stops short of the end. Writing k + 2 < size avoids subtracting
        // from an unsigned size.
        for (std::size_t k = 0; k + 2 < lines.size(); ++k) EXPECT_EQ(lines[k] % c.step, 0u);
    }
    // A count of 0 gives no lines, not a single line at 0. It stays out of the table because
    // front() and back() are undefined on an empty vector.
    EXPECT_TRUE(GridIndices(0).empty());
}

// The last two digits decide before the last one does: 11, 12, 13 and 111 take "th", while 21, 22
// and 101 follow their last digit.
TEST(GridLines, Ordinals) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"},   {12, "12th"},
        {13, "13th"}, {21, "21st"}, {22, "22nd"}, {50, "50th"}, {101, "101st"}, {111, "111th"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(Ordinal(n), text);
}

// The value is digits x 10^exponent, so 15 and 299 give 1.5E300. Plain notation keeps the decimals
// the exponent implies, so 10 and -1 read "1.0" beside "0.5", while the E form drops trailing
// zeros: 20 and 4930 give 2E4931. Zero gets neither padding nor an E part when the exponent is
// positive. INT64_MIN is included because its magnitude does not fit std::int64_t, so negating the
// digits would overflow.
TEST(TickLabels, ExactFromDigitsAndExponent) {
    struct Case {
        std::int64_t digits;
        int exponent;
        bool plain;
        char separator;
        const char* text;
    };
    const Case cases[] = {
        {0, -1, true, '.', "0.0"},
        {5, -1, true, '.', "0.5"},
        {-15, -1, true, ',', "-1,5"},
        {10, -1, true, '.', "1.0"},
        {3, -3, true, '.', "0.003"},
        {25, 0, true, '.', "25"},
        {2, 2, true, '.', "200"},
        {0, 2, true, '.', "0"},
        {0, 300, false, '.', "0"},
        {2, 300, false, '.', "2E300"},
        {15, 299, false, '.', "1.5E300"},
        {-5, -8, false, ',', "-5E-8"},
        {100000000000001, 286, false, '.', "1.00000000000001E300"},
        {20, 4930, false, '.', "2E4931"},
        {INT64_MIN, 0, false, '.', "-9.223372036854775808E18"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickLabel(c.digits, c.exponent, c.plain, c.separator), c.text)
            << c.digits << "e" << c.exponent;
}

// Ticks from world values lo..hi shown on `pixels` pixels.
std::vector<Tick> Ticks(long double lo, long double hi, double pixels = 600, double spacing = 50) {
    // AxisTicks works in plane coordinates divided by kWorldScale, so the pixels per unit must be
    // based on the divided range too; lo then falls on pixel 0 and hi on the last one.
    return AxisTicks(lo / kWorldScale, hi / kWorldScale, 0, 1, pixels / ((hi - lo) / kWorldScale),
                     spacing, '.');
}

TEST(AxisTicks, NiceStepsInsideTheRange) {
    struct Case {
        long double lo, hi;
        std::vector<std::string> labels;
    };
    // At 60 pixels minimum, -1.2 to 1.2 on 600 pixels is 250 a unit: step 0.2 would give 50, so
    // 0.5 is taken. For 0 to 10, step 1 is exactly 60 pixels and must still be accepted despite
    // rounding. From 0.09 to 0.36, step 0.02 would give about 44 pixels, so 0.05 is taken, and its
    // labels all keep two decimals.
    const Case cases[] = {
        {-1.2L, 1.2L, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {0, 10, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {-2.7e300L, 2.7e300L, {"-2E300", "-1E300", "0", "1E300", "2E300"}},
        {0.09L, 0.36L, {"0.10", "0.15", "0.20", "0.25", "0.30", "0.35"}},
        {0.5e-7L,
         9.5e-7L,
         {"1E-7", "2E-7", "3E-7", "4E-7", "5E-7", "6E-7", "7E-7", "8E-7", "9E-7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.front());
        const std::vector<Tick> ticks = Ticks(c.lo, c.hi, 600, 60);
        std::vector<std::string> labels;
        for (const Tick& t : ticks) labels.push_back(t.label);
        EXPECT_EQ(labels, c.labels);
        for (const Tick& t : ticks) {
            // Ticks may sit exactly on the ends of the range, as 0 and 10 do, so a hundredth of a
            // pixel is allowed for rounding.
            EXPECT_GE(t.pixel, -0.01);
            EXPECT_LE(t.pixel, 600.01);
        }
    }
}

TEST(AxisTicks, LabelsThatDoNotFitTakeALargerStep) {
    const auto wide = [](const std::string& s) { return 20.0 * static_cast<double>(s.size()); };
    // The spacing of 10 pixels alone would allow step 0.2, which is 12 pixels at 60 a unit, but
    // the label "0.2" is 60 pixels wide here. The step has to grow until neighbours clear each
    // other; at step 1 the widest label, "10", takes 40 of 60 pixels.
    const std::vector<Tick> ticks =
        AxisTicks(0, 10 / kWorldScale, 0, 1, 60 * kWorldScale, 10, '.', wide);
    // With fewer than two ticks the loop below would check nothing.
    ASSERT_GE(ticks.size(), 2u);
    for (std::size_t k = 1; k < ticks.size(); ++k)
        EXPECT_GE(ticks[k].pixel - ticks[k - 1].pixel, wide(ticks[k].label));
}

// Corners of one region, by their plane coordinates.
std::array<WorldPoint, 4> World(const Corners& p) {
    const auto xs = CornerXs(p), ys = CornerYs(p);
    std::array<WorldPoint, 4> w;
    // Coordinates near the end of the extended range cannot be subtracted as they are: from
    // -1.1e4932 to 1.1e4932 is 2.2e4932, past the largest value of about 1.19e4932. Scene points
    // are therefore held divided by kWorldScale, and tests multiply by it to get plane values
    // back.
    for (int k = 0; k < 4; ++k) w[k] = {xs[k] / kWorldScale, ys[k] / kWorldScale};
    return w;
}

struct ExtremeCase {
    const char* name;
    Corners corners;
};

// Each entry strains the arithmetic in its own way. Coinciding corners have no extent to derive a
// scale from, and segments have none in one direction. The square 2^-62 wide at 1 spans just two
// steps of the extended format there. For the denormal one, dividing some hundred pixels by
// 1e-4940 would pass the largest extended value. Both the view and the grid tests run over this
// table.
const ExtremeCase kExtremes[] = {
    {"square", {1, 1, 1, -1, -1, -1, -1, 1}},
    {"1E300 square", {1e300L, 1e300L, -1e300L, 1e300L, -1e300L, -1e300L, 1e300L, -1e300L}},
    {"near the extended range",
     {-1.1e4932L, -1.1e4932L, 1.1e4932L, -1.1e4932L, 1.1e4932L, 1.1e4932L, -1.1e4932L, 1.1e4932L}},
    {"one point", {3, 4, 3, 4, 3, 4, 3, 4}},
    {"the origin", {0, 0, 0, 0, 0, 0, 0, 0}},
    {"segment along x", {0, 0, 1e300L, 0, 2e300L, 0, 5e299L, 0}},
    {"segment along y", {0, -1, 0, 1, 0, 2, 0, 0}},
    {"tiny beside its distance",
     {1, 1, 1 + 0x1p-62L, 1, 1 + 0x1p-62L, 1 + 0x1p-62L, 1, 1 + 0x1p-62L}},
    {"denormal", {0, 0, 1e-4940L, 0, 1e-4940L, 1e-4940L, 0, 1e-4940L}},
    {"tiny near the origin", {0, 0, 1e-4000L, 0, 1e-4000L, 1e-4000L, 0, 1e-4000L}},
};

TEST(FitView, EveryCornerInsideAtEqualScaleWithTicksToTellApart) {
    for (const ExtremeCase& c : kExtremes) {
        SCOPED_TRACE(c.name);
        // The picture area starts at (40, 30), is 700 x 500 pixels and keeps a margin of 20, so it
        // ends at x = 740 and y = 530.
        const View v = FitView(World(c.corners), 40, 30, 700, 500, 20);
        ASSERT_TRUE(std::isfinite(v.pixelsPerUnit));
        ASSERT_GT(v.pixelsPerUnit, 0);
        for (const WorldPoint& p : World(c.corners)) {
            EXPECT_GE(v.PixelX(p.x), 40 + 20 - 0.5);
            EXPECT_LE(v.PixelX(p.x), 740 - 20 + 0.5);
            EXPECT_GE(v.PixelY(p.y), 30 + 20 - 0.5);
            EXPECT_LE(v.PixelY(p.y), 530 - 20 + 0.5);
        }
        // The x axis starts at the left edge and runs right; the y axis starts at the bottom edge,
        // 530, and runs up, so its pixels fall as values grow. Multiplying by the sign below makes
        // both gaps positive.
        for (const auto& [lo, hi, start, sign] :
             {std::tuple{v.minX, v.MaxX(), 40.0, 1}, std::tuple{v.minY, v.MaxY(), 530.0, -1}}) {
            const std::vector<Tick> ticks =
                AxisTicks(lo, hi, start, sign, v.pixelsPerUnit, 40, '.');
            EXPECT_GE(ticks.size(), 3u);
            // The set merges equal labels, so its size matches the tick count just when the labels
            // all differ. That is hard for the square 2^-62 wide at 1, where labels with few
            // digits would all read alike.
            std::set<std::string> labels;
            for (const Tick& t : ticks) labels.insert(t.label);
            for (std::size_t k = 1; k < ticks.size(); ++k)
                EXPECT_GE((ticks[k].pixel - ticks[k - 1].pixel) * sign, 40 - 1e-6);
            EXPECT_EQ(labels.size(), ticks.size());
        }
    }
}

TEST(FitView, SameScaleInBothDirections) {
    // A 4 x 1 rectangle: x decides the scale, y is centred with room to spare.
    const View v = FitView(World({0, 0, 4, 0, 4, 1, 0, 1}), 0, 0, 420, 420, 10);
    // A width of 420 less 10 on each side leaves 400 pixels for 4 units, which is 100 a unit; the
    // height of 1 must therefore take 100 pixels, not 400.
    EXPECT_NEAR(v.PixelX(4 / kWorldScale) - v.PixelX(0), 400, 1e-9);
    EXPECT_NEAR(v.PixelY(0) - v.PixelY(1 / kWorldScale), 100, 1e-9);
    // The middle of the rectangle falls on the middle of the area, 420 / 2.
    EXPECT_NEAR(v.PixelY(0.5L / kWorldScale), 210, 1e-9);
}

TEST(MapCorners, CornersOfTheReferenceSquare) {
    const auto w = World({0.1L, -0.2L, 2.3L, 0.1L, 1.9L, 1.7L, -0.3L, 1.2L});
    // Corner order P1 to P4 on the reference square. At each of these points one bilinear weight
    // is 1 and the others are 0, so the test asks for exact equality, without a tolerance.
    const long double xi[] = {-1, 1, 1, -1}, eta[] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        const WorldPoint p = MapCorners(w, xi[k], eta[k]);
        EXPECT_EQ(p.x, w[k].x);
        EXPECT_EQ(p.y, w[k].y);
    }
}

// The sign of the cross product (b - a) x (p - a): which side of ab p lies on.
long double Side(const WorldPoint& a, const WorldPoint& b, const WorldPoint& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Accepts either orientation by asking that the three sides agree in sign. This matters because
// the dart's triangles P3 P2 P1 and P3 P4 P1 turn opposite ways. The tolerance keeps points on the
// boundary inside, where grid lines end.
bool InsideTriangle(const WorldPoint& a, const WorldPoint& b, const WorldPoint& c,
                    const WorldPoint& p) {
    const long double eps = 1e-15L;
    const long double s1 = Side(a, b, p), s2 = Side(b, c, p), s3 = Side(c, a, p);
    return (s1 >= -eps && s2 >= -eps && s3 >= -eps) || (s1 <= eps && s2 <= eps && s3 <= eps);
}

TEST(MakeScene, NonConvexIsTwoTrianglesWithTheirOwnGridsAndTheDiagonal) {
    // A dart: the reflex corner P3 points into B.
    const CalculationInput input{{0, 0, 4, 0, 1, 1, 0, 4}, 10, 10};
    const RegionScene scene = MakeScene(input);
    ASSERT_EQ(scene.region.kind, RegionKind::NonConvex);
    ASSERT_EQ(scene.parts.size(), 2u);
    ASSERT_TRUE(scene.diagonal);
    // The diagonal runs from the reflex corner P3 = (1, 1) to the opposite corner P1 = (0, 0).
    EXPECT_EQ(scene.diagonal->a.x, 1 / kWorldScale);
    EXPECT_EQ(scene.diagonal->b.x, 0);
    EXPECT_NE(scene.title.find("reflex corner at P3"), std::string::npos);
    EXPECT_NE(scene.title.find("along P3P1"), std::string::npos);
    const auto& c = scene.corners;
    const WorldPoint p1 = c[0], p2 = c[1], p3 = c[2], p4 = c[3];
    // Each grid line of each triangle lies in that triangle; the folded four-corner
    // mapping's lines would leave B beyond the reflex corner.
    for (const GridPart& part : scene.parts) {
        // Each triangle carries a full 10 x 10 grid: 11 lines one way and 11 the other.
        EXPECT_EQ(part.lines.size(), 22u);
        // The second corner tells which triangle a part is, so the test does not depend on the
        // order of the parts.
        const bool first = part.corners[1].x == p2.x && part.corners[1].y == p2.y;
        const WorldPoint other = first ? p2 : p4;
        for (const Segment& s : part.lines) {
            EXPECT_TRUE(InsideTriangle(p3, other, p1, s.a));
            EXPECT_TRUE(InsideTriangle(p3, other, p1, s.b));
        }
    }
    bool leaves = false;
    // At xi = 0, eta = 0 the mapping gives the mean of the corners, (1.25, 1.25), which lies
    // beyond P3 = (1, 1) and outside both triangles. This proves that the checks above can tell
    // the split from a single four-corner grid.
    for (long double xi = -1; xi <= 1; xi += 0.2L) {
        const WorldPoint mid = MapCorners(c, xi, 0);
        leaves |= !InsideTriangle(p3, p2, p1, mid) && !InsideTriangle(p3, p4, p1, mid);
    }
    EXPECT_TRUE(leaves) << "the dart should fold the four-corner mapping";
}

// The grid the picture draws is the integration's: for counts it need not thin, every
// line joins two boundary nodes of the plain algorithm (xi = hX i - 1, hX = 2 / XCount,
// mapped by the four-corner map), one line per node row and column.
TEST(MakeScene, GridLinesJoinTheIntegrationsNodes) {
    const Corners p{0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L};
    // Unequal counts make a swap of X and Y show up.
    const std::uint64_t X = 3, Y = 7;
    const RegionScene scene = MakeScene({p, X, Y});
    ASSERT_EQ(scene.parts.size(), 1u);
    // Written out from the formula instead of calling MapCorners, so a mistake there cannot hide.
    // The four weights add up to 4, hence the division; with X = 3, node 1 lies at xi = 2/3 - 1 =
    // -1/3.
    const auto node = [&](std::uint64_t i, std::uint64_t j) {
        const long double xi = 2.0L / X * static_cast<long double>(i) - 1;
        const long double eta = 2.0L / Y * static_cast<long double>(j) - 1;
        const long double n1 = (1 - xi) * (1 - eta), n2 = (1 + xi) * (1 - eta);
        const long double n3 = (1 + xi) * (1 + eta), n4 = (1 - xi) * (1 + eta);
        return WorldPoint{(p.x1 * n1 + p.x2 * n2 + p.x3 * n3 + p.x4 * n4) / 4 / kWorldScale,
                          (p.y1 * n1 + p.y2 * n2 + p.y3 * n3 + p.y4 * n4) / 4 / kWorldScale};
    };
    std::vector<Segment> expected;
    // Joining the end nodes is enough: with xi fixed the map is linear in eta, so the line is
    // straight. This gives 4 + 8 = 12 segments.
    for (std::uint64_t i = 0; i <= X; ++i) expected.push_back({node(i, 0), node(i, Y)});
    for (std::uint64_t j = 0; j <= Y; ++j) expected.push_back({node(0, j), node(X, j)});
    const auto near = [](const WorldPoint& a, const WorldPoint& b) {
        return std::fabs(a.x - b.x) <= 1e-17L && std::fabs(a.y - b.y) <= 1e-17L;
    };
    const std::vector<Segment>& lines = scene.parts[0].lines;
    // Equal counts, together with finding each expected segment in either direction, rule out
    // extra lines without fixing the drawing order.
    EXPECT_EQ(lines.size(), expected.size());
    for (const Segment& e : expected) {
        const bool drawn = std::any_of(lines.begin(), lines.end(), [&](const Segment& l) {
            return (near(l.a, e.a) && near(l.b, e.b)) || (near(l.a, e.b) && near(l.b, e.a));
        });
        EXPECT_TRUE(drawn) << static_cast<double>(e.a.x * kWorldScale) << ", "
                           << static_cast<double>(e.a.y * kWorldScale);
    }
}

TEST(MakeScene, EachKindAndItsCaption) {
    struct Case {
        const char* name;
        CalculationInput input;
        RegionKind kind;
        std::size_t parts;
        // Sides are numbered from 0, side k starting at corner k + 1: 1 and 3 are P2P3 and P4P1.
        std::vector<std::size_t> crossingSides;
        std::size_t crossingPoints;
        const char* inTitle;
        const char* inGrid;
    };
    // A crossed region has no parts, whereas a degenerate one keeps its grid even without area. A
    // count of 0 removes the lines of that direction alone: 0 x 3 still draws 4 Y lines.
    const Case cases[] = {
        {"square",
         {{1, 1, 1, -1, -1, -1, -1, 1}, 10, 10},
         RegionKind::Convex,
         1,
         {},
         0,
         "convex",
         "Grid 10 x 10: every grid line drawn."},
        {"thinned",
         {{0, 0, 1, 0, 1, 1, 0, 1}, 1000, 7},
         RegionKind::Convex,
         1,
         {},
         0,
         "convex",
         "thinned for reading: every 50th of the 1001 X lines and all 8 Y lines drawn."},
        {"triangle",
         {{0, 0, 1, 0, 0, 1, 0, 1}, 4, 4},
         RegionKind::Degenerate,
         1,
         {},
         0,
         "still covers it once",
         "every grid line"},
        {"segment",
         {{0, 0, 1, 1, 2, 2, 3, 3}, 4, 4},
         RegionKind::Degenerate,
         1,
         {},
         0,
         "lie on one line, it has no area",
         "every grid line"},
        {"point",
         {{2, 2, 2, 2, 2, 2, 2, 2}, 4, 4},
         RegionKind::Degenerate,
         1,
         {},
         0,
         "are one point",
         "every grid line"},
        {"bow tie",
         {{0, 0, 2, 0, 0, 2, 2, 2}, 10, 10},
         RegionKind::Crossed,
         0,
         {1, 3},
         1,
         "refused. The corners are not in order around B: its sides P2P3 and P4P1 cross.",
         "nothing is integrated"},
        {"other bow tie",
         {{0, 0, 2, 2, 2, 0, 0, 2}, 10, 10},
         RegionKind::Crossed,
         0,
         {0, 2},
         1,
         "its sides P1P2 and P3P4 cross",
         "nothing is integrated"},
        {"zero count",
         {{0, 0, 1, 0, 1, 1, 0, 1}, 0, 3},
         RegionKind::Convex,
         1,
         {},
         0,
         "convex",
         "no X lines (a count of 0) and all 4 Y lines drawn."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegionScene scene = MakeScene(c.input);
        EXPECT_TRUE(scene.finite);
        EXPECT_EQ(scene.region.kind, c.kind);
        EXPECT_EQ(scene.parts.size(), c.parts);
        EXPECT_EQ(scene.crossingSides, c.crossingSides);
        EXPECT_EQ(scene.crossingPoints.size(), c.crossingPoints);
        EXPECT_FALSE(scene.diagonal);
        EXPECT_NE(scene.title.find(c.inTitle), std::string::npos) << scene.title;
        EXPECT_NE(scene.gridLine.find(c.inGrid), std::string::npos) << scene.gridLine;
    }
    // The bow tie's sides cross at (1, 1).
    const RegionScene bowTie = MakeScene(cases[5].input);
    EXPECT_EQ(bowTie.crossingPoints[0].x * kWorldScale, 1);
    EXPECT_EQ(bowTie.crossingPoints[0].y * kWorldScale, 1);
}

TEST(MakeScene, CornersThatAreNotNumbersLeaveOnlyTheCaption) {
    for (long double bad : {std::numeric_limits<long double>::infinity(),
                            std::numeric_limits<long double>::quiet_NaN()}) {
        const RegionScene scene = MakeScene({{0, 0, 1, 0, bad, 1, 0, 1}, 10, 10});
        EXPECT_FALSE(scene.finite);
        EXPECT_TRUE(scene.parts.empty());
        EXPECT_NE(scene.title.find("not a finite number"), std::string::npos);
    }
}

TEST(MakeScene, ExtremeCornersGiveFiniteGridLines) {
    for (const ExtremeCase& c : kExtremes) {
        SCOPED_TRACE(c.name);
        const RegionScene scene = MakeScene({c.corners, 7, 1000});
        for (const GridPart& part : scene.parts) {
            for (const Segment& s : part.lines) {
                // Summing four corners of about 1.1e4932 before dividing would overflow to
                // infinity, which this would catch.
                for (long double v : {s.a.x, s.a.y, s.b.x, s.b.y}) ASSERT_TRUE(std::isfinite(v));
            }
        }
    }
}

}  // namespace
}  // namespace quadint::picture
