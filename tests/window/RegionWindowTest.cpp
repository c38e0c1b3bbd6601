// The region window beside the real main window on the offscreen platform: opened by F2
// and by the integral sign's context menu, following the fields as they change.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "picture/RegionPicture.h"
#include "platform/qt/ErrorDisplay.h"
#include "tests/window/PaintWatch.h"
#include "tests/window/WindowUnderTest.h"
#include "window/MainFrm.h"
#include "window/RegionWindow.h"

// Drives a real main window through simulated keys, clicks and field edits, then checks the region
// window's state, its note and its grabbed pixels. Qt Test runs init before and cleanup after
// every test slot, so each test starts with a fresh main window and no region window. F2 or the
// menu action creates the region window as a child of the main one, where Region finds it. Field
// edits are read back through Shown and Note, while repaints arrive later through the event loop.
// Messages gathered in errors must be none by the end of each test.
class RegionWindowTest : public QObject, WindowUnderTest {
    Q_OBJECT

  private:
    // Null until the window has been opened once. A closed window is still found, since closing it
    // does not delete it.
    RegionWindow* Region() const { return window->findChild<RegionWindow*>(); }
    // The key goes to whichever widget has the focus, so some widget must have it.
    void PressF2() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); }
    // Counts exact matches only, so pixels blended at an edge do not count. The colour needs full
    // alpha, which the RGB32 format from Grab gives every pixel.
    static int CountColour(const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
        return n;
    }
    static QImage Grab(QWidget* w) {
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

  private slots:
    void initTestCase() { CollectErrors(); }
    void cleanupTestCase() { StopCollecting(); }

    void init() { QVERIFY(OpenWindow()); }
    // The window goes first, so that a message raised while it is being destroyed is still seen by
    // the check.
    void cleanup() {
        window.reset();
        QVERIFY(errors.isEmpty());
    }

    void f2AnywhereOpensItBesideTheMainWindow() {
        QVERIFY(!Region());
        QWidget* focused = QApplication::focusWidget();
        QCOMPARE(focused, Control("Function"));
        PressF2();
        RegionWindow* region = Region();
        QVERIFY(region);
        QVERIFY(region->isVisible());
        QVERIFY(region->isWindow());
        QVERIFY(!region->isModal());
        QCOMPARE(region->windowTitle(), QString("Region B"));
        // The main window keeps the keyboard, also once the platform had its say.
        QCOMPARE(QApplication::focusWidget(), focused);
        // Activation may arrive as a later event, so the event loop runs before the focus is
        // checked a second time.
        QTest::qWait(20);
        QCOMPARE(QApplication::activeWindow(), window.get());
        QCOMPARE(QApplication::focusWidget(), focused);
        QVERIFY(region->Shown());
        QCOMPARE(region->Shown()->corners.x2, 1.0L);
        QCOMPARE(region->Shown()->corners.y2, -1.0L);
        QCOMPARE(region->Shown()->XCount, std::uint64_t{10});
        QVERIFY(region->Note().empty());
        QVERIFY(CountColour(Grab(region), quadint::picture::kFillColour) > 1000);

        // Again from another field: the same window, not a second one.
        Control("y3")->setFocus(Qt::OtherFocusReason);
        PressF2();
        // The search includes hidden children, so a second window would be counted even if it were
        // not visible.
        QCOMPARE(window->findChildren<RegionWindow*>().size(), 1);
    }

    // Beside the main window, not over its fields, and on the screen (the test runs
    // again on a 1280 x 1024 screen at scale 1, 1.5 and 2).
    void opensBesideTheMainWindow() {
        PressF2();
        const QRect region = Region()->frameGeometry();
        const QRect main = window->frameGeometry();
        QVERIFY2(!region.intersects(main),
                 qPrintable(QString("region %1,%2 %3x%4, main %5,%6 %7x%8")
                                .arg(region.x())
                                .arg(region.y())
                                .arg(region.width())
                                .arg(region.height())
                                .arg(main.x())
                                .arg(main.y())
                                .arg(main.width())
                                .arg(main.height())));
        QVERIFY(window->screen()->availableGeometry().contains(region));
        QVERIFY(Region()->width() >= Region()->minimumWidth());
        QVERIFY(Region()->height() >= Region()->minimumHeight());
    }

    void theIntegralSignsContextMenuOpensIt() {
        auto* sign = Control<QWidget>("Image1");
        QCOMPARE(sign->contextMenuPolicy(), Qt::ActionsContextMenu);
        QAction* show = nullptr;
        // Found by its shortcut, so the wording of the menu entry can change without breaking the
        // test.
        for (QAction* action : sign->actions())
            if (action->shortcut() == QKeySequence(Qt::Key_F2)) show = action;
        QVERIFY(show);
        QVERIFY(!show->text().isEmpty());
        show->trigger();
        QVERIFY(Region() && Region()->isVisible());
    }

    void followsTheCornerAndCountFields() {
        PressF2();
        RegionWindow* region = Region();
        int paints = 0;
        // The lambda holds a reference to paints, so the counter is declared first and outlives
        // the watch.
        const PaintWatch watch(region, [&] { ++paints; });
        Control("x1")->setText("2");
        // The new corner is there as soon as setText returns; the repaint has to be waited for.
        QCOMPARE(region->Shown()->corners.x1, 2.0L);
        QTRY_VERIFY(paints > 0);
        Control("XCount")->setText("1000");
        QCOMPARE(region->Shown()->XCount, std::uint64_t{1000});

        // A text on its way to a number keeps the last picture and says why.
        Control("y2")->setText("-");
        // y2 keeps -1 from before the edit, and x1 keeps the 2 that did convert.
        QCOMPARE(region->Shown()->corners.y2, -1.0L);
        QCOMPARE(region->Shown()->corners.x1, 2.0L);
        QVERIFY(region->Note().find("'-' is not a valid floating point value.") !=
                std::string::npos);
        QVERIFY(region->Note().find("last ones") != std::string::npos);
        QVERIFY(CountColour(Grab(region), quadint::picture::kFillColour) > 1000);
        Control("YCount")->setText("-5");
        // Two fields are now wrong and the note still names the corner. The count's message
        // appears once y2 reads -3.
        QVERIFY(region->Note().find("'-' is not a valid") != std::string::npos);
        Control("y2")->setText("-3");
        QVERIFY(region->Note().find("'-5' is not a valid count") != std::string::npos);
        Control("YCount")->setText("7");
        QVERIFY(region->Note().empty());
        // The -3 was held back while YCount was still -5; both values arrive together once the
        // last bad field converts.
        QCOMPARE(region->Shown()->corners.y2, -3.0L);
        QCOMPARE(region->Shown()->YCount, std::uint64_t{7});
    }

    void redrawsAfterACalculation() {
        PressF2();
        int paints = 0;
        const PaintWatch watch(Region(), [&] { ++paints; });
        // Lets the paints from opening finish before the counter is cleared, so that what is
        // counted next follows the click on Calc.
        QTest::qWait(50);
        paints = 0;
        QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton);
        QTRY_VERIFY(paints > 0);
    }

    void aClosedWindowCatchesUpWhenOpenedAgain() {
        PressF2();
        RegionWindow* region = Region();
        QTest::keyClick(region, Qt::Key_Escape);
        QVERIFY(!region->isVisible());
        Control("x4")->setText("-4");
        QCOMPARE(region->Shown()->corners.x4, -1.0L);  // hidden: not followed
        PressF2();
        QVERIFY(region->isVisible());
        // Opening again reads the fields afresh: x4 goes from the -1 it had when closed to -4.
        QCOMPARE(region->Shown()->corners.x4, -4.0L);
    }

    void fieldsThatNeverConvertedShowOnlyTheNote() {
        // Set before the first F2, so there is no earlier picture to fall back on.
        Control("x1")->setText("abc");
        PressF2();
        RegionWindow* region = Region();
        QVERIFY(!region->Shown());
        QCOMPARE(
            region->Note(),
            std::string("The fields do not convert: 'abc' is not a valid floating point value."));
        QCOMPARE(CountColour(Grab(region), quadint::picture::kFillColour), 0);
        Control("x1")->setText("1");
        QVERIFY(region->Shown());
    }

    void goesWithTheMainWindow() {
        PressF2();
        // QPointer turns null when its object is deleted; a plain pointer would dangle and could
        // not be tested.
        const QPointer<RegionWindow> region = Region();
        QVERIFY(region);
        // The reset in cleanup then finds an empty pointer and does nothing.
        window.reset();
        QVERIFY(!region);
    }
};

QTEST_MAIN(RegionWindowTest)
#include "RegionWindowTest.moc"
