/*
 * Works out what a picture of B shows, without painting: its shape and words, the scale that fits
 * it into a rectangle, and the ticks of its axes. MakeScene rejects corners that are not finite,
 * scales the others to world units, has the region classified and split, and then adds the grid
 * lines, the diagonal or the crossing points and the texts. FitView and AxisTicks are used
 * afterwards, once the plot's rectangle is known. GridStep serves both the lines and the caption,
 * so the words match what is drawn. World values stay long double throughout and become double
 * only as pixels.
 */
#include "picture/RegionScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quadint::picture {
namespace {

// World units are the plane's divided by kWorldScale; AxisTicks multiplies the factor back in, so
// the axes show the plane's numbers.
std::array<WorldPoint, 4> WorldCorners(const Corners& p) {
    const std::array<long double, 4> xs = CornerXs(p), ys = CornerYs(p);
    std::array<WorldPoint, 4> w;
    for (std::size_t k = 0; k < 4; ++k) w[k] = {xs[k] / kWorldScale, ys[k] / kWorldScale};
    return w;
}

bool Finite(const Corners& p) {
    for (long double v : CornerXs(p))
        if (!std::isfinite(v)) return false;
    for (long double v : CornerYs(p))
        if (!std::isfinite(v)) return false;
    return true;
}

// The xi (or eta) of grid line i, as the integration computes it.
long double GridCoordinate(std::uint64_t i, std::uint64_t count) {
    // A count of 4 gives h = 0.5 and the values -1, -0.5, 0, 0.5, 1. The count must not be 0,
    // which MakePart sees to.
    const long double h = 2.0L / static_cast<long double>(count);
    return h * static_cast<long double>(i) - 1;
}

GridPart MakePart(const std::array<WorldPoint, 4>& corners, std::uint64_t XCount,
                  std::uint64_t YCount) {
    GridPart part{corners, {}};
    if (XCount > 0) {
        for (std::uint64_t i : GridIndices(XCount)) {
            // With xi fixed the mapping is linear in eta, so the line is straight and its ends at
            // eta = -1 and 1 describe all of it.
            const long double xi = GridCoordinate(i, XCount);
            part.lines.push_back({MapCorners(corners, xi, -1), MapCorners(corners, xi, 1)});
        }
    }
    if (YCount > 0) {
        for (std::uint64_t j : GridIndices(YCount)) {
            const long double eta = GridCoordinate(j, YCount);
            part.lines.push_back({MapCorners(corners, -1, eta), MapCorners(corners, 1, eta)});
        }
    }
    return part;
}

// Where segments ab and cd cross, when that is a single point. Worked out on copies
// scaled to the unit, so that the products cannot overflow.
std::optional<WorldPoint> CrossingPoint(WorldPoint a, WorldPoint b, WorldPoint c, WorldPoint d) {
    long double size = 0;
    for (const WorldPoint& p : {a, b, c, d})
        size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
    // All four points are the origin: there is no single crossing, and ilogb(0) would give no
    // usable exponent.
    if (size == 0) return std::nullopt;
    // For a size of 48 the exponent is 5 and the largest coordinate becomes 1.5; all scaled values
    // stay below 2 in magnitude. Scaling by a power of two changes only exponents, so it adds no
    // rounding.
    const int exponent = std::ilogb(size);
    for (WorldPoint* p : {&a, &b, &c, &d}) {
        p->x = std::scalbn(p->x, -exponent);
        p->y = std::scalbn(p->y, -exponent);
    }
    const long double d1x = b.x - a.x, d1y = b.y - a.y, d2x = d.x - c.x, d2y = d.y - c.y;
    const long double denominator = d1x * d2y - d1y * d2x;
    if (denominator == 0) return std::nullopt;  // parallel: they overlap along a stretch
    // The crossing is a + t (b - a); the cross product with d - c removes the other segment's
    // unknown. For (0,0)-(2,2) and (0,2)-(2,0), t is 0.5 and the point (1,1).
    const long double t = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / denominator;
    // Written as a negation so that a NaN is turned away too. Only the place on ab is tested;
    // MakeScene asks only about sides the region reports as meeting.
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    return WorldPoint{std::scalbn(a.x + t * d1x, exponent), std::scalbn(a.y + t * d1y, exponent)};
}

// Corners apart, but closer than any view of them can show (see FitView).
bool TooSmallToShow(const std::array<WorldPoint, 4>& c) {
    long double size = 0, extent = 0;
    for (const WorldPoint& p : c) {
        size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
        for (const WorldPoint& q : c)
            extent = std::max({extent, std::fabs(p.x - q.x), std::fabs(p.y - q.y)});
    }
    // An extent of 0 is a single point, which FitView shows at a scale of its own, so it does not
    // count as too small.
    return extent > 0 && extent < std::max(size * kSmallestRelativeExtent, kSmallestExtent);
}

std::string CountText(std::uint64_t count) {
    return std::to_string(count);
}

// How many lines `count` intervals have: count + 1, which may not fit the type.
std::string LineCountText(std::uint64_t count) {
    // Adding 1 to the largest count would wrap to 0, so 2^64 is spelled out.
    return count == std::numeric_limits<std::uint64_t>::max() ? "18446744073709551616"
                                                              : std::to_string(count + 1);
}

std::string LinesDrawn(std::uint64_t count, const char* axis) {
    if (count == 0) return std::string("no ") + axis + " lines (a count of 0)";
    const std::uint64_t step = GridStep(count);
    if (step == 1) return "all " + LineCountText(count) + " " + axis + " lines";
    // With a step of 5, a count of 200 reads "every 5th of the 201 X lines".
    return "every " + Ordinal(step) + " of the " + LineCountText(count) + " " + axis + " lines";
}

std::string GridCaption(std::uint64_t XCount, std::uint64_t YCount, bool triangles) {
    std::string text = "Grid " + CountText(XCount) + " x " + CountText(YCount);
    if (triangles) text += " on each triangle";
    // The short form needs lines in both directions. A count of 0 also has step 1, hence the
    // separate tests: unthinned, 0 x 4 reads "Grid 0 x 4: no X lines (a count of 0) and all 5 Y
    // lines drawn."
    if (XCount > 0 && YCount > 0 && GridStep(XCount) == 1 && GridStep(YCount) == 1)
        return text + ": every grid line drawn.";
    const bool thinned = GridStep(XCount) > 1 || GridStep(YCount) > 1;
    return text + (thinned ? ", thinned for reading: " : ": ") + LinesDrawn(XCount, "X") + " and " +
           LinesDrawn(YCount, "Y") + " drawn.";
}

// Reads the region, hasArea and the corners, so MakeScene must have set these before the call.
std::string Title(const RegionScene& scene) {
    const Region& r = scene.region;
    switch (r.kind) {
        case RegionKind::Convex:
            return "B is convex: quadint integrates over the mapped grid as it is.";
        case RegionKind::Degenerate: {
            if (scene.hasArea)
                return "B is degenerate (a straight or repeated corner): the mapped grid still "
                       "covers it once.";
            const auto& c = scene.corners;
            const bool onePoint = std::all_of(c.begin(), c.end(), [&](const WorldPoint& p) {
                return p.x == c[0].x && p.y == c[0].y;
            });
            return onePoint ? "B is degenerate: its corners are one point, it has no area."
                            : "B is degenerate: its corners lie on one line, it has no area.";
        }
        case RegionKind::NonConvex: {
            const auto corner = static_cast<std::size_t>(r.reflex);
            const std::string reflex = CornerName(corner);
            const std::string opposite = CornerName(corner + 2);
            return "B is non-convex, with a reflex corner at " + reflex +
                   ": quadint splits it along " + reflex + opposite +
                   " and integrates the two triangles.";
        }
        case RegionKind::Crossed:
            return "B is crossed and refused. " + CrossedRegionMessage(r) + ".";
    }
    return {};
}

}  // namespace

