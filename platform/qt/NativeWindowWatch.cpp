#include "platform/qt/NativeWindowWatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdint>
#include <utility>

namespace platform {
namespace {

// The X11 protocol's DestroyNotify event as xcb hands it over (xcb_destroy_notify_event_t);
// the layout is the protocol's, so no X header is needed.
struct DestroyNotify {
    std::uint8_t responseType;  // the top bit marks an event another client sent
    std::uint8_t pad;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};
constexpr std::uint8_t kDestroyNotify = 17;

}  // namespace

NativeWindowWatch::NativeWindowWatch(QWidget* window, std::function<void()> onDestroyed)
    : window_(window), onDestroyed_(std::move(onDestroyed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

NativeWindowWatch::~NativeWindowWatch() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool NativeWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !window_) return false;
    const auto* event = static_cast<const DestroyNotify*>(message);
    if ((event->responseType & 0x7F) != kDestroyNotify) return false;
    const WId id = window_->internalWinId();
    if (id == 0 || event->window != id) return false;
    // Not from inside the platform's event handling: the handler may close the window.
    QMetaObject::invokeMethod(window_, onDestroyed_, Qt::QueuedConnection);
    return false;
}

}  // namespace platform
