// The real main window on the offscreen platform, driven by keys, clicks and focus
// moves, with the error display recording instead of showing a box.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "formula/Valfxy.h"
#include "integration/Calculation.h"
#include "platform/qt/ErrorDisplay.h"
#include "platform/qt/Gauge.h"
#include "platform/qt/UpDown.h"
#include "tests/window/PaintWatch.h"
#include "tests/window/WindowUnderTest.h"
#include "window/MainFrm.h"

namespace {

// "Błąd w wyrażeniu funkcji: " as the box shows it.
const QString kSyntaxHead = QStringLiteral("B\u0142\u0105d w wyra\u017Ceniu funkcji: ");

// The trapezoid value the window should show for a formula, region and counts.
QString Expected(const char* formula, std::uint64_t xCount, std::uint64_t yCount) {
    Valfxy::ElemDrzewa* tree = nullptr;
    Valfxy::SkladniaFun(formula, tree);
    const quadint::Corners square{1, 1, 1, -1, -1, -1, -1, 1};
    const long double r = quadint::IntegrateReference(
        tree, xCount, yCount, square, [](std::uint64_t) {}, [] {});
    Valfxy::UsunFun(tree);
    return QString::fromStdString(quadint::FormatResult(r, '.'));
}

// An X11 event as the xcb platform hands it to the native event filters: the type, the
// window the event is reported to, the window it is about (as DestroyNotify, 17, and
// UnmapNotify, 18, lay them out), padded to xcb's 32 bytes.
struct XcbEvent {
    std::uint8_t type;
    std::uint8_t pad = 0;
    std::uint16_t sequence = 0;
    std::uint32_t event;
    std::uint32_t window;
    std::uint8_t rest[20] = {};
};

void SendXcbEvent(std::uint8_t type, WId window) {
    XcbEvent event{type, 0, 0, static_cast<std::uint32_t>(window),
                   static_cast<std::uint32_t>(window)};
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
}

// Where a window of `extent` goes in `room`: centred, or at the start when it is larger.
bool PlacedWithin(int start, int room, int position, int extent) {
    if (extent > room) return position == start;
    return std::abs(position - (start + (room - extent) / 2)) <= 1;
}

}  // namespace

class MainWindowTest : public QObject, WindowUnderTest {
    Q_OBJECT

