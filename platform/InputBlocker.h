// Ignores the user's mouse and keyboard input to one window for the life of a scope.
// The window is not disabled, because disabling moves and clears the keyboard focus;
// input that arrives meanwhile is dropped, never delivered later, and the close box
// does nothing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform {

class InputBlocker : public QObject {
  public:
    explicit InputBlocker(QWidget* window);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool BlockAtWindow(QEvent* event);
    bool BlockAtWidget(QWidget* widget, QEvent* event);

    QWidget* window_;
    bool pressDropped_ = false;
    // Widgets pressed before the block whose release was dropped: afterwards each gets a
    // release outside itself, so that no button stays down and none clicks.
    std::vector<QPointer<QWidget>> releasedDuring_;
};

}  // namespace platform
