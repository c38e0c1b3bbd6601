// A progress gauge: a horizontal bar growing from the left over a white background,
// with the whole percent of its position centred on it, in the highlighted text colour
// where it lies over the bar and the normal text colour elsewhere.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

namespace platform {

class Gauge : public QWidget {
    Q_OBJECT

  public:
    explicit Gauge(QWidget* parent = nullptr);

    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    std::int64_t progress() const { return progress_; }
    // The whole percent of the position within min..max, rounded down.
    int percentDone() const { return percent_; }

    void setMinValue(int value);
    void setMaxValue(int value);
    // Clamps to min..max. Repaints at once, and only when the whole percent changes:
    // a calculation may set the position thousands of times.
    void setProgress(std::int64_t value);

    QColor foreColor() const { return foreColor_; }
    QColor backColor() const { return backColor_; }
    void setForeColor(const QColor& color);
    void setBackColor(const QColor& color);
    void setShowText(bool show);

    QSize sizeHint() const override { return {100, 13}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Refresh();

    int min_ = 0;
    int max_ = 100;
    std::int64_t progress_ = 0;
    int percent_ = 0;
    QColor foreColor_;
    QColor backColor_ = Qt::white;
    bool showText_ = true;
};

}  // namespace platform
