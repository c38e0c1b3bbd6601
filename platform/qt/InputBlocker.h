// Ignores the user's mouse and keyboard input to one window for the life of a scope.
// The window is not disabled, because disabling moves and clears the keyboard focus;
// input that arrives meanwhile is dropped, never delivered later. A close request is
// not carried out either; it is reported to `onCloseRequest`, so that the owner can
// end its work and close the window itself.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace platform {

class InputBlocker : public QObject {
  public:
    explicit InputBlocker(QWidget* window, std::function<void()> onCloseRequest = {});
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool BlockAtWindow(QEvent* event);
    bool BlockAtWidget(QWidget* widget, QEvent* event);

    QWidget* window_;
    std::function<void()> onCloseRequest_;
    bool pressDropped_ = false;
    // Widgets pressed before the block whose release was dropped: afterwards each gets a
    // release outside itself, so that no button stays down and none clicks.
    std::vector<QPointer<QWidget>> releasedDuring_;
};

}  // namespace platform
