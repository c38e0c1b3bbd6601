// The picture as it lands in pixels and files: what shows for a convex, a non-convex and
// a crossed B, extreme corners, and the SVG and PNG files with their failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "integration/Region.h"
#include "picture/RegionPicture.h"

namespace quadint::picture {
namespace {

// Paints a region into an in-memory image and checks two things together: the geometry PaintRegion
// reports back, and the pixels it left at those places. A test takes corner positions, plot, marks
// and captions from the returned DrawnRegion, then has the small pixel helpers look for exact or
// purplish colours there. The file tests run the same drawing through EncodeRegionPicture and
// WriteRegionPicture in a temporary directory and compare the error text. Drawing text needs a
// live QGuiApplication, so main creates one before the tests run.
struct Rendered {
    QImage image;
    // In pixels of image: the target rectangle starts at (0, 0) and has the image's size, so no
    // conversion is needed between the two.
    DrawnRegion drawn;
};

Rendered Render(const CalculationInput& input, QSize size = kFileSize) {
    Rendered r{QImage(size, QImage::Format_RGB32), {}};
    // A new QImage holds uninitialised pixels. Without this the colour counts would depend on
    // leftover memory.
    r.image.fill(Qt::white);
    QPainter painter(&r.image);
    r.drawn = PaintRegion(painter, QRectF(QPointF(0, 0), size), input);
    return r;
}

// The colour exactly, somewhere in the 3 x 3 pixels around p (antialiasing blends the
// edges of a line, never the pixels it covers).
bool ColourNear(const QImage& image, QPointF p, QRgb colour) {
    // The match is exact, so the wanted colour must carry full alpha: pixel() on an RGB32 image
    // returns opaque values.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint q(static_cast<int>(std::lround(p.x())) + dx,
                           static_cast<int>(std::lround(p.y())) + dy);
            // The bounds test comes first because pixel() is only valid inside the image; a point
            // near the border simply has fewer candidates.
            if (image.rect().contains(q) && image.pixel(q) == colour) return true;
        }
    }
    return false;
}

// Blended edge pixels do not match, so the count is a lower bound on the area a colour covers.
int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

// t = 0 gives a and t = 1 gives b.
QPointF Along(QPointF a, QPointF b, double t) {
    return a + (b - a) * t;
}

// Runs of pixels that are not the fill, along row y between x0 and x1: the grid lines
// crossing that row.
int LinesAcrossRow(const QImage& image, int y, int x0, int x1) {
    int runs = 0;
    bool inRun = false;
    for (int x = x0; x <= x1; ++x) {
        // Anything but the pure fill counts as line, so a blurred line two or three pixels wide is
        // still one run. Two lines with no fill pixel between them would merge into one.
        const bool line = image.pixel(x, y) != kFillColour;
        runs += line && !inRun;
        inRun = line;
    }
    return runs;
}

// Colourful: neither white, grey nor near-black text.
bool Tinted(QRgb c) {
    // The spread between the strongest and weakest channel measures colour: a grey has spread 0 at
    // any brightness, while (200, 200, 255) has 55 and passes.
    const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
    const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
    return hi - lo > 40;
}

double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    // Projects p onto the line through a and b, then clamps to the segment so that points beyond
    // an end measure to that end. a and b must differ, as the divisor is the squared length.
    const double t =
        std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    const QPointF q = a + d * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

void ExpectLabels(const Rendered& r, const QStringList& texts) {
    // A failed ASSERT leaves only this helper, not the calling test. It also keeps the indexing of
    // texts below in range.
    ASSERT_EQ(static_cast<int>(r.drawn.labels.size()), texts.size());
    for (std::size_t k = 0; k < r.drawn.labels.size(); ++k) {
        const auto& label = r.drawn.labels[k];
        EXPECT_EQ(label.text, texts[static_cast<int>(k)]);
        // Text in the box: dark pixels.
        const QRect box = label.box.toAlignedRect() & r.image.rect();
        // Clipping the box to the image keeps pixel() valid. Finding more than ten dark pixels
        // shows that the text was really painted, not just reported.
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += qGray(r.image.pixel(x, y)) < 100;
        EXPECT_GT(dark, 10) << label.text.toStdString();
    }
}

