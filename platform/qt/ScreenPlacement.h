// Where a window goes on its screen: centred on the available area (the screen less its
// panels), and along a direction in which it is larger than that area, against the
// area's left or top edge, so that its title bar and its left or upper part stay
// reachable. A window scaled up on a small screen (QT_SCALE_FACTOR=2 at 1280 x 1024)
// is larger than the screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// The top-left corner for a window (its frame) of `size` within `area`.
QPoint PlaceWithin(const QRect& area, const QSize& size);

// Moves a top-level window to its place on the screen it is on.
void PlaceOnScreen(QWidget* window);

// Where a second window goes beside a first one (its frame `owner`) within `area`,
// without covering it: below, to the right, above or to the left, the first side with
// room for `preferred`; otherwise the side with room for the largest window not smaller
// than `minimum`, shrunk to that room (a window scaled up on a small screen leaves
// little room around the first). Sizes are without the frame, whose margins `frame`
// gives; so is the geometry returned. When no side has room even for `minimum`, the
// window gets `minimum` on the larger side, below or above, kept on the area.
QRect PlaceBeside(const QRect& area, const QRect& owner, const QSize& preferred,
                  const QSize& minimum, const QMargins& frame, int gap = 8);

}  // namespace platform
