// The picture of the region B with Qt's painter: one drawing for the region window, the
// console's --plot files and the README. Painting text needs a QGuiApplication.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "integration/Calculation.h"
#include "integration/CellEvidence.h"
#include "picture/PictureFile.h"

namespace quadint::picture {

// The size of a picture written to a file.
inline constexpr QSize kFileSize{800, 600};

// The colours the drawing uses where it says something, for the tests to find.
inline constexpr QRgb kOutlineColour = 0xFF1F4E99;      // the sides of B
inline constexpr QRgb kFillColour = 0xFFDCE8FA;         // B, or its first triangle
inline constexpr QRgb kSecondFillColour = 0xFFFDE9D4;   // the second triangle
inline constexpr QRgb kGridColour = 0xFF86A8DC;         // grid lines, or the first triangle's
inline constexpr QRgb kSecondGridColour = 0xFFE2A46A;   // the second triangle's grid lines
inline constexpr QRgb kDiagonalColour = 0xFFE8590C;     // the split and the reflex corner
inline constexpr QRgb kCrossingColour = 0xFFE03131;     // the sides that cross, the refusal
inline constexpr QRgb kCrossedSideColour = 0xFF8A94A3;  // a crossed B's other sides
inline constexpr QRgb kInkColour = 0xFF1F2D3D;          // corners, labels, text
inline constexpr QRgb kUnresolvedColour = 0xFF862E9C;   // the cells where f is not resolved

struct PictureOptions {
    char decimalSeparator = '.';  // in the axis numbers
    std::string note;             // a last caption line (UTF-8), in the refusal's colour
};

// The cells where a result's grid does not resolve f (CellVerdict's spans: those kept
// of `count`), hatched over the grid with a legend line. For the input drawn only.
struct UnresolvedMarks {
    std::vector<CellSpan> spans;
    std::uint64_t count = 0;
};

// Where the drawing put things, in the painter's coordinates.
struct DrawnRegion {
    QRectF plot;                     // the framed area with the axes; empty: none drawn
    std::array<QPointF, 4> corners;  // P1..P4
    struct Label {
        QString text;  // "P1", or "P1, P2" for corners that coincide
        QRectF box;
    };
    std::vector<Label> labels;
    QStringList caption;  // its lines, in order
    int xTicks = 0, yTicks = 0;
    std::vector<QPolygonF> marked;  // the hatched cells
    QRectF legendSwatch;            // the legend's sample of the hatching; empty: none
};

// Draws B as the input describes it into `target`: the caption (what B is, the grid,
// the note), the axes with numbered ticks at equal scale in x and y, the sides and the
// corners P1 to P4, the mapped grid lines (thinned past kMaxGridLines), a non-convex
// B's two triangles with their own grids and the split diagonal, a crossed B's meeting
// sides, and the cells where f is not resolved, hatched.
DrawnRegion PaintRegion(QPainter& painter, const QRectF& target, const CalculationInput& input,
                        const PictureOptions& options = {}, const UnresolvedMarks& marks = {});

// Only a caption line, for a window that has no region to show yet.
void PaintNote(QPainter& painter, const QRectF& target, const std::string& note);

// The picture on a white image of `size`.
QImage RenderRegionImage(const CalculationInput& input, QSize size,
                         const PictureOptions& options = {}, const UnresolvedMarks& marks = {});

// The picture as the file's bytes.
QByteArray EncodeRegionPicture(PictureFormat format, const CalculationInput& input,
                               const PictureOptions& options = {}, QSize size = kFileSize,
                               const UnresolvedMarks& marks = {});

// PictureFormatOf, EncodeRegionPicture and WriteFileBytes: raises PictureError.
void WriteRegionPicture(const std::string& file, const CalculationInput& input,
                        const PictureOptions& options = {}, const UnresolvedMarks& marks = {});

}  // namespace quadint::picture