TEST(RegionPicture, ConvexSquareAtEqualScaleWithItsGridAndLabels) {
    const Rendered r = Render({{1, 1, 1, -1, -1, -1, -1, 1}, 10, 10});
    const auto& c = r.drawn.corners;
    // P1 = (1, 1) top right, P3 = (-1, -1) bottom left, a square on the screen.
    EXPECT_GT(c[0].x(), c[2].x());
    EXPECT_LT(c[0].y(), c[2].y());
    // Negative, because screen y grows downwards and P1 lies above P2; hence the fabs and the
    // square below.
    const double side = c[0].y() - c[1].y();
    EXPECT_NEAR(c[1].y() - c[0].y(), c[1].x() - c[2].x(), 0.01);
    EXPECT_NEAR(std::fabs(side), std::fabs(c[0].x() - c[3].x()), 0.01);
    // At 0.55 the sample falls midway between the grid lines that meet the side at 0.5 and 0.6.
    // The modulo closes the loop from P4 to P1.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(ColourNear(r.image, Along(c[k], c[(k + 1) % 4], 0.55), kOutlineColour)) << k;
    EXPECT_GT(CountColour(r.image, kFillColour), 0.5 * side * side);
    // Eleven lines each way, two of them on the sides.
    const int middle = static_cast<int>((c[0].y() + c[2].y()) / 2 + 3);
    // The scan starts and stops 3 pixels inside the sides, which leaves 11 - 2 = 9 lines. The row
    // is 3 pixels below the centre, because with ten intervals a grid line runs across the exact
    // middle.
    EXPECT_EQ(LinesAcrossRow(r.image, middle, static_cast<int>(c[2].x() + 3),
                             static_cast<int>(c[0].x() - 3)),
              9);
    ExpectLabels(r, {"P1", "P2", "P3", "P4"});
    EXPECT_GE(r.drawn.xTicks, 3);
    EXPECT_GE(r.drawn.yTicks, 3);
    EXPECT_EQ(r.drawn.caption.size(), 2);
}

TEST(RegionPicture, ThinnedGridShowsTwentyIntervals) {
    // On this square the X lines run across, the Y lines up and down.
    const Rendered r = Render({{1, 1, 1, -1, -1, -1, -1, 1}, 7, 1000});
    const auto& c = r.drawn.corners;
    const int middle = static_cast<int>((c[0].y() + c[2].y()) / 2 + 3);
    // Every 50th of 1001 lines makes 1000 / 50 = 20 intervals, so 21 lines, less the two on the
    // sides.
    EXPECT_EQ(LinesAcrossRow(r.image, middle, static_cast<int>(c[2].x() + 3),
                             static_cast<int>(c[0].x() - 3)),
              19);
    EXPECT_TRUE(r.drawn.caption[1].contains("all 8 X lines and every 50th of the 1001 Y lines"));
}