std::uint64_t GridStep(std::uint64_t count) {
    if (count <= kMaxGridLines) return 1;
    // 1, 2, 5, 10, 20, 50, ...: the largest needed is below 2^64 / 10, so no step overflows.
    std::uint64_t step = 1;
    for (int k = 0;; ++k) {
        // count / step rounded up, without the sum count + step - 1 that could overflow. A count
        // of 1001 at step 10 makes 101 intervals, the last one short.
        const std::uint64_t intervals = count / step + (count % step != 0);
        if (intervals <= kMaxGridLines) return step;
        // The factors 2, 2.5 and 2 take turns. Halving before multiplying by 5 stays whole,
        // because the step is then 2, 20, 200 and so on.
        step = k % 3 == 1 ? step / 2 * 5 : step * 2;
    }
}

std::vector<std::uint64_t> GridIndices(std::uint64_t count) {
    std::vector<std::uint64_t> indices;
    if (count == 0) return indices;
    const std::uint64_t step = GridStep(count);
    // Stops a step short of count, so that i never passes it; count closes the grid.
    for (std::uint64_t i = 0;; i += step) {
        indices.push_back(i);
        // For a count of 7 and a step of 2 the indices are 0, 2, 4, 6 and then 7. The last gap may
        // be shorter, but B's far edge always gets its line, and no index comes twice.
        if (count - i <= step) break;
    }
    indices.push_back(count);
    return indices;
}

