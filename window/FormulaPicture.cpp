/*
 * Turns a picture file into a vector path once, in SetPicture, and fills that path at each
 * repaint.
 */
#include "window/FormulaPicture.h"

#include <QImage>
#include <QPainter>
#include <vector>

#include "window/BitmapOutline.h"

FormulaPicture::FormulaPicture(QWidget* parent) : QWidget(parent) {
    // Qt then skips erasing the background, so paintEvent must cover the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FormulaPicture::SetPicture(const QString& file) {
    // A file that cannot be read gives a null image, which leaves an empty outline and a size of 0
    // x 0.
    const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
    std::vector<bool> set;
    set.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    // Row by row, the order TraceBitmapOutline indexes; grey 127 is set, 128 is clear.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) set.push_back(qGray(image.pixel(x, y)) < 128);
    outline_ = QPainterPath();
    for (const quadint::OutlineLoop& loop :
         quadint::TraceBitmapOutline(set, image.width(), image.height())) {
        outline_.moveTo(loop.start.x, loop.start.y);
        for (const quadint::OutlineCorner& c : loop.corners) {
            outline_.lineTo(c.from.x, c.from.y);
            outline_.quadTo(c.corner.x, c.corner.y, c.to.x, c.to.y);
        }
        outline_.closeSubpath();
    }
    size_ = image.size();
    resize(size_);
    // Needed when the new picture has the old size, as resize then causes no repaint.
    update();
}

// Without antialiasing: two colours, as the drawing has.
void FormulaPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(outline_, Qt::black);
}