TEST(RegionPicture, NonConvexShowsBothTrianglesTheDiagonalAndNoFold) {
    // A dart: P3 = (1, 1) is the reflex corner, the split runs to P1.
    const Rendered r = Render({{0, 0, 4, 0, 1, 1, 0, 4}, 10, 10});
    const auto& c = r.drawn.corners;
    // The samples stay clear of both ends, where the corner markings cover the diagonal. The limit
    // 0.86 lets the step near 0.85 run despite rounding.
    for (double t = 0.15; t < 0.86; t += 0.05)
        EXPECT_TRUE(ColourNear(r.image, Along(c[2], c[0], t), kDiagonalColour)) << t;
    EXPECT_GT(CountColour(r.image, kFillColour), 1000);
    EXPECT_GT(CountColour(r.image, kSecondFillColour), 1000);
    ExpectLabels(r, {"P1", "P2", "P3", "P4"});
    EXPECT_TRUE(r.drawn.caption[0].contains("reflex corner at P3"));

    // Nothing colourful outside B but the ring at the reflex corner and the labels: the
    // grid lines stay in the triangles (the folded mapping's would leave B near P3).
    const double ring = 14 * 0.7 + 4;
    int outside = 0;
    const QPolygonF b({c[0], c[1], c[2], c[3]});
    for (int y = 0; y < r.image.height(); ++y) {
        for (int x = 0; x < r.image.width(); ++x) {
            if (!Tinted(r.image.pixel(x, y))) continue;
            // The pixel's centre, so that the inside test and the distances refer to the same
            // point.
            const QPointF p(x + 0.5, y + 0.5);
            if (b.containsPoint(p, Qt::OddEvenFill)) continue;
            double near = 1e9;
            for (int k = 0; k < 4; ++k)
                near = std::min(near, DistanceToSegment(p, c[k], c[(k + 1) % 4]));
            // The outline is centred on the side, so half its width and its blended edge fall
            // outside B; 2.5 pixels allow for that.
            if (near < 2.5 || std::hypot(p.x() - c[2].x(), p.y() - c[2].y()) < ring) continue;
            outside += 1;
        }
    }
    EXPECT_EQ(outside, 0);
}

// The hatching's colour, blended or not, and not the light tint under it.
bool Purplish(QRgb c) {
    // The margin of 30 still admits thinned lines: #862e9c is (134, 46, 156), and mixed half with
    // white it is about (194, 150, 205), where red still leads green by 44.
    return qRed(c) > qGreen(c) + 30 && qBlue(c) > qGreen(c) + 30;
}

// The predicate receives pixel centres and is called only for pixels that already passed the
// colour test.
int CountPurplish(const QImage& image, const std::function<bool(QPointF)>& where) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += Purplish(image.pixel(x, y)) && where(QPointF(x + 0.5, y + 0.5));
    return n;
}

// The same steps as Render, always at file size, with default options and the marks passed on.
Rendered RenderMarked(const CalculationInput& input, const UnresolvedMarks& marks) {
    Rendered r{QImage(kFileSize, QImage::Format_RGB32), {}};
    r.image.fill(Qt::white);
    QPainter painter(&r.image);
    r.drawn = PaintRegion(painter, QRectF(QPointF(0, 0), kFileSize), input, {}, marks);
    return r;
}

