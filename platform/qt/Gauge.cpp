/*
 * Range and position setters all end in setProgress, which clamps the position and lets Refresh
 * derive the whole percent. Painting uses that percent alone, so a move within the same percent
 * costs no drawing.
 */
#include "platform/qt/Gauge.h"

#include <QPainter>
#include <algorithm>

namespace platform {

Gauge::Gauge(QWidget* parent) : QWidget(parent), foreColor_(palette().color(QPalette::Highlight)) {
    // Qt no longer erases the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Gauge::setMinValue(int value) {
    min_ = value;
    // A minimum above the maximum drags it along: std::clamp needs ordered bounds.
    max_ = std::max(max_, min_);
    setProgress(progress_);
}

void Gauge::setMaxValue(int value) {
    max_ = value;
    min_ = std::min(min_, max_);
    setProgress(progress_);
}

void Gauge::setProgress(std::int64_t value) {
    progress_ = std::clamp<std::int64_t>(value, min_, max_);
    Refresh();
}

void Gauge::setForeColor(const QColor& color) {
    foreColor_ = color;
    update();
}

void Gauge::setBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

void Gauge::setShowText(bool show) {
    showText_ = show;
    update();
}

void Gauge::Refresh() {
    // Widened first, since the distance between two ints can exceed an int.
    const std::int64_t range = std::int64_t{max_} - min_;
    // An empty range counts as 0 percent. In 0..300, position 299 gives 99.
    const int percent = range == 0 ? 0 : static_cast<int>((progress_ - min_) * 100 / range);
    if (percent == percent_) return;
    percent_ = percent;
    // Draws without waiting for the event loop, which a busy calculation may not reach.
    repaint();
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    const QRect bar(all.left(), all.top(), all.width() * percent_ / 100, all.height());
    painter.fillRect(all, backColor_);
    painter.fillRect(bar, foreColor_);
    if (!showText_) return;

    // The percentage reads over both parts: the highlighted text colour over the bar,
    // the normal text colour over the background, each clipped to its part.
    const QString text = QString::number(percent_) + u'%';
    painter.setFont(font());
    painter.setClipRect(bar);
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(all, Qt::AlignCenter, text);
    // Starts one past the bar's last pixel, so the two clips neither overlap nor leave a gap.
    painter.setClipRect(QRect(bar.right() + 1, all.top(), all.width() - bar.width(), all.height()));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(all, Qt::AlignCenter, text);
}

}  // namespace platform