std::string Ordinal(std::uint64_t n) {
    const char* suffix = "th";
    // 11, 12 and 13 keep "th", and so do 111 or 212; 21 gives "21st" and 103 "103rd".
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1) suffix = "st";
        if (n % 10 == 2) suffix = "nd";
        if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

// The bilinear mapping of the square from -1 to 1 onto the four corners: (-1,-1) gives the first,
// (1,-1) the second, (1,1) the third, (-1,1) the fourth. At a corner one weight is 4 and the
// others 0, which the factor 0.25 brings back to 1; the centre gives the average of the four.
WorldPoint MapCorners(const std::array<WorldPoint, 4>& p, long double xi, long double eta) {
    const long double n1 = (1 - xi) * (1 - eta), n2 = (1 + xi) * (1 - eta);
    const long double n3 = (1 + xi) * (1 + eta), n4 = (1 - xi) * (1 + eta);
    return {(p[0].x * n1 + p[1].x * n2 + p[2].x * n3 + p[3].x * n4) * 0.25L,
            (p[0].y * n1 + p[1].y * n2 + p[2].y * n3 + p[3].y * n4) * 0.25L};
}

RegionScene MakeScene(const CalculationInput& input) {
    RegionScene scene;
    // Must come first: a NaN or an infinity would spoil every later step. Only the title and the
    // flag are set, so callers have to test `finite` before using the rest.
    if (!Finite(input.corners)) {
        scene.finite = false;
        scene.title = "A corner is not a finite number: there is no region to draw.";
        return scene;
    }
    scene.corners = WorldCorners(input.corners);
    // Classified from the input's own corners, not from the scaled copies.
    scene.region = ClassifyRegion(input.corners);
    const Region& r = scene.region;
    // A single corner with a real turn is enough for an area; when all turns are 0, the corners
    // lie on one line or in one point.
    scene.hasArea = std::any_of(r.turns.begin(), r.turns.end(), [](int t) { return t != 0; });

    for (const Corners& part : RegionParts(input.corners, r))
        scene.parts.push_back(MakePart(WorldCorners(part), input.XCount, input.YCount));
    switch (r.kind) {
        case RegionKind::Convex:
        case RegionKind::Degenerate:
            break;
        case RegionKind::NonConvex: {
            const auto reflex = static_cast<std::size_t>(r.reflex);
            scene.diagonal = Segment{scene.corners[reflex], scene.corners[(reflex + 2) % 4]};
            break;
        }
        case RegionKind::Crossed: {
            const auto& c = scene.corners;
            // Only opposite sides can cross: side 0 with side 2, side 1 with side 3. The modulo
            // closes side 3 back to the first corner.
            for (std::size_t side : {0u, 1u}) {
                if (side == 0 ? !r.sides02Meet : !r.sides13Meet) continue;
                scene.crossingSides.push_back(side);
                scene.crossingSides.push_back(side + 2);
                // Sides that overlap along a stretch have no single crossing: they are still
                // listed as crossing sides, but without a point.
                if (auto p = CrossingPoint(c[side], c[side + 1], c[side + 2], c[(side + 3) % 4]))
                    scene.crossingPoints.push_back(*p);
            }
            break;
        }
    }
    scene.title = Title(scene);
    if (TooSmallToShow(scene.corners))
        scene.title += " At this distance from the origin B is too small to show its shape.";
    scene.gridLine = r.kind == RegionKind::Crossed
                         ? "No grid: nothing is integrated."
                         : GridCaption(input.XCount, input.YCount, r.kind == RegionKind::NonConvex);
    return scene;
}

