/*
 * Draws the region B with its axes, grid and labels through a QPainter, and hands the drawing out
 * as an image, as PNG or SVG bytes, or as a written file. PaintRegion is the centre: it turns the
 * input into a RegionScene, stacks the caption lines, fits the plot under them and paints from
 * back to front: axes, filled parts, grid lines, hatched cells, outline, corner names.
 * Measurements flow the same way: the caption's bottom fixes the plot's top, the layout's view
 * turns world points into pixels, and the outline's corner pixels place the labels. What went
 * where is gathered in a DrawnRegion for the caller. The image and file functions only choose a
 * device and a size around that one drawing.
 */
#include "picture/RegionPicture.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <optional>

#include "picture/RegionScene.h"

namespace quadint::picture {
namespace {

// The colours of the axes and of the caption's grid line; like those in the header they are
// written as AARRGGBB, with FF for opaque.
constexpr QRgb kTickColour = 0xFF4A5563;
constexpr QRgb kFrameColour = 0xFFC9CED6;
constexpr QRgb kTickLineColour = 0xFFEEF1F5;
constexpr QRgb kZeroAxisColour = 0xFFB4BCC6;

// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores.
QColor Colour(QRgb rgba) {
    return QColor::fromRgba(rgba);
}

// Round caps and joins let thick lines that share an end meet without a notch, as the crossing
// sides and the split diagonal do at a corner.
QPen Pen(QRgb rgba, double width, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(Colour(rgba), width, style, Qt::RoundCap, Qt::RoundJoin);
}

// A one-pixel line on a pixel's centre stays sharp with antialiasing on.
double Crisp(double v) {
    // 12.0 and 12.9 both become 12.5, the centre of pixel 12, so a line moves by at most half a
    // pixel.
    return std::floor(v) + 0.5;
}

// The font grows with the picture, within what stays readable.
QFont PictureFont(const QRectF& target) {
    QFont font(QStringLiteral("Liberation Sans"));
    // Where the named family is not installed, the hint makes Qt choose another font without
    // serifs.
    font.setStyleHint(QFont::SansSerif);
    const double side = std::min(target.width(), target.height());
    // One 46th of the shorter side: 600 pixels give 13, anything up to 460 gives 10, and 621 or
    // more gives 14. The size must be set in pixels, because Typography and PaintNote read it back
    // with pixelSize(), which is -1 for a font sized in points.
    font.setPixelSize(std::clamp(static_cast<int>(std::lround(side / 46)), 10, 14));
    return font;
}

// Saves the painter's state for the life of a scope.
class SavedState {
  public:
    // QPainter keeps its states on a stack, so each save needs exactly one restore, in reverse
    // order; tying the pair to a scope holds on early returns and exceptions too.
    explicit SavedState(QPainter& painter) : painter_(painter) { painter_.save(); }
    ~SavedState() { painter_.restore(); }
    // A copy would restore a second time and pop a state that belongs to the caller.
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

