#include <QImage>
#include <QtTest>

#include "platform/qt/Gauge.h"
#include "tests/platform/qt/WidgetTests.h"

namespace {

class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QRgb Inverse(QRgb c) {
    return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
}

}  // namespace

class GaugeTest : public QObject {
    Q_OBJECT

  private slots:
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
        QCoreApplication::processEvents();
        PaintCounter counter;
        gauge.installEventFilter(&counter);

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

    // The text inverts what lies beneath: black on the white background, the bar's
    // complement over the bar.
    void textInvertsAgainstTheBar_data() {
        QTest::addColumn<qint64>("position");
        QTest::newRow("0%") << qint64(0);
        QTest::newRow("100%") << qint64(10000);
    }
    void textInvertsAgainstTheBar() {
        QFETCH(qint64, position);
        platform::Gauge gauge;
        gauge.setMaxValue(10000);
        gauge.resize(805, 13);
        QFont bold = gauge.font();
        bold.setBold(true);
        bold.setPixelSize(11);
        gauge.setFont(bold);
        gauge.setProgress(position);
        const QRgb beneath = position == 0 ? qRgb(255, 255, 255) : gauge.foreColor().rgb();
        const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int textPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
                if (pixel == Inverse(beneath))
                    ++textPixels;
                else
                    QCOMPARE(pixel, beneath);
            }
        }
        QVERIFY(textPixels > 10);
    }
};

int RunGaugeTests(int argc, char** argv) {
    GaugeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GaugeTest.moc"