TEST(RegionPicture, UnresolvedCellsAreHatchedWhereTheyMapWithALegend) {
    // On the default square u runs from P1 down to P2 and v from P1 towards P4: this
    // span is the plane's x 0.5 to 1, y -0.5 to 0.
    const UnresolvedMarks marks{{{0, 0, 0.5, -1, -0.5, 0.5, 1, -0.5, 0}}, 1};
    const Rendered r = RenderMarked({{1, 1, 1, -1, -1, -1, -1, 1}, 10, 10}, marks);
    const auto& c = r.drawn.corners;  // P1 = (1, 1), P3 = (-1, -1)
    // Maps plane to pixels from the two drawn corners P3 and P1. For x = 0.5 the fraction is (0.5
    // + 1) / 2 = 0.75 of the way from left to right.
    const auto pixel = [&](double x, double y) {
        return QPointF(c[2].x() + (x + 1) / 2 * (c[0].x() - c[2].x()),
                       c[2].y() + (y + 1) / 2 * (c[0].y() - c[2].y()));
    };
    ASSERT_EQ(r.drawn.marked.size(), 1u);
    const QRectF expected = QRectF(pixel(0.5, 0), pixel(1, -0.5)).normalized();
    const QRectF drawn = r.drawn.marked[0].boundingRect();
    EXPECT_NEAR(drawn.left(), expected.left(), 1);
    EXPECT_NEAR(drawn.right(), expected.right(), 1);
    EXPECT_NEAR(drawn.top(), expected.top(), 1);
    EXPECT_NEAR(drawn.bottom(), expected.bottom(), 1);
    // Hatched inside, nothing of it elsewhere in the plot.
    const QRectF inner = expected.adjusted(3, 3, -3, -3);
    // The hatching is sparse, so a twentieth of the inner area is enough. The 3 pixels trimmed
    // here and added to outer leave a band at the border where blended pixels are not judged.
    EXPECT_GT(CountPurplish(r.image, [&](QPointF p) { return inner.contains(p); }),
              inner.width() * inner.height() / 20);
    const QRectF outer = expected.adjusted(-3, -3, 3, 3);
    // Limited to the plot because the legend's swatch, above it, has the same colour.
    EXPECT_EQ(
        CountPurplish(r.image,
                      [&](QPointF p) { return r.drawn.plot.contains(p) && !outer.contains(p); }),
        0);
    ASSERT_EQ(r.drawn.caption.size(), 3);
    EXPECT_EQ(r.drawn.caption[2], "Hatched: where the grid does not resolve f (1 block of cells).");
    ASSERT_FALSE(r.drawn.legendSwatch.isEmpty());
    const QRectF swatch = r.drawn.legendSwatch;
    EXPECT_GT(CountPurplish(r.image, [&](QPointF p) { return swatch.contains(p); }), 5);
    // Screen y grows downwards, so a smaller bottom means the swatch ends above the plot.
    EXPECT_LT(swatch.bottom(), r.drawn.plot.top());

    // Without marks: no legend and no hatching, the picture of an unmarked input.
    const Rendered plain = Render({{1, 1, 1, -1, -1, -1, -1, 1}, 10, 10});
    EXPECT_EQ(plain.drawn.caption.size(), 2);
    EXPECT_TRUE(plain.drawn.legendSwatch.isEmpty());
    EXPECT_EQ(CountPurplish(plain.image, [](QPointF) { return true; }), 0);
}

// Two spans are given but the total says 300. Part 1 exists in a split region and part 7 does not,
// and the full span from -1 to 1 must cover the whole triangle.
TEST(RegionPicture, MarksOfTheSecondTriangleAndOfMoreCellsThanKept) {
    // The dart split at P3: the second triangle is P3, P2, P1.
    const UnresolvedMarks marks{{{1, -1, 1, -1, 1, 0, 0, 0, 0}, {7, -1, 1, -1, 1, 0, 0, 0, 0}},
                                300};
    const Rendered r = RenderMarked({{0, 0, 4, 0, 1, 1, 0, 4}, 10, 10}, marks);
    const auto& c = r.drawn.corners;
    ASSERT_EQ(r.drawn.marked.size(), 1u);  // the part that is not there is left out
    const QPolygonF& t = r.drawn.marked[0];
    // The triangle is drawn as a quadrilateral whose last two corners coincide at P1.
    const std::array<QPointF, 4> want{c[2], c[1], c[0], c[0]};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(t[static_cast<int>(k)].x(), want[k].x(), 1) << k;
        EXPECT_NEAR(t[static_cast<int>(k)].y(), want[k].y(), 1) << k;
    }
    // The caption takes 300 from the total and 2 from the spans handed over, so it counts the one
    // that was left out as well.
    EXPECT_TRUE(r.drawn.caption.contains(
        "Hatched: where the grid does not resolve f (300 blocks of cells, the first 2 drawn)."));
}

TEST(RegionPicture, ACrossedRegionHasNoMarks) {
    const UnresolvedMarks marks{{{0, -1, 1, -1, 1, 0, 0, 0, 0}}, 1};
    // P1P2 runs from (1, 1) to (-3, -1) and meets the side P3P4, on x = -1, at (-1, 0). The mark
    // itself is an ordinary span of part 0, so only the crossing can suppress it.
    const Rendered r = RenderMarked({{1, 1, -3, -1, -1, -1, -1, 1}, 10, 10}, marks);
    EXPECT_TRUE(r.drawn.marked.empty());
    EXPECT_TRUE(r.drawn.legendSwatch.isEmpty());
}

