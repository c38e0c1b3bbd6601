#include <QtTest>

#include "platform/qt/ScreenPlacement.h"
#include "tests/platform/qt/WidgetTests.h"

class ScreenPlacementTest : public QObject {
    Q_OBJECT

  private slots:
    // Centred where the window fits; against the left or top edge of the available
    // area along a direction in which it does not, never beyond that edge.
    void placesTheWindowWithinTheArea_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("fits") << QRect(0, 0, 1280, 1024) << QSize(833, 240) << QPoint(223, 392);
        QTest::newRow("exactly") << QRect(0, 0, 833, 240) << QSize(833, 240) << QPoint(0, 0);
        QTest::newRow("too wide, scaled twice")
            << QRect(0, 0, 640, 512) << QSize(833, 240) << QPoint(0, 136);
        QTest::newRow("too tall") << QRect(0, 0, 1000, 200) << QSize(833, 240) << QPoint(83, 0);
        QTest::newRow("too large") << QRect(0, 0, 400, 200) << QSize(833, 240) << QPoint(0, 0);
        // A panel at the left and the top, a second screen to the left of the first.
        QTest::newRow("panels") << QRect(48, 30, 1232, 994) << QSize(833, 240) << QPoint(247, 407);
        QTest::newRow("panels, too wide")
            << QRect(48, 30, 592, 482) << QSize(833, 240) << QPoint(48, 151);
        QTest::newRow("screen left of the primary")
            << QRect(-1280, 0, 1280, 1024) << QSize(1666, 480) << QPoint(-1280, 272);
    }
    void placesTheWindowWithinTheArea() {
        QFETCH(QRect, area);
        QFETCH(QSize, size);
        QFETCH(QPoint, place);
        QCOMPARE(platform::PlaceWithin(area, size), place);
    }
};

int RunScreenPlacementTests(int argc, char** argv) {
    ScreenPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenPlacementTest.moc"