double View::PixelX(long double x) const {
    // Computed in long double and limited before the conversion, so a point far outside the view
    // becomes a large but finite pixel.
    const long double p = left + (x - minX) * pixelsPerUnit;
    return static_cast<double>(std::clamp(p, -1e7L, 1e7L));
}

double View::PixelY(long double y) const {
    // Counted up from the bottom edge, since y grows upwards: with top 10, height 100, minY 0 and
    // 10 pixels per unit, y = 2 lands on 90.
    const long double p = top + height - (y - minY) * pixelsPerUnit;
    return static_cast<double>(std::clamp(p, -1e7L, 1e7L));
}

View FitView(const std::array<WorldPoint, 4>& corners, double left, double top, double width,
             double height, double inset) {
    // At least one pixel each way, so the scale below stays positive even in an empty rectangle.
    View v{left, top, std::max(width, 1.0), std::max(height, 1.0), 0, 0, 1};
    long double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const WorldPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const long double spanX = maxX - minX, spanY = maxY - minY;
    const long double size =
        std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)});
    // The smallest extent shown: a point gets its distance from the origin (or 1), a
    // region too small to tell its ticks apart in 64 bits gets 1E-15 of that distance.
    const long double smallest = spanX == 0 && spanY == 0
                                     ? (size > 0 ? size : 1 / kWorldScale)
                                     : std::max(size * kSmallestRelativeExtent, kSmallestExtent);
    const long double w = std::max(v.width - 2 * inset, 1.0);
    const long double h = std::max(v.height - 2 * inset, 1.0);
    // One scale for both axes, the smallest of the limits, so shapes keep their proportions. A
    // region 4 by 1 in a plot of 400 by 300 with an inset of 50 could take 75 across and 200 up;
    // 75 is used. A span of 0 sets no limit of its own.
    long double ppu = std::min(w, h) / smallest;
    if (spanX > 0) ppu = std::min(ppu, w / spanX);
    if (spanY > 0) ppu = std::min(ppu, h / spanY);
    v.pixelsPerUnit = ppu;
    // Puts the middle of B in the middle of the rectangle. In the example above, with x from 0 to
    // 4, the view starts at 2 - 200 / 75, about -0.67.
    v.minX = (minX + maxX) / 2 - v.width / 2 / ppu;
    v.minY = (minY + maxY) / 2 - v.height / 2 / ppu;
    return v;
}

// Writes digits x 10^exponent. It works on the decimal digits as text, so no rounding can creep
// into a label.
std::string TickLabel(std::int64_t digits, int exponent, bool plain, char decimalSeparator) {
    const bool negative = digits < 0;
    // The magnitude as unsigned: -INT64_MIN does not fit the signed type.
    std::string s = std::to_string(negative ? 0 - static_cast<std::uint64_t>(digits)
                                            : static_cast<std::uint64_t>(digits));
    if (plain) {
        if (exponent >= 0) {
            // Zero stays "0" and does not become "000".
            if (digits != 0) s.append(static_cast<std::size_t>(exponent), '0');
        } else {
            const std::size_t places = static_cast<std::size_t>(-exponent);
            // Leading zeros leave at least one digit before the separator: 5 with exponent -2
            // becomes "005" and then "0.05".
            if (s.size() <= places) s.insert(0, places + 1 - s.size(), '0');
            s.insert(s.size() - places, 1, decimalSeparator);
        }
    } else {
        if (digits == 0) return "0";
        // The power that belongs to the first digit: 1500 with exponent 3 has power 6 and is
        // written "1.5E6".
        const long long power = static_cast<long long>(s.size()) - 1 + exponent;
        std::string rest = s.substr(1);
        // When only zeros follow, find_last_not_of gives npos, and npos + 1 is 0, so the whole
        // rest goes.
        rest.erase(rest.find_last_not_of('0') + 1);
        s = s.substr(0, 1);
        if (!rest.empty()) s += decimalSeparator + rest;
        s += "E" + std::to_string(power);
    }
    return negative ? "-" + s : s;
}