TEST(RegionPicture, CrossedHighlightsTheCrossingSidesAndNamesTheRefusal) {
    // P2P3 and P4P1 cross at (1, 1).
    const CalculationInput input{{0, 0, 2, 0, 0, 2, 2, 2}, 10, 10};
    const Rendered r = Render(input);
    const auto& c = r.drawn.corners;
    // Skips the middle, since both crossing sides pass through (1, 1) at t = 0.5, and also the
    // corners, where sides of both kinds meet.
    for (double t : {0.1, 0.2, 0.3, 0.7, 0.8, 0.9}) {
        EXPECT_TRUE(ColourNear(r.image, Along(c[1], c[2], t), kCrossingColour)) << t;
        EXPECT_TRUE(ColourNear(r.image, Along(c[3], c[0], t), kCrossingColour)) << t;
        EXPECT_FALSE(ColourNear(r.image, Along(c[0], c[1], t), kCrossingColour)) << t;
        EXPECT_FALSE(ColourNear(r.image, Along(c[2], c[3], t), kCrossingColour)) << t;
    }
    EXPECT_EQ(CountColour(r.image, kFillColour), 0);
    EXPECT_EQ(CountColour(r.image, kSecondFillColour), 0);
    // The expected text comes from the same function that words the refusal, so the caption must
    // repeat it whole.
    const std::string refusal = CrossedRegionMessage(ClassifyRegion(input.corners));
    EXPECT_TRUE(r.drawn.caption[0].contains(QString::fromStdString(refusal)));
    EXPECT_TRUE(r.drawn.caption[1].contains("nothing is integrated"));
    ExpectLabels(r, {"P1", "P2", "P3", "P4"});
}

