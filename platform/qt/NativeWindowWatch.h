// Reports that another program destroyed a window's native window (on X11, say
// `xdotool windowclose`). Qt takes no notice: the widget would live on without a window
// and the program idle for ever. Only the X11 (xcb) platform sends such events;
// elsewhere the watch stays silent.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

class NativeWindowWatch : public QAbstractNativeEventFilter {
  public:
    // `onDestroyed` runs from the event loop, after the event that reported it.
    NativeWindowWatch(QWidget* window, std::function<void()> onDestroyed);
    ~NativeWindowWatch() override;
    NativeWindowWatch(const NativeWindowWatch&) = delete;
    NativeWindowWatch& operator=(const NativeWindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    QPointer<QWidget> window_;
    std::function<void()> onDestroyed_;
};

}  // namespace platform
