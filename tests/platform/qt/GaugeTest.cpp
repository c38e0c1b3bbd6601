/*
 * Checks a progress gauge in three ways: the clamped position and its percentage, the moments at
 * which it repaints, and the colours of the percentage drawn over it. Repaints are counted by an
 * event filter on the widget. Colours are judged on a grabbed image, where BlendFactor tells for
 * each pixel whether it lies between the background and the text colour of its part.
 */
#include <QImage>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/qt/Gauge.h"
#include "tests/platform/qt/WidgetTests.h"

namespace {

// Returning false from the filter passes the event on, so the watched widget still paints itself
// while it is counted.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Where `pixel` lies between `from` (0) and `to` (1), the same share of the way in every
// channel (within rounding); -1 when it is no blend of the two.
double BlendFactor(QRgb pixel, QRgb from, QRgb to) {
    const int p[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int a[] = {qRed(from), qGreen(from), qBlue(from)};
    const int b[] = {qRed(to), qGreen(to), qBlue(to)};
    // The shares that fit every channel seen so far. Each usable channel narrows the interval; if
    // it ends up empty, no single share explains the pixel.
    double low = 0, high = 1;
    for (int c = 0; c < 3; ++c) {
        const int span = b[c] - a[c];
        const double tolerance = 3;
        // A channel that differs by 6 or less between the two colours says too little about the
        // share, and a span of 0 could not be divided by. It only has to stay close to both
        // colours.
        if (std::abs(span) <= 2 * tolerance) {
            if (std::abs(p[c] - a[c]) > tolerance + std::abs(span)) return -1;
            continue;
        }
        // From 0 to 255, a pixel value of 128 allows shares from 125/255 to 131/255, about 0.49 to
        // 0.51. A negative span reverses the two ends, hence the swap.
        double t1 = (p[c] - tolerance - a[c]) / span, t2 = (p[c] + tolerance - a[c]) / span;
        if (t1 > t2) std::swap(t1, t2);
        low = std::max(low, t1);
        high = std::min(high, t2);
    }
    return low <= high ? (low + high) / 2 : -1;
}

}  // namespace

class GaugeTest : public QObject {
    Q_OBJECT

  private slots:
    // With a maximum of 10000 one percent is 100 units, and the fraction is cut off, not rounded:
    // 9999 is still 99%.
    void showsTheWholePercentClamped_data() {
        QTest::addColumn<qint64>("set");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("percent");
        QTest::newRow("empty") << qint64(0) << qint64(0) << 0;
        QTest::newRow("just below 1%") << qint64(99) << qint64(99) << 0;
        QTest::newRow("1%") << qint64(100) << qint64(100) << 1;
        QTest::newRow("half") << qint64(5050) << qint64(5050) << 50;
        QTest::newRow("just below full") << qint64(9999) << qint64(9999) << 99;
        QTest::newRow("full") << qint64(10000) << qint64(10000) << 100;
        QTest::newRow("below the range") << qint64(-5) << qint64(0) << 0;
        QTest::newRow("above the range") << qint64(20000) << qint64(10000) << 100;
        // 2^40 has 32 zero bits at its low end, so a position narrowed to 32 bits would show as 0
        // instead of being clamped to the maximum.
        QTest::newRow("far above") << (qint64(1) << 40) << qint64(10000) << 100;
    }
    void showsTheWholePercentClamped() {
        QFETCH(qint64, set);
        QFETCH(qint64, position);
        QFETCH(int, percent);
        platform::Gauge gauge;
        gauge.setMaxValue(10000);
        gauge.setProgress(set);
        QCOMPARE(gauge.progress(), position);
        QCOMPARE(gauge.percentDone(), percent);
    }

    void repaintsAtOnceOnlyWhenThePercentChanges() {
        platform::Gauge gauge;
        gauge.setMaxValue(10000);
        gauge.resize(805, 13);
        gauge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        // Paints caused by showing the window must be over before the counter is installed, or
        // they would be added to the first steps.
        QCoreApplication::processEvents();
        PaintCounter counter;
        gauge.installEventFilter(&counter);

        // The paints are running totals. 100 enters 1% and adds one, while 150 and 199 stay within
        // it. 20000 is clamped to 100%, so 10000 after it changes nothing, and neither does -1
        // after 0.
        const struct {
            qint64 position;
            int paints;
        } steps[] = {{50, 0},  {99, 0},    {100, 1},   {150, 1}, {199, 1},
                     {200, 2}, {20000, 3}, {10000, 3}, {0, 4},   {-1, 4}};
        for (const auto& step : steps) {
            gauge.setProgress(step.position);  // no event processing in between: at once
            QCOMPARE(counter.paints, step.paints);
        }
    }

    // The percentage contrasts with what lies beneath it: the highlighted text colour
    // over the bar, the text colour over the white background, smoothed at its edges.
    // Every pixel is its part's background, its text colour, or a blend of the two; at
    // 50% the text straddles the end of the bar.
    void textContrastsWithWhatLiesBeneath_data() {
        QTest::addColumn<qint64>("position");
        QTest::newRow("0%") << qint64(0);
        QTest::newRow("50%") << qint64(5000);
        QTest::newRow("100%") << qint64(10000);
    }
    void textContrastsWithWhatLiesBeneath() {
        QFETCH(qint64, position);
        platform::Gauge gauge;
        gauge.setMaxValue(10000);
        gauge.resize(805, 13);
        QFont bold = gauge.font();
        bold.setBold(true);
        bold.setPixelSize(11);
        gauge.setFont(bold);
        gauge.setProgress(position);
        const QPalette palette = gauge.palette();
        // At 50% this is 402, cut from 402.5, so columns 0 to 401 belong to the bar and column 402
        // is the first of the rest.
        const int barEnd = static_cast<int>(805 * position / 10000);
        const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
        struct Part {
            QRgb beneath, text;
            int textPixels = 0, smoothed = 0;
        };
        Part bar{gauge.foreColor().rgb(), palette.color(QPalette::HighlightedText).rgb()};
        Part rest{qRgb(255, 255, 255), palette.color(QPalette::Text).rgb()};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                Part& part = x < barEnd ? bar : rest;
                const double t = BlendFactor(image.pixel(x, y), part.beneath, part.text);
                QVERIFY2(t >= 0, qPrintable(QString("pixel %1, %2 is no blend").arg(x).arg(y)));
                // Each comparison adds 0 or 1. A pixel more than halfway to the text colour counts
                // as text, and one clearly between the two colours as smoothed.
                part.textPixels += t > 0.5;
                part.smoothed += t > 0.1 && t < 0.9;
            }
        }
        for (const Part* part : {&bar, &rest}) {
            // At 0% there is no bar and at 100% nothing beside it, so that part has no pixels in
            // which text could be found.
            if (part == &bar ? position == 0 : position == 10000) continue;
            QVERIFY(part->textPixels > 5);
            QVERIFY(part->smoothed > 0);
        }
    }
};

int RunGaugeTests(int argc, char** argv) {
    GaugeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GaugeTest.moc"