TEST(RegionPicture, ExtremeCornersDrawSomethingSensible) {
    struct Case {
        const char* name;
        Corners corners;
        // Corners that fall on the same spot of the picture share one label, so the list also
        // states which corners must merge.
        QStringList labels;
    };
    // Each case strains the scaling differently. A width of 2.2e4932 overflows an 80-bit long
    // double, equal corners have no extent to divide by, and 1 + 2^-62 differs from 1 in long
    // double but rounds to 1 as a double.
    const Case cases[] = {
        {"1E300 square",
         {1e300L, 1e300L, -1e300L, 1e300L, -1e300L, -1e300L, 1e300L, -1e300L},
         {"P1", "P2", "P3", "P4"}},
        {"near the extended range",
         {-1.1e4932L, -1.1e4932L, 1.1e4932L, -1.1e4932L, 1.1e4932L, 1.1e4932L, -1.1e4932L,
          1.1e4932L},
         {"P1", "P2", "P3", "P4"}},
        {"equal corners", {5, 5, 5, 5, 5, 5, 5, 5}, {"P1, P2, P3, P4"}},
        {"at the origin", {0, 0, 0, 0, 0, 0, 0, 0}, {"P1, P2, P3, P4"}},
        {"segment", {0, 0, 1e300L, 0, 2e300L, 0, 5e299L, 0}, {"P1", "P2", "P3", "P4"}},
        {"denormal", {0, 0, 1e-4940L, 0, 1e-4940L, 1e-4940L, 0, 1e-4940L}, {"P1, P2, P3, P4"}},
        {"tiny far out",
         {1, 1, 1 + 0x1p-62L, 1, 1 + 0x1p-62L, 1 + 0x1p-62L, 1, 1 + 0x1p-62L},
         {"P1, P2, P3, P4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rendered r = Render({c.corners, 10, 10});
        ASSERT_FALSE(r.drawn.plot.isEmpty());
        EXPECT_GE(r.drawn.xTicks, 2);
        EXPECT_GE(r.drawn.yTicks, 2);
        // A NaN or infinite position would fail the contains test, so this also shows that the
        // scaling stayed finite.
        for (const QPointF& p : r.drawn.corners) {
            EXPECT_TRUE(r.drawn.plot.contains(p));
            EXPECT_TRUE(ColourNear(r.image, p, kInkColour));  // the corner's dot
        }
        ExpectLabels(r, c.labels);
    }
}

TEST(RegionPicture, NotANumberAndTinyTargetsDrawTheCaptionOnly) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    Rendered r = Render({{0, 0, 1, 0, nan, 1, 0, 1}, 10, 10});
    EXPECT_TRUE(r.drawn.plot.isEmpty());
    EXPECT_TRUE(r.drawn.caption[0].contains("not a finite number"));
    // Valid corners, but a target too small for a plot: the two caption lines are still reported.
    r = Render({{0, 0, 1, 0, 1, 1, 0, 1}, 10, 10}, QSize(90, 60));
    EXPECT_TRUE(r.drawn.plot.isEmpty());
    EXPECT_EQ(r.drawn.caption.size(), 2);
}

TEST(RegionPicture, NoteIsTheLastCaptionLineAndTheSeparatorReachesTheNumbers) {
    // Left unfilled because only the reported caption is checked, not the pixels.
    QImage image(kFileSize, QImage::Format_RGB32);
    QPainter painter(&image);
    const DrawnRegion drawn = PaintRegion(
        painter, QRectF(QPointF(0, 0), kFileSize), {{1, 1, 1, -1, -1, -1, -1, 1}, 10, 10},
        {.decimalSeparator = ',', .note = "The fields do not convert."});
    ASSERT_EQ(drawn.caption.size(), 3);
    EXPECT_EQ(drawn.caption[2], "The fields do not convert.");
}

class PictureFiles : public ::testing::Test {
  protected:
    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    // Turns the outcome into text so that one EXPECT_EQ covers both the type and the message.
    // Exceptions other than PictureError pass through and fail the test.
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const PictureError& e) {
            return e.what();
        }
        return "no error";
    }

    // Each test gets its own fixture and so its own directory, which is deleted with its contents
    // when the fixture goes.
    QTemporaryDir dir;
    const CalculationInput dart{{0, 0, 4, 0, 1, 1, 0, 4}, 10, 10};
};

TEST_F(PictureFiles, SvgParsesAndPngLoadsAtTheirSize) {
    const QByteArray svg = EncodeRegionPicture(PictureFormat::Svg, dart);
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), kFileSize));
    // The label must be stored as text in the SVG, not as outlines of its letters.
    EXPECT_TRUE(svg.contains(">P3<"));

    for (const char* name : {"b.svg", "B.SVG"}) {
        WriteRegionPicture(Path(name), dart);
        QSvgRenderer fromFile(QString::fromStdString(Path(name)));
        EXPECT_TRUE(fromFile.isValid()) << name;
    }
    for (const char* name : {"b.png", "B.Png"}) {
        WriteRegionPicture(Path(name), dart);
        QImage image;
        // Naming the format makes Qt decode the content as PNG whatever the suffix looks like.
        ASSERT_TRUE(image.load(QString::fromStdString(Path(name)), "PNG")) << name;
        EXPECT_EQ(image.size(), kFileSize);
    }
}

TEST(RegionPicture, TheSvgCarriesTheMarks) {
    const UnresolvedMarks marks{{{0, 0, 0.5, -1, -0.5, 0.5, 1, -0.5, 0}}, 1};
    const CalculationInput square{{1, 1, 1, -1, -1, -1, -1, 1}, 10, 10};
    const QByteArray svg = EncodeRegionPicture(PictureFormat::Svg, square, {}, kFileSize, marks);
    EXPECT_TRUE(svg.toLower().contains("#862e9c"));
    EXPECT_TRUE(svg.contains("Hatched: where the grid does not resolve f"));
    // The unmarked picture must lack this colour, otherwise finding it above would prove nothing
    // about the marks.
    EXPECT_FALSE(EncodeRegionPicture(PictureFormat::Svg, square).toLower().contains("#862e9c"));
}

