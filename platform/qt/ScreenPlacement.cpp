/*
 * Computes window positions from plain rectangles; only PlaceOnScreen touches a real window.
 * PlaceBeside measures the sides of the owner with RoomFor, picks one by size and has PlaceIn set
 * the window there. Rooms and sizes in that search exclude the window's frame, while the owner's
 * rectangle includes its own.
 */
#include "platform/qt/ScreenPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>

namespace platform {
namespace {

// Room 1280 and extent 800 give an offset of 240; an extent of 1500 stays at the start.
int Place(int start, int room, int extent) {
    return extent <= room ? start + (room - extent) / 2 : start;
}

enum class Side { Below, Right, Above, Left };

// The room on one side of the owner, the window's frame taken off.
QRect RoomFor(Side side, const QRect& area, const QRect& owner, const QMargins& frame, int gap) {
    int left = area.left(), top = area.top();
    int right = area.left() + area.width(), bottom = area.top() + area.height();  // past the end
    switch (side) {
        case Side::Below:
            top = owner.top() + owner.height() + gap;
            break;
        case Side::Right:
            left = owner.left() + owner.width() + gap;
            break;
        case Side::Above:
            bottom = owner.top() - gap;
            break;
        case Side::Left:
            right = owner.left() - gap;
            break;
    }
    // Moves from frame to contents: what remains is where the window's inside may lie.
    left += frame.left();
    top += frame.top();
    right -= frame.right();
    bottom -= frame.bottom();
    // A side without space yields 0, not a negative size. With an area 1000 high, an owner ending
    // at 1000, gap 8 and a 30-pixel title bar, the top is 1038, past the bottom.
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The window of `size` in `room` on `side`: against the owner, lined up with its frame's
// left or top edge where the room allows.
QRect PlaceIn(Side side, const QRect& room, const QRect& owner, const QMargins& frame,
              const QSize& size) {
    // Keeps the wanted coordinate unless the window would stick out: in a room of 1000 from 0,
    // length 300 wanted at 800 moves to 700. The inner max keeps the bounds ordered when the
    // length exceeds the room.
    const auto along = [](int wanted, int start, int extent, int length) {
        return std::clamp(wanted, start, std::max(start, start + extent - length));
    };
    // On the left, the window's right edge meets the end of the room, which is the edge facing the
    // owner. Above works the same way with the bottom.
    const int x = side == Side::Right ? room.left()
                  : side == Side::Left
                      ? room.left() + room.width() - size.width()
                      : along(owner.left() + frame.left(), room.left(), room.width(), size.width());
    const int y = side == Side::Below ? room.top()
                  : side == Side::Above
                      ? room.top() + room.height() - size.height()
                      : along(owner.top() + frame.top(), room.top(), room.height(), size.height());
    return {QPoint(x, y), size};
}

}  // namespace

QRect PlaceBeside(const QRect& area, const QRect& owner, const QSize& preferred,
                  const QSize& minimum, const QMargins& frame, int gap) {
    constexpr std::array<Side, 4> kSides{Side::Below, Side::Right, Side::Above, Side::Left};
    const QSize wanted = preferred.expandedTo(minimum);
    // Below any real area, so it also tells afterwards whether a side qualified.
    int bestArea = -1;
    QRect best;
    for (const Side side : kSides) {
        const QRect room = RoomFor(side, area, owner, frame, gap);
        const QSize size = wanted.boundedTo(room.size());
        // The order of kSides decides here: the first full fit wins, even if a later side is
        // roomier.
        if (size == wanted) return PlaceIn(side, room, owner, frame, size);
        if (size.width() < minimum.width() || size.height() < minimum.height()) continue;
        // Strictly larger, so equal areas keep the earlier side.
        if (size.width() * size.height() > bestArea) {
            bestArea = size.width() * size.height();
            best = PlaceIn(side, room, owner, frame, size);
        }
    }
    if (bestArea >= 0) return best;
    const QRect below = RoomFor(Side::Below, area, owner, frame, gap);
    const QRect above = RoomFor(Side::Above, area, owner, frame, gap);
    const Side side = below.height() >= above.height() ? Side::Below : Side::Above;
    // The minimum fits no room here, so PlaceIn's result may leave the area. The clamps below pull
    // it back, even over the owner; a window larger than the area keeps its left and top edges on
    // it.
    const QRect onArea = area.marginsRemoved(frame);
    QRect placed = PlaceIn(side, side == Side::Below ? below : above, owner, frame, minimum);
    placed.moveLeft(std::clamp(placed.left(), onArea.left(),
                               std::max(onArea.left(), onArea.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), onArea.top(),
                              std::max(onArea.top(), onArea.bottom() + 1 - placed.height())));
    return placed;
}

QPoint PlaceWithin(const QRect& area, const QSize& size) {
    return {Place(area.left(), area.width(), size.width()),
            Place(area.top(), area.height(), size.height())};
}

void PlaceOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    // Without a screen the window stays where it is.
    if (!screen) return;
    // Before the window is shown its frame is unknown: the frame is then the window.
    window->move(PlaceWithin(screen->availableGeometry(), window->frameGeometry().size()));
}

}  // namespace platform
