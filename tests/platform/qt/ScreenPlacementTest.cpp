#include <QMargins>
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

    // A second window beside the first, never over it: at its preferred size where a side
    // has room, shrunk to the largest room otherwise, on the area in every case. The
    // frames are as a window manager adds them (a title bar, thin borders), the first
    // window placed as PlaceWithin places it; 1280 x 1024 at scale 1.5 and 2 leaves
    // 853 x 683 and 640 x 512.
    void placesASecondWindowBesideTheFirst_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("beside");  // false: no side has room, the area holds it
        const QMargins title(1, 20, 1, 1), halfTitle(1, 10, 1, 1);
        QTest::newRow("room below") << QRect(0, 0, 1280, 1024) << QRect(0, 0, 835, 261) << title
                                    << QRect(1, 289, 480, 380) << true;
        QTest::newRow("room to the right only") << QRect(0, 0, 1920, 420) << QRect(0, 80, 835, 261)
                                                << title << QRect(844, 39, 480, 380) << true;
        QTest::newRow("1280 x 1024, scale 1")
            << QRect(0, 0, 1280, 1024) << QRect(222, 381, 835, 261) << title
            << QRect(223, 670, 480, 353) << true;
        QTest::newRow("1280 x 1024, scale 1.5") << QRect(0, 0, 853, 683) << QRect(9, 211, 835, 261)
                                                << title << QRect(10, 500, 480, 182) << true;
        QTest::newRow("1280 x 1024, scale 2") << QRect(0, 0, 640, 512) << QRect(0, 130, 835, 251)
                                              << halfTitle << QRect(1, 399, 480, 112) << true;
        QTest::newRow("a panel on the left") << QRect(48, 0, 1232, 1024) << QRect(248, 0, 835, 261)
                                             << title << QRect(249, 289, 480, 380) << true;
        QTest::newRow("no room anywhere") << QRect(0, 0, 800, 300) << QRect(0, 20, 835, 261)
                                          << title << QRect(1, 199, 200, 100) << false;
    }
    void placesASecondWindowBesideTheFirst() {
        QFETCH(QRect, area);
        QFETCH(QRect, owner);
        QFETCH(QMargins, frame);
        QFETCH(QRect, place);
        QFETCH(bool, beside);
        const QSize preferred(480, 380), minimum(200, 100);
        const QRect placed = platform::PlaceBeside(area, owner, preferred, minimum, frame);
        QCOMPARE(placed, place);
        QVERIFY(area.contains(placed.marginsAdded(frame)));
        QCOMPARE(placed.marginsAdded(frame).intersects(owner), !beside);
    }
};

int RunScreenPlacementTests(int argc, char** argv) {
    ScreenPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenPlacementTest.moc"
