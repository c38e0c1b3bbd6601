#include "platform/qt/InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace platform {
namespace {

// Input that would move the focus when it reaches a widget, which happens before any
// filter sees it there: it is dropped at the window.
bool MovesFocus(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

// The rest of the user's input, dropped at the widget it is meant for. A release passes
// the window, which keeps its record of the pressed widget straight.
bool IsOtherInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
            return true;
        default:
            return false;
    }
}

}  // namespace

InputBlocker::InputBlocker(QWidget* window, std::function<void()> onCloseRequest)
    : window_(window), onCloseRequest_(std::move(onCloseRequest)) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    QCoreApplication::instance()->removeEventFilter(this);
    // Posted, so that it comes after a press still on its way to the widget.
    const QPointF outside(-1, -1);
    for (const QPointer<QWidget>& widget : releasedDuring_) {
        if (!widget) continue;
        QCoreApplication::postEvent(
            widget,
            new QMouseEvent(QEvent::MouseButtonRelease, outside, widget->mapToGlobal(outside),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        return widget->window() == window_ && BlockAtWidget(widget, event);
    }
    if (watched == window_->windowHandle()) return BlockAtWindow(event);
    return false;
}

bool InputBlocker::BlockAtWindow(QEvent* event) {
    if (!MovesFocus(event->type())) return false;
    if (event->type() == QEvent::MouseButtonPress) pressDropped_ = true;
    return true;
}

bool InputBlocker::BlockAtWidget(QWidget* widget, QEvent* event) {
    if (event->type() == QEvent::Close && widget == window_) {
        event->ignore();
        if (onCloseRequest_) onCloseRequest_();
        return true;
    }
    if (!MovesFocus(event->type()) && !IsOtherInput(event->type())) return false;

    // A release before any dropped press ends a press made before the block.
    if (event->type() == QEvent::MouseButtonRelease && !pressDropped_ &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        std::find(releasedDuring_.begin(), releasedDuring_.end(), widget) == releasedDuring_.end())
        releasedDuring_.emplace_back(widget);
    return true;
}

}  // namespace platform
