// What the picture of the region B shows, worked out without a painter: the shapes in
// the plane, the grid lines quadint lays, the view that fits them at equal scale in x
// and y, the axis ticks and the caption. The painter (RegionPicture.h) only draws this.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "integration/Calculation.h"
#include "integration/Region.h"

namespace quadint::picture {

// The scene works on the plane's coordinates divided by 16, an exact scaling, so that
// sums and differences of corners near the extended range stay finite.
inline constexpr long double kWorldScale = 16;

// The smallest extent a view shows, in world units and as a part of the distance from
// the origin: smaller steps than that could not be told apart in 64 bits.
inline constexpr long double kSmallestExtent = 1e-4900L / kWorldScale;
inline constexpr long double kSmallestRelativeExtent = 1e-15L;

// More lines than this in one direction are thinned.
inline constexpr std::uint64_t kMaxGridLines = 20;

struct WorldPoint {
    long double x = 0, y = 0;
};

struct Segment {
    WorldPoint a, b;
};

// One quadrilateral quadint integrates (a triangle has its last two corners equal),
// with the grid lines drawn of it.
struct GridPart {
    std::array<WorldPoint, 4> corners;
    std::vector<Segment> lines;
};

struct RegionScene {
    bool finite = true;  // false: a corner is not a number; only the caption shows
    Region region;
    std::array<WorldPoint, 4> corners;
    std::vector<GridPart> parts;             // one; two for a non-convex B; none for a crossed one
    std::optional<Segment> diagonal;         // non-convex: the split
    std::vector<std::size_t> crossingSides;  // crossed: the sides that meet (0..3)
    std::vector<WorldPoint> crossingPoints;  // crossed: where they cross, where it is one point
    bool hasArea = true;
    std::string title;     // what B is, and what quadint does with it
    std::string gridLine;  // the grid, and how it was thinned
};

RegionScene MakeScene(const CalculationInput& input);

// Every how many grid lines one is drawn: 1 up to kMaxGridLines intervals, else the
// smallest of 2, 5, 10, 20, 50, ... that leaves at most kMaxGridLines of them.
std::uint64_t GridStep(std::uint64_t count);

// The grid lines drawn for `count` intervals: 0, step, 2 step, ... and always count.
std::vector<std::uint64_t> GridIndices(std::uint64_t count);

// "1st", "2nd", "3rd", "4th", "11th", "22nd", ...
std::string Ordinal(std::uint64_t n);

// The mapping of the reference square onto a quadrilateral, as quadint computes it.
WorldPoint MapCorners(const std::array<WorldPoint, 4>& p, long double xi, long double eta);

// The world shown in a pixel rectangle, the same number of pixels per unit in x and y.
struct View {
    double left = 0, top = 0, width = 0, height = 0;  // the plot, in pixels
    long double minX = 0, minY = 0;                   // the world at its left and bottom edges
    long double pixelsPerUnit = 1;                    // pixels per world unit

    long double MaxX() const { return minX + width / pixelsPerUnit; }
    long double MaxY() const { return minY + height / pixelsPerUnit; }
    double PixelX(long double x) const;
    double PixelY(long double y) const;
};

// Fits the corners into the plot rectangle with `inset` pixels kept free on every side,
// centred. A region without extent (one point, a segment along an axis) and one tiny
// beside its distance from the origin get a view wide enough for ticks to tell apart.
View FitView(const std::array<WorldPoint, 4>& corners, double left, double top, double width,
             double height, double inset);

struct Tick {
    double pixel = 0;  // along the axis
    std::string label;
};

// The ticks of one axis between the world values lo and hi, drawn from pixelLo
// (pixelSign +1: rightwards, -1: upwards) at pixelsPerUnit: a step of 1, 2 or 5 times a
// power of ten, the smallest that leaves `spacing` pixels between ticks and, with
// labelWidth, room for the labels.
std::vector<Tick> AxisTicks(long double lo, long double hi, double pixelLo, int pixelSign,
                            long double pixelsPerUnit, double spacing, char decimalSeparator,
                            const std::function<double(const std::string&)>& labelWidth = {});

// A tick's label: digits times ten to the power of exponent, exactly. Plain notation
// with -exponent places when `plain` ("0.5", "1.0", "200"), else "d.dddEn" with
// trailing zeros dropped ("2E300", "-1.5E-7").
std::string TickLabel(std::int64_t digits, int exponent, bool plain, char decimalSeparator);

}  // namespace quadint::picture