  private:
    QPainter& painter_;
};

// One entry of the caption, which may wrap to several rows; each carries its own font and colour,
// since title, grid line, legend and note differ in both.
struct CaptionLine {
    QString text;
    QFont font;
    QRgb colour;
    bool swatch = false;  // a legend line: a sample of the hatching before the text
};

// Diagonal lines `spacing` pixels apart, rising to the right, over the inside of `path`.
void PaintHatching(QPainter& painter, const QPainterPath& path, QRgb colour, double spacing) {
    // Without this the clip set below would stay on and cut off whatever the caller paints next.
    const SavedState saved(painter);
    // Intersected with the clip already in force, so that cells reaching past the plot's edge are
    // not hatched outside it.
    painter.setClipPath(path, Qt::IntersectClip);
    painter.setPen(Pen(colour, 1));
    const QRectF box = path.boundingRect();
    // Each line climbs the box's full height while moving right by the same amount, so the first
    // must start one height left of the box to reach its top left corner. A box 30 wide and 20
    // high with a spacing of 5 takes d from -20 to 25, ten lines. The spacing must be positive or
    // the loop would not end; the callers pass 3 or more.
    for (double d = -box.height(); d < box.width(); d += spacing)
        painter.drawLine(QPointF(box.left() + d, box.bottom()),
                         QPointF(box.left() + d + box.height(), box.top()));
}

// The marks' look: a light tint, hatching and an outline.
void PaintMarkedArea(QPainter& painter, const QPainterPath& area, double spacing) {
    QColor tint = Colour(kUnresolvedColour);
    // 40 of 255, faint enough for the fill and the grid lines underneath to show through.
    tint.setAlpha(40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawPath(area);
    PaintHatching(painter, area, kUnresolvedColour, spacing);
    // With the tint's brush still set, the second drawPath would fill the area again and darken
    // it. The outline comes last so that it lies over the ends of the hatching.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Pen(kUnresolvedColour, 1.5));
    painter.drawPath(area);
}

// Draws the lines wrapped to the area's width, one under the other; returns the bottom.
// A legend line's sample goes to `swatch`.
double PaintCaption(QPainter& painter, const QRectF& area, const std::vector<CaptionLine>& lines,
                    QRectF* swatch = nullptr) {
    // The running top of the next line; with no lines the area's top is returned unchanged.
    double y = area.top();
    for (const CaptionLine& line : lines) {
        painter.setFont(line.font);
        double indent = 0;
        if (line.swatch) {
            const double side = QFontMetricsF(line.font).ascent();
            // The sample is a square as high as the font's ascent, so it stands level with the
            // capitals of the legend's first row.
            const QRectF sample(area.left() + 0.5, y + 1.5, side, side);
            QPainterPath path;
            path.addRect(sample);
            // A third of the side gives a few strokes even in so small a square: an ascent of 12
            // puts them 4 pixels apart. The floor of 3 keeps them distinct in a smaller font.
            PaintMarkedArea(painter, path, std::max(3.0, side / 3));
            if (swatch) *swatch = sample;
            // The sample's side and 0.6 of it as a gap. The whole text box is shifted by this, so
            // the wrapped rows line up with the first one.
            indent = std::round(side * 1.6);
        }
        painter.setPen(Colour(line.colour));
        // The height is practically unlimited: only the width makes the text wrap, and the rows it
        // really took come back in `used`.
        const QRectF box(area.left() + indent, y, area.width() - indent, 1e5);
        QRectF used;
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, line.text, &used);
        // The drawn text's own bottom, so a line that wrapped to three rows pushes the next one
        // down by three.
        y = used.bottom() + 1;
    }
    return y;
}

// The legend of the marks: what the hatching means and how many cells it covers.
QString MarksLegend(const UnresolvedMarks& marks) {
    // The total cannot be less than the spans held, so a caller that fills in spans and leaves
    // count at 0 still gets a true legend: 3 spans with count 0 read as 3 blocks.
    const std::uint64_t count = std::max<std::uint64_t>(marks.count, marks.spans.size());
    QString text =
        QStringLiteral("Hatched: where the grid does not resolve f (%1 %2")
            .arg(count)
            .arg(count == 1 ? QStringLiteral("block of cells") : QStringLiteral("blocks of cells"));
    // With count 5000 and 1000 spans kept the text says "5000 blocks of cells, the first 1000
    // drawn".
    if (count > marks.spans.size())
        text += QStringLiteral(", the first %1 drawn").arg(marks.spans.size());
    return text + QStringLiteral(").");
}

// A vector too short to have a direction becomes the null point, which LabelDirection tests for to
// move on to its next choice.
QPointF Unit(QPointF v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 1e-9 ? v / length : QPointF();
}

// Where a corner's label goes: outwards along the bisector of its angle (inwards at a
// reflex corner, where the outside is), else away from the middle, else up and right.
QPointF LabelDirection(const std::array<QPointF, 4>& px, std::size_t k, bool reflex,
                       QPointF middle) {
    // k + 3 is the corner before, written without a subtraction that would wrap at k = 0. Both
    // sides are brought to length 1 first, so the sum halves the angle whatever their lengths.
    // With one neighbour to the right and one above, the sum is (1, -1) in pixels, where y grows
    // downwards, and its negative sends the label left and down.
    const QPointF sum = Unit(px[(k + 3) % 4] - px[k]) + Unit(px[(k + 1) % 4] - px[k]);
    QPointF direction = Unit(reflex ? sum : -sum);
    // At a straight corner the two unit vectors cancel and leave no bisector.
    if (direction.isNull()) direction = Unit(px[k] - middle);
    // The corner is the middle itself, as when all four coincide. The negative y points up on the
    // screen.
    if (direction.isNull()) direction = QPointF(M_SQRT1_2, -M_SQRT1_2);
    return direction;
}

// The fonts and spacings of a picture, from the size of its target.
struct Typography {
    // Bold and italic start as copies of the regular font and so share its pixel size; the metrics
    // are the regular font's, and PaintCornerNames makes its own for the bold one.
    explicit Typography(const QRectF& target)
        : font(PictureFont(target)), bold(font), italic(font), metrics(font) {
        bold.setBold(true);
        italic.setItalic(true);
        em = font.pixelSize();
        // Whole pixels, so that edges derived from them stay on the pixel grid: an em of 13 gives
        // a pad of 12, a tick of 5 and a gap of 5.
        pad = std::round(em * 0.9);
        tick = std::round(em * 0.4);
        gap = std::round(em * 0.4);
    }