  private:
    QString ResultText() const { return Control<QLabel>("Result")->text(); }
    platform::Gauge* Gauge() const { return Control<platform::Gauge>("Progress"); }
    void Focus(const QString& name) {
        Control<QWidget>(name)->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(name));
    }
    Valfxy::ElemDrzewa* Tree() const { return window->FunctionTree; }
    const std::string& LastText() const { return window->LastFunctionText; }

  private slots:
    void initTestCase() { CollectErrors(); }
    void cleanupTestCase() { StopCollecting(); }

    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { window.reset(); }

    void startsWithTheDefaults() {
        QCOMPARE(window->windowTitle(), QString("Main"));
        QCOMPARE(window->size(), QSize(833, 240));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(QApplication::focusWidget(), Control("Function"));
        QCOMPARE(Control("Function")->selectedText(), QString("1"));
        const char* names[] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4", "XCount", "YCount"};
        const char* texts[] = {"1", "1", "1", "-1", "-1", "-1", "-1", "1", "10", "10"};
        for (int i = 0; i < 10; ++i) QCOMPARE(Control(names[i])->text(), QString(texts[i]));
        QCOMPARE(ResultText(), QString(" "));
        QCOMPARE(Gauge()->percentDone(), 0);
        QCOMPARE(Gauge()->maxValue(), 10000);
        // Compiled in the constructor; the text remembered when the field took the focus.
        QVERIFY(Tree() != nullptr);
        QCOMPARE(LastText(), std::string("1"));
    }

    void calculateShowsFour() {
        QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton);
        QCOMPARE(ResultText(), QString("4"));
        QVERIFY(errors.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void calculateCompilesOnlyAChangedFormula() {
        auto* calc = Control<QPushButton>("Calc");
        QTest::mouseClick(calc, Qt::LeftButton);
        QCOMPARE(ResultText(), QString("4"));
        // Mark the held tree: a calculation that recompiled would lose the mark.
        Tree()->Value = 2;
        QTest::mouseClick(calc, Qt::LeftButton);
        QCOMPARE(ResultText(), QString("8"));
        Control("Function")->setText("1 ");
        QTest::mouseClick(calc, Qt::LeftButton);
        QCOMPARE(ResultText(), QString("4"));
        QCOMPARE(LastText(), std::string("1 "));
    }

    void syntaxErrorShownOnLeavingAndOnEnter() {
        const QString message =
            kSyntaxHead + "Spodziewana zmienna, stala lub funkcja. Lokalizacja: 4 znak. ";
        QLineEdit* function = Control("Function");
        QTest::keyClicks(function, "x+");  // replaces the selected "1"
        QCOMPARE(function->text(), QString("x+"));
        QTest::keyClick(function, Qt::Key_Tab);
        QCOMPARE(errors, QStringList{message});  // as the engine built it: no full stop
        QCOMPARE(QApplication::focusWidget(), Control("x1"));
        QVERIFY(Tree() == nullptr);
        QCOMPARE(LastText(), std::string("1"));

        QTest::keyClick(Control("x1"), Qt::Key_Return);
        QCOMPARE(errors, QStringList({message, message}));
        QCOMPARE(ResultText(), QString(" "));  // no calculation took place
        QCOMPARE(QApplication::focusWidget(), Control("x1"));

        // Entering the field and leaving it unchanged compiles nothing; the next
        // calculation finds no tree and reports the same error again.
        function->setFocus(Qt::BacktabFocusReason);  // leaving x1 calculates: one more
        QCOMPARE(errors.size(), 3);
        QCOMPARE(LastText(), std::string("x+"));
        Control("y1")->setFocus(Qt::TabFocusReason);
        QCOMPARE(errors.size(), 3);
        QTest::keyClick(Control("y1"), Qt::Key_Enter);
        QCOMPARE(errors.size(), 4);
        QCOMPARE(errors.last(), message);
        QCOMPARE(captions.last(), platform::ApplicationTitle());
    }

    void badFieldsNamedInOrder_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");
        QTest::newRow("y4 before x1") << QStringList{"x1", "y4"} << QStringList{"def", "abc"}
                                      << "'abc' is not a valid floating point value.";
        QTest::newRow("x4 before y3") << QStringList{"y3", "x4"} << QStringList{"1.0.0", " 2x"}
                                      << "' 2x' is not a valid floating point value.";
        QTest::newRow("corners before counts")
            << QStringList{"XCount", "x1"} << QStringList{"ten", "e1"}
            << "'e1' is not a valid floating point value.";
        QTest::newRow("YCount before XCount")
            << QStringList{"XCount", "YCount"} << QStringList{"ten", "1.5"}
            << "'1.5' is not a valid integer value.";
        QTest::newRow("Polish letters") << QStringList{"y2"} << QStringList{"\u0105"}
                                        << "'\u0105' is not a valid floating point value.";
        QTest::newRow("count of 0")
            << QStringList{"YCount"} << QStringList{"0"} << "Floating point division by zero.";
        QTest::newRow("arithmetic fault")
            << QStringList{"x1"} << QStringList{"0"} << "Floating point division by zero.";
    }
    void badFieldsNamedInOrder() {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        if (QTest::currentDataTag() == QByteArray("arithmetic fault"))
            Control("Function")->setText("1/(x*y)");  // x = 0 on the grid's first row
        for (int i = 0; i < fields.size(); ++i) Control(fields[i])->setText(texts[i]);
        QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton);
        QCOMPARE(errors, QStringList{message});
        QCOMPARE(ResultText(), QString(" "));
        QVERIFY(!QApplication::overrideCursor());
    }

    void failedCalculationKeepsThePreviousResult() {
        QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton);
        QCOMPARE(ResultText(), QString("4"));
        Control("x2")->setText("?");
        QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(ResultText(), QString("4"));
    }

    void enterCalculatesOnceWherever_data() {
        QTest::addColumn<QString>("control");
        for (const char* name : {"Function", "x1", "y1", "x3", "y3", "x2", "y2", "x4", "y4",
                                 "XCount", "YCount", "Calc"})
            QTest::newRow(name) << name;
    }
    void enterCalculatesOnceWherever() {
        QFETCH(QString, control);
        Focus(control);
        QVERIFY(errors.isEmpty());      // leaving an unchanged formula calculates nothing
        Control("y4")->setText("bad");  // every calculation leaves one error behind
        QTest::keyClick(Control<QWidget>(control), Qt::Key_Return);
        QCOMPARE(errors, QStringList{"'bad' is not a valid floating point value."});
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(control));
        QVERIFY(window->isVisible());
    }

    void quitClosesTheWindow_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");  // 0: a click on "Quit"
        QTest::newRow("click") << "Button2" << 0;
        QTest::newRow("Enter on Quit") << "Button2" << int(Qt::Key_Return);
        for (const char* name : {"Function", "x1", "y4", "XCount", "YCount", "Calc", "Button2"})
            QTest::newRow(qPrintable(QString("Esc in ") + name)) << name << int(Qt::Key_Escape);
    }
    void quitClosesTheWindow() {
        QFETCH(QString, control);
        QFETCH(int, key);
        Focus(control);
        Control("y4")->setText("bad");
        if (key == 0)
            QTest::mouseClick(Control<QPushButton>(control), Qt::LeftButton);
        else
            QTest::keyClick(Control<QWidget>(control), Qt::Key(key));
        QVERIFY(!window->isVisible());
        QVERIFY(errors.isEmpty());
    }

    void leavingAFieldCalculates_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("calculations");
        QTest::newRow("Function") << "Function" << 0;
        for (const char* name :
             {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4", "XCount", "YCount"})
            QTest::newRow(name) << name << 1;
    }
    void leavingAFieldCalculates() {
        QFETCH(QString, field);
        QFETCH(int, calculations);
        Focus(field);
        errors.clear();
        Control("y4")->setText("bad");
        QTest::keyClick(Control(field), Qt::Key_Tab);
        QCOMPARE(errors.size(), calculations);
        QVERIFY(QApplication::focusWidget() != Control(field));

        // Another window taking the focus and giving it back is no exit.
        Focus(field);
        errors.clear();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), Control(field));
        QVERIFY(errors.isEmpty());
    }

    void fieldsSelectTheirTextUnlessClicked() {
        QTest::keyClick(Control("Function"), Qt::Key_Tab);
        QCOMPARE(Control("x1")->selectedText(), QString("1"));
        QTest::mouseClick(Control("y2"), Qt::LeftButton, {}, QPoint(40, 10));
        QCOMPARE(QApplication::focusWidget(), Control("y2"));
        QVERIFY(!Control("y2")->hasSelectedText());
    }

    // The spin buttons calculate with the count shown, then step it.
    void spinButtonCalculatesThenSteps_data() {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<int>("key");  // 0: a click on the up arrow, -1: on the down arrow
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stepped");
        QTest::newRow("XCount up arrow") << "UpDown1" << 0 << "XCount"
                                         << "11";
        QTest::newRow("XCount down arrow") << "UpDown1" << -1 << "XCount"
                                           << "9";
        QTest::newRow("YCount up arrow") << "UpDown2" << 0 << "YCount"
                                         << "11";
        QTest::newRow("Up key in YCount") << "UpDown2" << int(Qt::Key_Up) << "YCount"
                                          << "11";
        QTest::newRow("Down key in XCount") << "UpDown1" << int(Qt::Key_Down) << "XCount"
                                            << "9";
    }
    void spinButtonCalculatesThenSteps() {
        QFETCH(QString, spin);
        QFETCH(int, key);
        QFETCH(QString, field);
        QFETCH(QString, stepped);
        Control("Function")->setText("x*x");
        auto* upDown = Control<platform::UpDown>(spin);
        if (key > 0) {
            Focus(field);
            errors.clear();
            QTest::keyClick(Control(field), Qt::Key(key));
        } else {
            const int y = key == 0 ? 3 : upDown->height() - 3;
            QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(upDown->width() / 2, y));
        }
        QVERIFY(errors.isEmpty());
        QCOMPARE(ResultText(), Expected("x*x", 10, 10));  // 1.36
        QCOMPARE(Control(field)->text(), stepped);

        QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton);
        const std::uint64_t n = stepped.toULongLong();
        QCOMPARE(ResultText(), field == "XCount" ? Expected("x*x", n, 10) : Expected("x*x", 10, n));
    }

    void failedSpinCalculationStillSteps_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stepped");
        QTest::newRow("bad corner") << "x1"
                                    << "abc"
                                    << "'abc' is not a valid floating point value."
                                    << "11";
        // A count that is no number: the spin button steps from its own position.
        QTest::newRow("bad count") << "XCount"
                                   << "abc"
                                   << "'abc' is not a valid integer value."
                                   << "11";
    }
    void failedSpinCalculationStillSteps() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, stepped);
        Control(field)->setText(text);
        auto* upDown = Control<platform::UpDown>("UpDown1");
        QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(upDown->width() / 2, 3));
        QCOMPARE(errors, QStringList{message});
        QCOMPARE(Control("XCount")->text(), stepped);
    }

    // More than 10000 cells: the gauge fills row by row, then empties. Up to 10000: it
    // never moves.
    void gaugeFollowsTheRows_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("shown");
        QList<int> rows;
        for (int percent = 1; percent <= 100; ++percent) rows << percent;
        QTest::newRow("200 x 200") << 200 << (rows << 0);
        QTest::newRow("100 x 100") << 100 << QList<int>{};
    }
    void gaugeFollowsTheRows() {
        QFETCH(int, count);
        QFETCH(QList<int>, shown);
        Control("XCount")->setText(QString::number(count));
        Control("YCount")->setText(QString::number(count));
        QList<int> painted;
        const PaintWatch watch(Gauge(), [&] { painted << Gauge()->percentDone(); });
        QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton);
        QCOMPARE(ResultText(), QString("4"));
        QCOMPARE(painted, shown);
    }

    // While it calculates the window keeps its focus and cursor, drops the user's input
    // (never delivers it later) and refuses to close. The input comes as the window
    // system sends it, to the window.
    void calculationIgnoresInput() {
        Focus("y1");
        errors.clear();
        QWindow* handle = window->windowHandle();
        auto* quit = Control<QPushButton>("Button2");
        auto* calc = Control<QPushButton>("Calc");
        const auto at = [&](QWidget* w) { return w->mapTo(window.get(), QPoint(5, 5)); };
        bool checked = false;
        // Runs inside the calculation, when it first processes pending messages.
        QTimer::singleShot(0, [&] {
            checked = true;
            QCOMPARE(QApplication::focusWidget(), Control("y1"));
            QVERIFY(QApplication::overrideCursor() &&
                    QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            QTest::keyClick(handle, Qt::Key_Tab);
            QTest::keyClick(handle, Qt::Key_Escape);
            QTest::keyClick(handle, Qt::Key_9);
            QTest::mouseClick(handle, Qt::LeftButton, {}, at(Control("x2")));
            QTest::mouseClick(handle, Qt::LeftButton, {}, at(calc));
            QTest::mouseClick(handle, Qt::LeftButton, {}, at(quit));
            QTest::mouseDClick(handle, Qt::LeftButton, {}, at(Control("x3")));
            QCOMPARE(QApplication::focusWidget(), Control("y1"));
        });
        QTest::keyClick(handle, Qt::Key_Return);
        QVERIFY(checked);
        QTest::qWait(20);
        QCOMPARE(ResultText(), QString("4"));
        QVERIFY(errors.isEmpty());
        QVERIFY(window->isVisible());
        QCOMPARE(QApplication::focusWidget(), Control("y1"));
        QCOMPARE(Control("y1")->text(), QString("1"));
        QVERIFY(!quit->isDown() && !calc->isDown());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A press made before a long calculation whose release comes during it: the button
    // neither clicks nor stays down.
    void releaseDuringCalculationDoesNotClick() {
        auto* quit = Control<QPushButton>("Button2");
        QWindow* handle = window->windowHandle();
        Control("Function")->setText("2");  // changed: leaving the field compiles
        Focus("y1");
        errors.clear();
        QTimer::singleShot(0, [&] {
            QTest::mouseRelease(handle, Qt::LeftButton, {},
                                quit->mapTo(window.get(), QPoint(5, 5)));
        });
        // The press takes the focus from y1, whose exit calculates.
        QTest::mousePress(handle, Qt::LeftButton, {}, quit->mapTo(window.get(), QPoint(5, 5)));
        QCOMPARE(QApplication::focusWidget(), quit);
        QCOMPARE(ResultText(), QString("8"));
        QTest::qWait(20);
        QVERIFY(window->isVisible());
        QVERIFY(!quit->isDown());
        QVERIFY(errors.isEmpty());
    }

    // The real box: modal, the error icon, OK, the application's title; when it closes
    // the focus is where the user moved it.
    void errorBoxLetsTheFocusMoveOn() {
        const platform::ErrorPresenter recorder = platform::SetErrorPresenter({});
        Control("Function")->setText("(x");
        QString shownText;
        QString shownCaption;
        bool critical = false;
        bool looksLikeTheWindow = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shownText = box->text();
            shownCaption = box->windowTitle();
            critical =
                box->icon() == QMessageBox::Critical && box->standardButtons() == QMessageBox::Ok;
            // The window's font, a plain OK button, neither minimise nor maximise.
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            looksLikeTheWindow = box->font() == window->font() && ok->font() == window->font() &&
                                 ok->icon().isNull() &&
                                 !(box->windowFlags() &
                                   (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            ok->click();
        });
        closer.start(10);
        QTest::keyClick(Control("Function"), Qt::Key_Tab);
        closer.stop();
        platform::SetErrorPresenter(recorder);

        QCOMPARE(shownText, kSyntaxHead + "Spodziewany \")\". Lokalizacja: 4 znak. ");
        QCOMPARE(shownCaption, platform::ApplicationTitle());
        QVERIFY(critical);
        QVERIFY(looksLikeTheWindow);
        QCOMPARE(window->focusWidget(), Control("x1"));
        // Activated again: without a window manager nobody else would.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), Control("x1"));
    }

    // A click on "Quit" that leaves a bad formula: the box comes while the press is on
    // its way, and the release goes to the blocked window. Afterwards "Quit" has the
    // focus, is not drawn pressed, and has not closed the window.
    void pressThatShowsTheBoxLeavesNoButtonDown() {
        const platform::ErrorPresenter recorder = platform::SetErrorPresenter({});
        QWindow* handle = window->windowHandle();
        auto* quit = Control<QPushButton>("Button2");
        const QPoint onQuit = quit->mapTo(window.get(), QPoint(5, 5));
        Control("Function")->setText("x+");
        bool shown = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shown = true;
            QTest::mouseRelease(handle, Qt::LeftButton, {}, onQuit);
            box->button(QMessageBox::Ok)->click();
        });
        closer.start(10);
        QTest::mousePress(handle, Qt::LeftButton, {}, onQuit);
        closer.stop();
        platform::SetErrorPresenter(recorder);
        QVERIFY(shown);
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), quit);
        QVERIFY(!quit->isDown());
        QVERIFY(window->isVisible());
    }

    // Centred on the screen's available area where it fits, against its left or top
    // edge where it does not (the offscreen screen is 800 pixels wide; the test runs
    // again at QT_SCALE_FACTOR=2).
    void windowStaysOnTheScreen() {
        const QRect area = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        QVERIFY2(
            PlacedWithin(area.left(), area.width(), frame.left(), frame.width()),
            qPrintable(QString("x = %1 on a screen %2 wide").arg(frame.left()).arg(area.width())));
        QVERIFY2(
            PlacedWithin(area.top(), area.height(), frame.top(), frame.height()),
            qPrintable(QString("y = %1 on a screen %2 high").arg(frame.top()).arg(area.height())));
    }

    // The default button's ring marks what Enter presses: "Quit" while it has the focus,
    // "Calculate" wherever else the focus is.
    void defaultRingFollowsEnter() {
        auto* calc = Control<QPushButton>("Calc");
        auto* quit = Control<QPushButton>("Button2");
        for (const char* name : {"Function", "Button2", "Calc", "y4", "Button2", "XCount"}) {
            Focus(name);
            const bool onQuit = QByteArray(name) == "Button2";
            QCOMPARE(calc->isDefault(), !onQuit);
            QCOMPARE(quit->isDefault(), onQuit);
        }
    }

    // Another program destroying the native window (X11) ends the program as a close
    // does: idle at once, during a calculation at its next message pump. The events of
    // other windows, and other events of this one, change nothing.
    void destroyedNativeWindowCloses_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("otherWindow");
        QTest::addColumn<bool>("calculating");
        QTest::addColumn<bool>("closes");
        QTest::newRow("idle") << 17 << false << false << true;
        QTest::newRow("calculating") << 17 << false << true << true;
        QTest::newRow("another window") << 17 << true << false << false;
        QTest::newRow("unmapped only") << 18 << false << false << false;
    }
    void destroyedNativeWindowCloses() {
        QFETCH(int, type);
        QFETCH(bool, otherWindow);
        QFETCH(bool, calculating);
        QFETCH(bool, closes);
        const WId id = window->internalWinId() + (otherWindow ? 1 : 0);
        QVERIFY(id != 0);
        const QString before = ResultText();
        if (calculating) {
            Control("XCount")->setText("1000000000");
            Control("YCount")->setText("1000000000");
            QTimer::singleShot(50, [&] { SendXcbEvent(std::uint8_t(type), id); });
            // Unheeded, the calculation would outlast anyone's patience: a close ends it.
            bool unheeded = false;
            QTimer::singleShot(10000, window.get(), [&] {
                unheeded = true;
                window->close();
            });
            QTest::keyClick(Control("Function"), Qt::Key_Return);
            QVERIFY(!unheeded);
        } else {
            SendXcbEvent(std::uint8_t(type), id);
        }
        if (closes)
            QTRY_VERIFY(!window->isVisible());
        else
            QTest::qWait(20);
        QCOMPARE(window->isVisible(), !closes);
        QCOMPARE(ResultText(), before);
        QVERIFY(errors.isEmpty());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
