/*
 * Draws the focus rectangle over the finished button; drawRect reaches one pixel further right and
 * down, hence 5 against 4.
 */
#include "platform/qt/PushButton.h"

#include <QPainter>
#include <QPen>

namespace platform {

void PushButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QPen dotted(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
    painter.setPen(dotted);
    painter.drawRect(rect().adjusted(4, 4, -5, -5));
}

}  // namespace platform