    // Members are initialised in the order of declaration, so font must stay ahead of the three
    // built from it.
    QFont font, bold, italic;
    QFontMetricsF metrics;
    double em = 0, pad = 0, tick = 0, gap = 0;
};

// Where the plot goes, the view it shows and the numbers on its axes.
struct PlotLayout {
    // These belong together: the view was fitted to exactly this rectangle, and the ticks' pixels
    // were computed from that view. Changing one alone would shift the numbers against the
    // drawing.
    QRectF plot;
    View view;
    std::vector<Tick> xTicks, yTicks;
};

// The plot under the caption: a row above it for the name "y", the x numbers below, the
// y numbers to its left, room for the name "x" to its right. None when the area leaves
// too little room for a readable plot.
std::optional<PlotLayout> LayOutPlot(const RegionScene& scene, const QRectF& area,
                                     double captionBottom, const Typography& type, char separator) {
    const QFontMetricsF& metrics = type.metrics;
    const double top = captionBottom + type.gap + metrics.height();
    const double bottom = area.bottom() - metrics.height() - type.tick - type.gap;
    const double right =
        area.right() - metrics.horizontalAdvance(QStringLiteral("x")) - 2 * type.gap;
    // Measured before the y numbers take their share of the width: with an em of 13 the plot needs
    // 52 pixels of height, and 130 of width with those numbers included.
    if (bottom - top < type.em * 4 || right - area.left() < type.em * 10) return std::nullopt;

    const auto labelWidth = [&](const std::string& s) {
        return metrics.horizontalAdvance(QString::fromStdString(s));
    };
    // AxisTicks wants a label's extent along its axis. On the y axis that is the height of a row,
    // the same for every label.
    const auto labelHeight = [&](const std::string&) { return metrics.height(); };
    // The y numbers' width decides the plot's, which decides the numbers: settle it.
    PlotLayout layout;
    // A first guess of ordinary width, so that the first pass is often close already.
    double yNumbersWidth = metrics.horizontalAdvance(QStringLiteral("-0.0"));
    // Each pass lays out the plot beside the last known width and measures the numbers that
    // result. It ends when the width moves by less than half a pixel, or after three passes, since
    // two widths could alternate for ever. Either way plot, view and y ticks come from the same
    // pass.
    for (int pass = 0; pass < 3; ++pass) {
        layout.plot = QRectF(QPointF(std::round(area.left() + yNumbersWidth + type.tick + type.gap),
                                     std::round(top)),
                             QPointF(std::round(right), std::round(bottom)));
        const QRectF& plot = layout.plot;
        // The inset of 2.4 em on each side keeps B away from the frame and leaves room for the
        // corners' names.
        layout.view = FitView(scene.corners, plot.left(), plot.top(), plot.width(), plot.height(),
                              type.em * 2.4);
        // The pixels run from the plot's bottom with sign -1, because y grows upwards in the world
        // and downwards on the screen.
        layout.yTicks = AxisTicks(layout.view.minY, layout.view.MaxY(), plot.bottom(), -1,
                                  layout.view.pixelsPerUnit, type.em * 3, separator, labelHeight);
        double widest = metrics.horizontalAdvance(QStringLiteral("0"));
        for (const Tick& t : layout.yTicks) widest = std::max(widest, labelWidth(t.label));
        if (std::fabs(widest - yNumbersWidth) < 0.5) break;
        yNumbersWidth = widest;
    }
    // Left until the plot is settled: the x numbers stand below it and do not change its width.
    layout.xTicks = AxisTicks(layout.view.minX, layout.view.MaxX(), layout.plot.left(), 1,
                              layout.view.pixelsPerUnit, type.em * 4, separator, labelWidth);
    return layout;
}

// Axes: light lines at the ticks, darker ones through the origin, the frame, the numbers
// and the axes' names.
void PaintAxes(QPainter& painter, const QRectF& target, const PlotLayout& layout,
               const Typography& type) {
    const QRectF& plot = layout.plot;
    const View& view = layout.view;
    const QFontMetricsF& metrics = type.metrics;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Pen(kTickLineColour, 1));
    for (const Tick& t : layout.xTicks)
        painter.drawLine(QPointF(Crisp(t.pixel), plot.top()),
                         QPointF(Crisp(t.pixel), plot.bottom()));
    for (const Tick& t : layout.yTicks)
        painter.drawLine(QPointF(plot.left(), Crisp(t.pixel)),
                         QPointF(plot.right(), Crisp(t.pixel)));
    painter.setPen(Pen(kZeroAxisColour, 1));
    // The comparisons are strict, so an axis that would fall on the edge of the view is left to
    // the frame. The line is painted after the tick lines and covers the light one at 0.
    if (view.minX < 0 && 0 < view.MaxX()) {
        const double x = Crisp(view.PixelX(0));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    if (view.minY < 0 && 0 < view.MaxY()) {
        const double y = Crisp(view.PixelY(0));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(Pen(kFrameColour, 1));
    // Half a pixel inwards on each side puts the frame's line on pixel centres, inside the rounded
    // plot rectangle.
    painter.drawRect(plot.adjusted(0.5, 0.5, -0.5, -0.5));

    painter.setFont(type.font);
    painter.setPen(Pen(kTickColour, 1));
    for (const Tick& t : layout.xTicks) {
        const double x = Crisp(t.pixel);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + type.tick));
        // The box is far wider than a number and centred on the tick, so the alignment alone puts
        // the number in the middle.
        painter.drawText(QRectF(x - 200, plot.bottom() + type.tick + 1, 400, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(t.label));
    }
    for (const Tick& t : layout.yTicks) {
        const double y = Crisp(t.pixel);
        painter.drawLine(QPointF(plot.left() - type.tick, y), QPointF(plot.left(), y));
        // The box ends just before the tick mark and starts at the target's edge, not at the
        // padded area, which leaves the numbers some slack.
        painter.drawText(
            QRectF(target.left(), y - metrics.height() / 2,
                   plot.left() - type.tick - type.gap / 2 - target.left(), metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(t.label));
    }
    painter.setFont(type.italic);
    painter.drawText(QRectF(plot.right() + type.gap, plot.bottom() - metrics.height() / 2, 100,
                            metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("x"));
    painter.drawText(QRectF(target.left(), plot.top() - type.gap / 2 - metrics.height(),
                            plot.left() - type.gap - target.left(), metrics.height()),
                     Qt::AlignRight | Qt::AlignBottom, QStringLiteral("y"));
}

// World points to the plot's pixels.
struct ToPixels {
    // Only a reference, so the layout that holds the view must outlive this object.
    const View& view;

    QPointF operator()(const WorldPoint& p) const {
        return QPointF(view.PixelX(p.x), view.PixelY(p.y));
    }
    QPolygonF operator()(const std::array<WorldPoint, 4>& c) const {
        return QPolygonF({(*this)(c[0]), (*this)(c[1]), (*this)(c[2]), (*this)(c[3])});
    }
};

// The parts integrated over (B, or its two triangles), filled, and their grids.
void PaintParts(QPainter& painter, const RegionScene& scene, const ToPixels& at) {
    const QRgb fills[2] = {kFillColour, kSecondFillColour};
    const QRgb grids[2] = {kGridColour, kSecondGridColour};
    // The bound of 2 keeps k inside the two colour tables. All fills are painted before any grid
    // line; in a single loop the second triangle's fill would cover the first one's lines along
    // the shared diagonal.
    for (std::size_t k = 0; k < scene.parts.size() && k < 2; ++k) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colour(fills[k]));
        painter.drawPolygon(at(scene.parts[k].corners));
    }
    painter.setBrush(Qt::NoBrush);
    for (std::size_t k = 0; k < scene.parts.size() && k < 2; ++k) {
        painter.setPen(Pen(grids[k], 1));
        // Two end points are enough, since the mapping keeps each grid line straight.
        for (const Segment& s : scene.parts[k].lines) painter.drawLine(at(s.a), at(s.b));
    }
}

// The cells where f is not resolved, hatched as one area over the grid; returns each
// cell's outline in pixels.
std::vector<QPolygonF> PaintMarks(QPainter& painter, const RegionScene& scene, const ToPixels& at,
                                  const std::vector<CellSpan>& spans, double em) {
    std::vector<QPolygonF> cells;
    QPainterPath area;
    // Under the default odd-even rule, places covered by two cells of the same direction would
    // turn into holes.
    area.setFillRule(Qt::WindingFill);
    for (const CellSpan& s : spans) {
        // A span that names no part of this scene is skipped, so the result can be shorter than
        // `spans`.
        if (s.part < 0 || static_cast<std::size_t>(s.part) >= scene.parts.size()) continue;
        const std::array<WorldPoint, 4>& p = scene.parts[static_cast<std::size_t>(s.part)].corners;
        // The four corners are taken in order around the cell, so its outline does not cross
        // itself. Straight sides between them are exact, because the mapping is linear along each
        // side of a cell.
        const QPolygonF cell({at(MapCorners(p, s.u0, s.v0)), at(MapCorners(p, s.u1, s.v0)),
                              at(MapCorners(p, s.u1, s.v1)), at(MapCorners(p, s.u0, s.v1))});
        cells.push_back(cell);
        area.addPolygon(cell);
        // addPolygon leaves the figure open, without its fourth side.
        area.closeSubpath();
    }
    // simplified() merges touching cells into one shape, so the outline runs around a group and
    // not around each cell in it. An em of 13 puts the strokes 7.8 pixels apart.
    if (!cells.empty()) PaintMarkedArea(painter, area.simplified(), std::max(4.0, em * 0.6));
    return cells;
}

// NonConvex: the reflex corner; 4 (no corner) otherwise.
std::size_t ReflexCorner(const RegionScene& scene) {
    // 4 equals no corner number, so comparisons with it fail as they should. It is no index,
    // though: PaintOutline looks up this corner only when there is a diagonal, which MakeScene
    // sets for NonConvex alone.
    return scene.region.kind == RegionKind::NonConvex
               ? static_cast<std::size_t>(scene.region.reflex)
               : 4;
}

// B's outline (a crossed B's sides dashed, the crossing ones and where they meet marked),
// the split diagonal and the corners; returns the corners' pixels.
std::array<QPointF, 4> PaintOutline(QPainter& painter, const RegionScene& scene, const ToPixels& at,
                                    double em) {
    std::array<QPointF, 4> px;
    // The polygons below are mere outlines because PaintParts and PaintMarkedArea both leave the
    // painter without a brush.
    for (std::size_t k = 0; k < 4; ++k) px[k] = at(scene.corners[k]);
    if (scene.region.kind == RegionKind::Crossed) {
        painter.setPen(Pen(kCrossedSideColour, 1.5, Qt::DashLine));
        painter.drawPolygon(QPolygonF({px[0], px[1], px[2], px[3]}));
        painter.setPen(Pen(kCrossingColour, 3.5));
        // Side k runs from corner k to the next one, and side 3 back to the first. These solid
        // lines go over the dashed outline.
        for (std::size_t side : scene.crossingSides) painter.drawLine(px[side], px[(side + 1) % 4]);
        painter.setPen(Pen(kCrossingColour, 2));
        // Filled white, so the ring hides the lines that meet under it and the spot stands out.
        painter.setBrush(Qt::white);
        for (const WorldPoint& p : scene.crossingPoints) painter.drawEllipse(at(p), 5, 5);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Pen(kOutlineColour, 2));
        painter.drawPolygon(QPolygonF({px[0], px[1], px[2], px[3]}));
    }
    if (scene.diagonal) {
        painter.setPen(Pen(kDiagonalColour, 2.5));
        painter.drawLine(at(scene.diagonal->a), at(scene.diagonal->b));
        painter.setPen(Pen(kDiagonalColour, 2));
        painter.drawEllipse(px[ReflexCorner(scene)], em * 0.7, em * 0.7);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour(kInkColour));
    // Last, so that the dots cover the ends of the sides and of the diagonal.
    for (const QPointF& p : px) painter.drawEllipse(p, 3.5, 3.5);
    return px;
}

// The corners' names in boxes beside them, corners that coincide on the picture under one
// label, each box kept inside the plot.
void PaintCornerNames(QPainter& painter, const RegionScene& scene, const std::array<QPointF, 4>& px,
                      const QRectF& plot, const Typography& type, DrawnRegion& drawn) {
    const QFontMetricsF boldMetrics(type.bold);
    const QPointF middle = (px[0] + px[1] + px[2] + px[3]) / 4;
    const std::size_t reflex = ReflexCorner(scene);
    painter.setFont(type.bold);
    // Marks the corners that an earlier label already covers.
    bool named[4] = {false, false, false, false};
    for (std::size_t k = 0; k < 4; ++k) {
        if (named[k]) continue;
        QString text = QString::fromLatin1(CornerName(k));
        for (std::size_t j = k + 1; j < 4; ++j) {
            // Each later corner is compared with corner k alone, at a distance under 2 pixels. If
            // P1 and P3 fall together, the first round writes "P1, P3" and the round for P3 is
            // skipped.
            if (!named[j] && std::hypot(px[j].x() - px[k].x(), px[j].y() - px[k].y()) < 2) {
                text += QStringLiteral(", ") + QString::fromLatin1(CornerName(j));
                named[j] = true;
            }
        }
        const QPointF direction = LabelDirection(px, k, k == reflex, middle);
        // A margin around the text: 3 pixels left and right, 1 above and below.
        const QSizeF size = boldMetrics.size(0, text) + QSizeF(6, 2);
        // Along the direction just far enough for the box to clear the corner by `clear`
        // pixels in x or in y, whichever comes first.
        const double clear = type.em * 0.5;
        // A starting value that never survives: the direction has length 1, so at least one of the
        // two tests passes. For the direction (0.6, -0.8), a box of 30 by 16 and a clear of 6, x
        // asks for 21 / 0.6 = 35 and y for 14 / 0.8 = 17.5. The shorter one wins, and the box
        // clears the corner upwards.
        double distance = 1e9;
        if (std::fabs(direction.x()) > 1e-6)
            distance = std::min(distance, (size.width() / 2 + clear) / std::fabs(direction.x()));
        if (std::fabs(direction.y()) > 1e-6)
            distance = std::min(distance, (size.height() / 2 + clear) / std::fabs(direction.y()));
        const QPointF centre = px[k] + direction * distance;
        QRectF box(centre - QPointF(size.width() / 2, size.height() / 2), size);
        box.moveLeft(std::clamp(box.left(), plot.left() + 2, plot.right() - 2 - box.width()));
        box.moveTop(std::clamp(box.top(), plot.top() + 2, plot.bottom() - 2 - box.height()));
        painter.setPen(Qt::NoPen);
        // Nearly opaque white: the name stays readable over grid lines, which still show faintly.
        painter.setBrush(QColor(255, 255, 255, 215));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(Colour(kInkColour));
        painter.drawText(box, Qt::AlignCenter, text);
        // Recorded after the box was moved into the plot, so callers get the place where the name
        // really stands.
        drawn.labels.push_back({text, box});
    }
}

}  // namespace

