/*
 * Steps a bounded number by clicks on the widget's two halves or by the Up and Down keys in an
 * associated field. Press, repeat timer and key filter all meet in Step, which takes over the
 * field's number, asks for permission through changing and calls setPosition to write the result
 * back. The arrow being held is kept in pressed_, which steers both the repeat and the painting.
 */
#include "platform/qt/UpDown.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace platform {
namespace {

// The long first wait keeps a single click from stepping twice.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

}  // namespace

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    // A click leaves the keyboard focus in the field, whose arrow keys go on working.
    setFocusPolicy(Qt::NoFocus);
    repeat_.setSingleShot(false);
    connect(&repeat_, &QTimer::timeout, this, &UpDown::Repeat);
}

// Null detaches the field. A new one has its text replaced by the current position at once.
void UpDown::setAssociate(QLineEdit* field) {
    if (associate_) associate_->removeEventFilter(this);
    associate_ = field;
    if (associate_) {
        associate_->installEventFilter(this);
        WriteAssociate();
    }
}

void UpDown::setMinimum(int value) {
    min_ = value;
    // Bounds stay ordered for std::clamp; the newly set one wins and moves the other.
    max_ = std::max(max_, min_);
    setPosition(position_);
}

void UpDown::setMaximum(int value) {
    max_ = value;
    min_ = std::min(min_, max_);
    setPosition(position_);
}

void UpDown::setPosition(int value) {
    // Does not emit changing: only user steps can be refused.
    position_ = std::clamp(value, min_, max_);
    WriteAssociate();
}

void UpDown::WriteAssociate() {
    if (associate_) associate_->setText(QString::number(position_));
}

void UpDown::Step(int delta) {
    // Like a native spin button, start from the number the field shows when it holds
    // one, else from the position last set.
    if (associate_) {
        bool isNumber = false;
        const int shown = associate_->text().trimmed().toInt(&isNumber);
        // With a maximum of 100, a typed 250 counts as 100 before the step. This holds even if the
        // change is then refused, though the field keeps its text.
        if (isNumber) position_ = std::clamp(shown, min_, max_);
    }
    bool allowChange = true;
    // A listener has to answer before emit returns, so it needs a direct connection.
    emit changing(allowChange);
    if (!allowChange) return;
    setPosition(position_ + delta);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the field is being destroyed it is no QLineEdit any more.
    if (event->type() == QEvent::KeyPress && watched == associate_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumed, so the field does not handle the key too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

UpDown::Arrow UpDown::ArrowAt(QPoint point) const {
    if (!rect().contains(point)) return Arrow::None;
    // For a height of 15, rows 0 to 6 are up and 7 to 14 down, the same split as in paintEvent.
    return point.y() < height() / 2 ? Arrow::Up : Arrow::Down;
}

void UpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Arrow arrow = ArrowAt(event->position().toPoint());
    if (arrow == Arrow::None) return;
    // Set before the step, so that a release handled during it can clear the arrow and prevent the
    // repeat.
    pressed_ = arrow;
    update();
    Step(arrow == Arrow::Up ? 1 : -1);
    // The step may have run a long calculation that swallowed the release.
    if (pressed_ == arrow && (QGuiApplication::mouseButtons() & Qt::LeftButton))
        repeat_.start(kRepeatDelayMs);
    else
        pressed_ = Arrow::None;
    update();
}

void UpDown::mouseReleaseEvent(QMouseEvent*) {
    repeat_.stop();
    pressed_ = Arrow::None;
    update();
}

void UpDown::Repeat() {
    // Asks for the real button state as well, because the release event may never have arrived.
    if (pressed_ == Arrow::None || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        repeat_.stop();
        pressed_ = Arrow::None;
        update();
        return;
    }
    // Shortens the initial delay from the first timeout on.
    repeat_.setInterval(kRepeatIntervalMs);
    // Off the pressed arrow the timer runs on without stepping, and stepping resumes when the
    // pointer returns.
    if (ArrowAt(mapFromGlobal(QCursor::pos())) == pressed_) Step(pressed_ == Arrow::Up ? 1 : -1);
}

void UpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int half = height() / 2;
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = halves[i];
        const bool down = pressed_ == (i == 0 ? Arrow::Up : Arrow::Down);
        option.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        // A pressed arrow shifts one pixel right and down with its sunken face.
        option.rect = halves[i].adjusted(1, 1, -1, -1).translated(down ? 1 : 0, down ? 1 : 0);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &option, &painter, this);
    }
}

}  // namespace platform
