// A push button that shows its keyboard focus whenever it has it, with a dotted
// rectangle inside its face. The style's own cue (Fusion's) shows only after a Tab, and
// looks like the default button's ring, so a focused default button would look like a
// resting one.
#pragma once

#include <QPushButton>

namespace platform {

class PushButton : public QPushButton {
    Q_OBJECT

  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