DrawnRegion PaintRegion(QPainter& painter, const QRectF& target, const CalculationInput& input,
                        const PictureOptions& options, const UnresolvedMarks& marks) {
    // The caller's clip, pen, brush, font and render hints come back on every way out, the two
    // early returns included.
    const SavedState saved(painter);
    const RegionScene scene = MakeScene(input);
    DrawnRegion drawn;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setClipRect(target);
    painter.fillRect(target, Qt::white);

    const Typography type(target);
    const QRectF area = target.adjusted(type.pad, type.pad, -type.pad, -type.pad);
    const bool crossed = scene.region.kind == RegionKind::Crossed;
    // The title is in the refusal's colour when there is nothing to integrate over: a crossed B or
    // a corner that is not finite.
    std::vector<CaptionLine> lines{{QString::fromStdString(scene.title), type.bold,
                                    crossed || !scene.finite ? kCrossingColour : kInkColour}};
    if (scene.finite)
        lines.push_back({QString::fromStdString(scene.gridLine), type.font, kTickColour});
    // One flag decides both the legend and the hatching. Marks handed in for a crossed or
    // non-finite input are ignored.
    const bool marked = scene.finite && !crossed && !marks.spans.empty();
    if (marked) lines.push_back({MarksLegend(marks), type.font, kUnresolvedColour, true});
    if (!options.note.empty())
        lines.push_back({QString::fromStdString(options.note), type.italic, kCrossingColour});
    // Taken down before the early returns, so the caption is complete even when no plot follows.
    for (const CaptionLine& line : lines) drawn.caption << line.text;
    const double captionBottom = PaintCaption(painter, area, lines, &drawn.legendSwatch);
    // The scene's corners were never filled in, so there is nothing to lay out; the empty plot
    // rectangle tells the caller so.
    if (!scene.finite) return drawn;

    const std::optional<PlotLayout> layout =
        LayOutPlot(scene, area, captionBottom, type, options.decimalSeparator);
    // Too little room under the caption: the text stays and the plot is left out.
    if (!layout) return drawn;
    drawn.plot = layout->plot;
    drawn.xTicks = static_cast<int>(layout->xTicks.size());
    drawn.yTicks = static_cast<int>(layout->yTicks.size());
    // Before the clip narrows to the plot, since the axes' numbers and names lie outside it.
    PaintAxes(painter, target, *layout, type);

    // The region, clipped to the plot.
    painter.setClipRect(layout->plot);
    const ToPixels at{layout->view};
    PaintParts(painter, scene, at);
    if (marked) drawn.marked = PaintMarks(painter, scene, at, marks.spans, type.em);
    drawn.corners = PaintOutline(painter, scene, at, type.em);
    PaintCornerNames(painter, scene, drawn.corners, layout->plot, type, drawn);
    return drawn;
}