std::vector<Tick> AxisTicks(long double lo, long double hi, double pixelLo, int pixelSign,
                            long double pixelsPerUnit, double spacing, char decimalSeparator,
                            const std::function<double(const std::string&)>& labelWidth) {
    std::vector<Tick> ticks;
    // The negated comparisons also catch NaN, for which a plain one would let the code go on.
    if (!(hi > lo) || !std::isfinite(pixelsPerUnit) || !(pixelsPerUnit > 0)) return ticks;
    // The step is m x 10^e in the plane, m x 10^e / 16 in the world; worked out from
    // logarithms, since 10^e itself may lie beyond the extended range.
    const long double smallest = spacing / pixelsPerUnit;  // world units
    if (!(smallest > 0) || !std::isfinite(smallest)) return ticks;
    const long double logStep = std::log10(smallest) + std::log10(kWorldScale);
    int e = static_cast<int>(std::floor(logStep));
    const long double mantissa = std::pow(10.0L, logStep - e);
    // Rounded up to 1, 2, 5 or 10, so ticks are never closer than `spacing`: a wanted step of 0.3
    // in the plane has e = -1 and mantissa 3, and becomes 0.5.
    int m = mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 5 ? 5 : 10;
    if (m == 10) m = 1, ++e;

    for (int attempt = 0; attempt < 40; ++attempt) {
        const long double step = m * (std::pow(10.0L, e - 1) * (10 / kWorldScale));
        // Ticks are the whole multiples of the step inside the range. At a scale of 16, a step of
        // 1 is 0.0625 in the world, and the range from -0.1 to 0.3 gets n = -1 to 4.
        const long double first = std::ceil(lo / step), last = std::floor(hi / step);
        // A step too fine for 64-bit tick numbers, or one no tick falls on: no ticks.
        if (!(step > 0) || !std::isfinite(step) || std::fabs(first) > 1e17L ||
            std::fabs(last) > 1e17L || last - first > 1000)
            return {};
        ticks.clear();
        std::int64_t largest = 0;
        for (long double n = first; n <= last; ++n)
            largest = std::max(largest, static_cast<std::int64_t>(std::fabs(n)) * m);
        // The power of ten of the largest label: 50 with e = -1 is 5.0, so 0. One decision covers
        // the whole axis, and plain and E forms do not mix on it.
        const int largestPower = static_cast<int>(std::to_string(largest).size()) - 1 + e;
        // Plain numbers while they stay short or near 1; "1E-7", "2E300" otherwise.
        const bool plain = e >= -20 && largestPower >= -4 && largestPower <= 6;
        double widest = 0;
        for (long double n = first; n <= last; ++n) {
            // The difference from `lo` is taken in long double and only then narrowed; far from
            // the origin neighbouring ticks would otherwise fall together.
            const double pixel =
                pixelLo + pixelSign * static_cast<double>((n * step - lo) * pixelsPerUnit);
            ticks.push_back(
                {pixel, TickLabel(static_cast<std::int64_t>(n) * m, e, plain, decimalSeparator)});
            if (labelWidth) widest = std::max(widest, labelWidth(ticks.back().label));
        }
        // A label and a third of the spacing must fit between two ticks. Without a measuring
        // function the first step is accepted.
        if (!labelWidth || step * pixelsPerUnit >= widest + spacing / 3) return ticks;
        // The labels do not fit: the next step, 1 -> 2 -> 5 -> 10.
        if (m == 5) {
            m = 1;
            ++e;
        } else {
            m = m == 1 ? 2 : 5;
        }
    }
    return ticks;
}

}  // namespace quadint::picture
