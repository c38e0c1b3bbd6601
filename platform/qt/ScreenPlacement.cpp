#include "platform/qt/ScreenPlacement.h"

#include <QScreen>
#include <QWidget>

namespace platform {
namespace {

int Place(int start, int room, int extent) {
    return extent <= room ? start + (room - extent) / 2 : start;
}

}  // namespace

QPoint PlaceWithin(const QRect& area, const QSize& size) {
    return {Place(area.left(), area.width(), size.width()),
            Place(area.top(), area.height(), size.height())};
}

void PlaceOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    // Before the window is shown its frame is unknown: the frame is then the window.
    window->move(PlaceWithin(screen->availableGeometry(), window->frameGeometry().size()));
}

}  // namespace platform
