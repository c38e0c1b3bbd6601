// The result on the screen says what it belongs to: after a spin button steps a count
// (the calculation runs before the step), after a failed calculation, and while the
// fields are edited, the value stays, muted, and the estimate line and the copies say
// what it was computed for. A region refused on leaving a field shows in the estimate
// line and the picture, with no box to swallow the next keys.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

#include "picture/RegionPicture.h"
#include "platform/qt/UpDown.h"
#include "tests/window/WindowUnderTest.h"
#include "window/MainFrm.h"
#include "window/RegionWindow.h"

namespace {

enum class Change {
    SpinArrowUp,      // XCount's up arrow
    UpKey,            // Up in YCount
    DownKey,          // Down in XCount
    CountNotANumber,  // "abc" in XCount, then Calculate
    RegionRefused,    // crossed corners, then Calculate
    FormulaLeft,      // a new formula, then Tab
    SyntaxError,      // a formula that does not compile, then Enter
    CornerTyped,      // a corner changed, the field not left yet
    FormulaAndCount,  // a new formula and a new count, neither field left
};

}  // namespace

Q_DECLARE_METATYPE(Change)

class ResultStateTest : public QObject, WindowUnderTest {
    Q_OBJECT

  private:
    QLabel* Result() const { return Control<QLabel>("Result"); }
    QLabel* Line() const { return Control<QLabel>("Estimate"); }
    static bool Black(QLabel* label) { return Ink(label) < 0x40; }
    static bool Grey(QLabel* label) { return Ink(label) >= 0x70 && Ink(label) < 0xC0; }
    void Calculate() { QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton); }
    void ClickSpin(const char* name, bool up) {
        auto* spin = Control<platform::UpDown>(name);
        QTest::mouseClick(spin, Qt::LeftButton, {},
                          QPoint(spin->width() / 2, up ? 3 : spin->height() - 3));
    }
    void Focus(const QString& name) { Control<QWidget>(name)->setFocus(Qt::TabFocusReason); }
    QAction* Action(const QString& text) const {
        for (QAction* action : Result()->actions())
            if (action->text() == text) return action;
        qFatal("no action %s", qPrintable(text));
    }
    RegionWindow* Region() const { return window->findChild<RegionWindow*>(); }
    void SetCorners(const QStringList& texts) {
        const char* names[] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"};
        for (int i = 0; i < 8; ++i) Control(names[i])->setText(texts[i]);
    }

    // The value and its line as they are right after a calculation.
    void ExpectCurrent(const QString& value) {
        QCOMPARE(Result()->text(), value);
        QVERIFY(Black(Result()));
        QVERIFY(Black(Line()));
        QVERIFY2(Line()->text().startsWith(value + QString::fromUtf8(" \u00b1 ")) ||
                     Line()->text().startsWith(value + ", no estimate"),
                 qPrintable(Line()->text()));
        QVERIFY(!Result()->toolTip().contains("Computed for"));
        Action("Copy value")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), value);
    }

  private slots:
    void initTestCase() { CollectErrors(); }
    void cleanupTestCase() { StopCollecting(); }
    void init() {
        QVERIFY(OpenWindow());
        Control("Function")->setText("x*x+y*y");  // each count changes the value
        Calculate();
        ExpectCurrent("2.72");
    }
    void cleanup() { window.reset(); }

    // Each kind of change leaves the value where it was, muted, and says what it is for;
    // a new calculation makes the line current again.
    void theValueSaysWhatItWasComputedFor_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("repair");  // "field=text" before calculating again
        QTest::newRow("spin arrow") << Change::SpinArrowUp << "for 10 x 10 intervals" << 0 << "";
        QTest::newRow("Up key") << Change::UpKey << "for 10 x 10 intervals" << 0 << "";
        QTest::newRow("Down key") << Change::DownKey << "for 10 x 10 intervals" << 0 << "";
        QTest::newRow("count abc, Calculate")
            << Change::CountNotANumber << "for 10 x 10 intervals" << 1 << "XCount=12";
        QTest::newRow("crossed corners, Calculate")
            << Change::RegionRefused << "for the previous corners" << 1 << "x2=-1";
        QTest::newRow("formula, Tab")
            << Change::FormulaLeft << "for the previous formula" << 0 << "";
        QTest::newRow("syntax error, Enter")
            << Change::SyntaxError << "for the previous formula" << 1 << "Function=y";
        QTest::newRow("corner typed")
            << Change::CornerTyped << "for the previous corners" << 0 << "";
        QTest::newRow("formula and count typed")
            << Change::FormulaAndCount << "for the previous formula and 10 x 10 intervals" << 0
            << "";
    }
    void theValueSaysWhatItWasComputedFor() {
        QFETCH(Change, change);
        QFETCH(QString, note);
        QFETCH(int, boxes);
        QFETCH(QString, repair);
        switch (change) {
            case Change::SpinArrowUp:
                ClickSpin("UpDown1", true);
                QCOMPARE(Control("XCount")->text(), QString("11"));
                break;
            case Change::UpKey:
                Focus("YCount");
                QTest::keyClick(Control("YCount"), Qt::Key_Up);
                QCOMPARE(Control("YCount")->text(), QString("11"));
                break;
            case Change::DownKey:
                Focus("XCount");
                QTest::keyClick(Control("XCount"), Qt::Key_Down);
                QCOMPARE(Control("XCount")->text(), QString("9"));
                break;
            case Change::CountNotANumber:
                Control("XCount")->setText("abc");
                Calculate();
                break;
            case Change::RegionRefused:
                Control("x2")->setText("-3");  // P1P2 crosses P3P4
                Calculate();
                break;
            case Change::FormulaLeft:
                Focus("Function");
                QTest::keyClicks(Control("Function"), "x*x");
                QTest::keyClick(Control("Function"), Qt::Key_Tab);
                break;
            case Change::SyntaxError:
                Focus("Function");
                QTest::keyClicks(Control("Function"), "x+");
                QTest::keyClick(Control("Function"), Qt::Key_Return);
                break;
            case Change::CornerTyped:
                Focus("y3");
                QTest::keyClicks(Control("y3"), "-2");
                break;
            case Change::FormulaAndCount:
                Control("Function")->setText("x*x");
                Control("YCount")->setText("12");
                break;
        }
        QCOMPARE(errors.size(), boxes);

        QCOMPARE(Result()->text(), QString("2.72"));
        QVERIFY2(Grey(Result()), qPrintable(QString::number(Ink(Result()), 16)));
        QVERIFY(Grey(Line()));
        const QString head = note.left(1).toUpper() + note.mid(1) + ": 2.72 " + QChar(0x00b1);
        QVERIFY2(Line()->text().startsWith(head), qPrintable(Line()->text()));
        QVERIFY2(Result()->toolTip().startsWith("Computed " + note + ".\n"),
                 qPrintable(Result()->toolTip()));
        Action("Copy value")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), "2.72 (" + note + ")");
        Action("Copy value with estimate")->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith(head));

        if (!repair.isEmpty()) Control(repair.section('=', 0, 0))->setText(repair.section('=', 1));
        errors.clear();
        Calculate();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        QVERIFY(Result()->text() != "2.72");
        ExpectCurrent(Result()->text());
    }

    // The fields are compared by value: another spelling of the same numbers is no
    // change, and going back to what was computed makes the value current again.
    void theSameValuesAreNoChange() {
        Control("x1")->setText("1.0");
        Control("XCount")->setText("$A");
        ExpectCurrent("2.72");
        Control("Function")->setText("x*x+y*y ");
        QVERIFY(Line()->text().startsWith("For the previous formula: "));
        Control("Function")->setText("x*x+y*y");
        ExpectCurrent("2.72");
    }

    // Typing a region corner by corner passes through crossed corners: leaving a field
    // then shows the refusal in the estimate line, in the error colour, and the picture
    // opens on the crossing, while the focus goes on where Tab sent it; no box.
    void leavingAFieldOnACrossedRegionShowsNoBox() {
        Focus("x2");
        QTest::keyClicks(Control("x2"), "-3");
        QTest::keyClick(Control("x2"), Qt::Key_Tab);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        QCOMPARE(QApplication::focusWidget(), Control("y2"));
        QCOMPARE(QApplication::activeWindow(), window.get());
        QCOMPARE(Line()->text(),
                 QString("The corners are not in order around B: its sides P1P2 and P3P4 "
                         "cross. The value shown is for the previous corners."));
        QCOMPARE(Line()->palette().color(Line()->foregroundRole()).rgb(),
                 quadint::picture::kCrossingColour);
        QVERIFY(!Black(Line()) && !Grey(Line()));  // red: neither
        QCOMPARE(Result()->text(), QString("2.72"));
        QVERIFY(Grey(Result()));
        QVERIFY(Region() && Region()->isVisible());
        QCOMPARE(Region()->Shown()->corners.x2, -3.0L);

        // The next keys land in the field the focus went to.
        QTest::keyClicks(Control("y2"), "-2");  // still crossed
        QCOMPARE(Control("y2")->text(), QString("-2"));

        // Calculate and Enter keep the box.
        Calculate();
        QCOMPARE(errors.size(), 1);
        QTest::keyClick(Control("y2"), Qt::Key_Return);
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors[1].startsWith("The corners are not in order around B"));
        QVERIFY(Line()->text().startsWith("For the previous corners: 2.72 "));
    }

    // A region typed over another corner by corner, from the square walked clockwise to
    // the same square walked the other way from another corner: some corners on the way
    // cross, none raises a box, and the end is calculated as usual.
    void typingACornerAtATimeIsNotInterrupted() {
        Control("Function")->setText("1");
        Focus("x1");
        int refusals = 0;
        const char* typed[] = {"-1", "-1", "1", "1"};  // x1, y1, x3, y3
        for (const char* text : typed) {
            QWidget* field = QApplication::focusWidget();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
            QVERIFY(QApplication::focusWidget() != field);
            refusals += Line()->text().startsWith("The corners are not in order");
        }
        QVERIFY(refusals > 0);
        QCOMPARE(QApplication::focusWidget(), Control("x2"));
        ExpectCurrent("4");
    }

    // The value copies from the keyboard wherever the focus is; the integral sign, the
    // result and the estimate line say what they offer.
    void keyboardCopiesAndTooltips() {
        Focus("y3");
        QTest::keyClick(Control("y3"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("2.72"));
        QTest::keyClick(Control("y3"), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), Line()->text());
        QCOMPARE(Control("y3")->text(), QString("-1"));
        QCOMPARE(errors.size(), 0);

        QVERIFY(Control<QWidget>("Image1")->toolTip().contains("F2"));
        QVERIFY(Control<QWidget>("Image1")->toolTip().contains("context menu"));
        for (const QLabel* label : {Result(), Line()}) {
            QVERIFY2(label->toolTip().contains("Ctrl+Shift+C"), qPrintable(label->toolTip()));
            QVERIFY(label->toolTip().contains("Right-click"));
        }
    }
};

QTEST_MAIN(ResultStateTest)
#include "ResultStateTest.moc"