// Fills the target and sets the text as PaintRegion does, with the same font size and padding, so
// a window can switch between the two without a jump.
void PaintNote(QPainter& painter, const QRectF& target, const std::string& note) {
    const SavedState saved(painter);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setClipRect(target);
    painter.fillRect(target, Qt::white);
    QFont italic = PictureFont(target);
    italic.setItalic(true);
    const double pad = std::round(italic.pixelSize() * 0.9);
    PaintCaption(painter, target.adjusted(pad, pad, -pad, -pad),
                 {{QString::fromStdString(note), italic, kCrossingColour}});
}

QImage RenderRegionImage(const CalculationInput& input, QSize size, const PictureOptions& options,
                         const UnresolvedMarks& marks) {
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds whatever was in its memory until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintRegion(painter, QRectF(QPointF(0, 0), size), input, options, marks);
    return image;
}

QByteArray EncodeRegionPicture(PictureFormat format, const CalculationInput& input,
                               const PictureOptions& options, QSize size,
                               const UnresolvedMarks& marks) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (format == PictureFormat::Png) {
        // save() reports failure only by its result; here it becomes an exception, so empty or
        // partial bytes are not returned.
        if (!RenderRegionImage(input, size, options, marks).save(&buffer, "PNG"))
            throw PictureError("cannot encode the picture as PNG");
        return buffer.data();
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // The view box equals the size, so one unit of the painter is one pixel of the picture and the
    // layout matches the PNG's.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // At the web's 96 pixels to the inch a viewer shows it at the size it was drawn for.
    svg.setResolution(96);
    svg.setTitle(QStringLiteral("The region B"));
    // A scene of its own, just for the words: the description carries the caption's text for
    // readers that cannot see the drawing. PaintRegion builds another for itself.
    const RegionScene scene = MakeScene(input);
    svg.setDescription(QString::fromStdString(scene.title + " " + scene.gridLine));
    {
        // The generator writes the document when its painter ends. The inner scope ends it before
        // the buffer is read; otherwise the bytes would be incomplete.
        QPainter painter(&svg);
        if (!painter.isActive()) throw PictureError("cannot start the SVG picture");
        PaintRegion(painter, QRectF(QPointF(0, 0), size), input, options, marks);
    }
    return buffer.data();
}

void WriteRegionPicture(const std::string& file, const CalculationInput& input,
                        const PictureOptions& options, const UnresolvedMarks& marks) {
    // The extension is checked first, so a wrong name fails before anything is drawn.
    const PictureFormat format = PictureFormatOf(file);
    // The whole picture is encoded before the file is touched, so a failure here leaves an
    // existing file as it was.
    const QByteArray bytes = EncodeRegionPicture(format, input, options, kFileSize, marks);
    // The length is passed explicitly because PNG data contains zero bytes.
    WriteFileBytes(file,
                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace quadint::picture
