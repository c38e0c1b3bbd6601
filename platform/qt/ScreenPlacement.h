// Where a window goes on its screen: centred on the available area (the screen less its
// panels), and along a direction in which it is larger than that area, against the
// area's left or top edge, so that its title bar and its left or upper part stay
// reachable. A window scaled up on a small screen (QT_SCALE_FACTOR=2 at 1280 x 1024)
// is larger than the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// The top-left corner for a window (its frame) of `size` within `area`.
QPoint PlaceWithin(const QRect& area, const QSize& size);

// Moves a top-level window to its place on the screen it is on.
void PlaceOnScreen(QWidget* window);

}  // namespace platform
