// A spin button attached to an edit field: its two arrows, and the Up and Down keys in
// the field, step a position between a minimum and a maximum (no wrap-around) and write
// it into the field as a plain number. Before each step it asks `changing` whether the
// step may happen.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

class UpDown : public QWidget {
    Q_OBJECT

  public:
    explicit UpDown(QWidget* parent = nullptr);

    // The field the spin button writes into and whose Up and Down keys it takes.
    void setAssociate(QLineEdit* field);
    QLineEdit* associate() const { return associate_; }

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int position() const { return position_; }
    void setMinimum(int value);
    void setMaximum(int value);
    // Clamps to minimum..maximum and writes the field.
    void setPosition(int value);

    // One step up (+1) or down (-1), as a press on an arrow makes it.
    void Step(int delta);

    QSize sizeHint() const override { return {10, 21}; }

  signals:
    // Sent before the position changes; clearing allowChange cancels the step.
    void changing(bool& allowChange);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    enum class Arrow { None, Up, Down };
    Arrow ArrowAt(QPoint point) const;
    void Repeat();
    void WriteAssociate();

    QPointer<QLineEdit> associate_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    Arrow pressed_ = Arrow::None;
    QTimer repeat_;
};

}  // namespace platform