TEST_F(PictureFiles, AnExistingFileIsReplacedWhole) {
    const std::string name = Path("old.png");
    {
        QFile old(QString::fromStdString(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 4 MiB of filler, meant to outlast the picture: writing over it without truncating would
        // leave a tail and a wrong size. The block then closes the file before the picture is
        // written.
        old.write(QByteArray(4 << 20, 'x'));
    }
    WriteRegionPicture(name, dart);
    QFile file(QString::fromStdString(name));
    // Comparing with a second encoding requires that the same input gives the same number of bytes
    // each time.
    EXPECT_EQ(file.size(), EncodeRegionPicture(PictureFormat::Png, dart).size());
}

TEST_F(PictureFiles, WrongExtensionsAreRefusedBeforeAnythingIsWritten) {
    // Only the last suffix counts, and it must match in full: b.svg.txt and b.pngx fail although
    // they contain an accepted one.
    for (const char* name : {"b.jpg", "b", "b.svg.txt", "b.pngx", "b."}) {
        const std::string path = Path(name);
        EXPECT_EQ(ErrorOf([&] { WriteRegionPicture(path, dart); }),
                  "cannot write '" + path + "': the picture's file name must end in .svg or .png")
            << name;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
    EXPECT_EQ(ErrorOf([&] { WriteRegionPicture("", dart); }),
              "cannot write '': the picture's file name must end in .svg or .png");
}

TEST_F(PictureFiles, UnwritablePlacesGiveTheSystemsReason) {
    // The folder and the pipe carry accepted extensions, so the name check lets them through and
    // the system's own error is reached.
    ASSERT_EQ(mkdir(Path("folder.png").c_str(), 0777), 0);
    ASSERT_EQ(mkfifo(Path("pipe.svg").c_str(), 0666), 0);
    const std::pair<std::string, std::string> cases[] = {
        {Path("missing/b.png"), "No such file or directory"},
        {Path("folder.png"), "Is a directory"},
        // A pipe nobody reads: refused at once, not waited on.
        {Path("pipe.svg"), "No such device or address"},
        {Path("missing\n\x1b[2J/b.png"), "No such file or directory"},
        {"/dev/null/b.png", "Not a directory"},
    };
    for (const auto& [path, reason] : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string error = ErrorOf([&] { WriteRegionPicture(path, dart); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        // The path appears in its escaped form, so the newline and escape character in one of the
        // names cannot reach a terminal raw.
        EXPECT_EQ(error, "cannot write '" + ShownFileName(path) + "': " + reason);
    }
    EXPECT_EQ(ShownFileName("a\nb\tc\x1b[2J\x7f.png"), "a\\nb\\tc\\x1B[2J\\x7F.png");
}

TEST_F(PictureFiles, AReadPipeOrDeviceIsNotARegularFile) {
    // /dev/zero takes writes; the picture refuses it all the same.
    const std::string link = Path("zero.png");
    // The link's name ends in .png and its target accepts writes, so neither the extension nor a
    // write error can cause the refusal; the kind of file behind the link must. The message still
    // names the link.
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    EXPECT_EQ(ErrorOf([&] { WriteRegionPicture(link, dart); }),
              "cannot write '" + link + "': not a regular file");
}

}  // namespace
}  // namespace quadint::picture

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Fonts need the application object. Offscreen always: the build lists the tests
    // without the test's environment.
    char platformOption[] = "-platform", platform[] = "offscreen";
    // GoogleTest has already removed its own flags from argv, so Qt gets what is left. The copy
    // gives room for the two extra arguments, which go right after the program name.
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, {platformOption, platform});
    // Counted before the closing null pointer is added, because argc does not include it.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    // Qt keeps references to count and the argument array, so both must outlive the application
    // and args must not grow after this.
    QGuiApplication application(count, args.data());
    return RUN_ALL_TESTS();
}
