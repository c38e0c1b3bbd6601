// The real main window under hostile input, failures on every path, a long run of
// calculations and one long calculation: it always answers as the console does,
// comes back usable, keeps its memory flat and stays responsive.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "formula/Valfxy.h"
#include "platform/Cp1250.h"
#include "platform/qt/ErrorDisplay.h"
#include "platform/qt/Gauge.h"
#include "platform/qt/UpDown.h"
#include "tests/HostileInput.h"
#include "tests/window/PaintWatch.h"
#include "tests/window/ProcessMemory.h"
#include "tests/window/WindowUnderTest.h"
#include "window/MainFrm.h"

namespace {

using hostile_input::Outcome;

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString Syntax(const std::string& text, std::size_t position) {
    return Q(hostile_input::Syntax(text, position));
}

const QString kZero = Q(hostile_input::kZero);
const QString kPrevious = QStringLiteral("1.36");  // x*x on the default square, 10 x 10

// The rows of the shared table the window takes.
const std::vector<const hostile_input::Row*>& WindowRows() {
    static const std::vector<const hostile_input::Row*> rows = [] {
        std::vector<const hostile_input::Row*> taken;
        for (const hostile_input::Row& row : hostile_input::Rows())
            if (row.frontEnds != hostile_input::FrontEnds::ConsoleOnly) taken.push_back(&row);
        return taken;
    }();
    return rows;
}

}  // namespace

class WindowHardeningTest : public QObject, WindowUnderTest {
    Q_OBJECT

  private:
    // What the error display was given, and the window's state at that moment.
    struct Shown {
        QString text;
        bool busyCursor;
        bool takesInput;
    };

    QLineEdit* Function() const { return Control("Function"); }
    QString ResultText() const { return Control<QLabel>("Result")->text(); }
    platform::Gauge* Gauge() const { return Control<platform::Gauge>("Progress"); }
    Valfxy::ElemDrzewa* Tree() const { return window->FunctionTree; }
    const std::string& LastText() const { return window->LastFunctionText; }
    static std::string EngineText(const QString& text) {
        return platform::Utf8ToCp1250(text.toStdString());
    }

    // A calculation blocks the user's input, and with it even a close.
    bool TakesInput() const {
        QCloseEvent close;
        QApplication::sendEvent(window.get(), &close);
        return close.isAccepted();
    }
    static bool BusyCursor() { return QApplication::overrideCursor() != nullptr; }

    void Set(const std::vector<hostile_input::Field>& fields) {
        for (const hostile_input::Field& f : fields) Control(f.name.c_str())->setText(Q(f.text));
    }
    // Enter, as the window system sends it: "Calculate" is the default button.
    void PressEnter() { QTest::keyClick(window->windowHandle(), Qt::Key_Return); }
    // The formula replaced by pasting it over the selected text, or by typing it.
    void EnterFormula(const QString& text, bool typed) {
        QLineEdit* function = Function();
        function->selectAll();
        if (typed) {
            QTest::keyClick(function, Qt::Key_Delete);
            for (const QChar c : text)
                QTest::sendKeyEvent(QTest::Click, function, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        } else {
            QApplication::clipboard()->setText(text);
            QTest::keySequence(function, QKeySequence::Paste);
        }
        QCOMPARE(function->text(), text);
    }
    // The formula "x*x" calculated: the result any later failure must leave shown.
    void CalculatePrevious() {
        Function()->setText("x*x");
        PressEnter();
        QCOMPARE(ResultText(), kPrevious);
        QVERIFY(shown.empty());
    }
    QStringList ShownTexts() const {
        QStringList texts;
        for (const Shown& s : shown) texts << s.text;
        return texts;
    }

    std::vector<Shown> shown;

  private slots:
    void initTestCase() {
        // Each box with the state of the window at the moment it shows.
        CollectErrors([this](const QString&, const QString& text) {
            shown.push_back({text, BusyCursor(), TakesInput()});
        });
    }
    void cleanupTestCase() { StopCollecting(); }

    void init() {
        QVERIFY(OpenWindow());
        QCOMPARE(QApplication::focusWidget(), Function());
        shown.clear();
    }
    void cleanup() { window.reset(); }

    // Each hostile input gets the console's answer. A failure leaves the window taking
    // input with the normal cursor (already when the box shows), the previous result on
    // the screen and the tree as the kind of failure says; the next calculation then
    // works as ever.
    void hostileInput_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < WindowRows().size(); ++i)
            QTest::newRow(WindowRows()[i]->name.c_str()) << static_cast<int>(i);
    }
    void hostileInput() {
        QFETCH(int, row);
        const hostile_input::Row& r = *WindowRows()[static_cast<std::size_t>(row)];
        CalculatePrevious();
        EnterFormula(Q(r.formula), r.typed);
        if (QTest::currentTestFailed()) return;
        Set(r.fields);
        PressEnter();

        QVERIFY(!BusyCursor());
        QVERIFY(TakesInput());
        if (r.outcome == Outcome::Value) {
            QCOMPARE(ShownTexts(), QStringList());
            QCOMPARE(ResultText(), Q(r.answer));
        } else {
            QCOMPARE(ShownTexts(), QStringList{Q(r.answer)});
            QVERIFY(!shown[0].busyCursor);
            QVERIFY(shown[0].takesInput);
            QCOMPARE(ResultText(), kPrevious);
        }
        if (r.outcome == Outcome::CompileError) {
            QVERIFY(Tree() == nullptr);
            QCOMPARE(LastText(), std::string("x*x"));
        } else {
            // Brought in step with the field, which holds the whole text.
            QVERIFY(Tree() != nullptr);
            QCOMPARE(LastText(), EngineText(Q(r.formula)));
        }
        QCOMPARE(Gauge()->progress(), r.gauge);

        // The next calculation, entered as usual, starts afresh.
        EnterFormula("1", false);
        Set(hostile_input::kDefaults);
        PressEnter();
        QCOMPARE(ResultText(), QString("4"));
        QCOMPARE(shown.size(), std::size_t{r.outcome == Outcome::Value ? 0u : 1u});
        QCOMPARE(Gauge()->progress(), std::int64_t{0});
    }

    // Every way a calculation or a compilation starts, with each kind of failure.
    void failureOnEveryPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failure");
        for (const char* path : {"click Calculate", "Enter", "leave x1", "leave y4", "leave XCount",
                                 "spin arrow", "Up key", "leave Function"})
            for (const char* failure : {"syntax", "conversion", "arithmetic"}) {
                // Leaving the formula field compiles; it calculates nothing.
                if (QByteArray(path) == "leave Function" && QByteArray(failure) != "syntax")
                    continue;
                QTest::newRow(qPrintable(QString("%1, %2").arg(path, failure))) << path << failure;
            }
    }
    void failureOnEveryPath() {
        QFETCH(QString, path);
        QFETCH(QString, failure);
        CalculatePrevious();
        if (QTest::currentTestFailed()) return;
        Valfxy::ElemDrzewa* const previousTree = Tree();

        // The place the path starts from; moving there calculates nothing.
        const std::map<QString, const char*> start = {
            {"click Calculate", "Calc"}, {"Enter", "Function"},         {"leave x1", "x1"},
            {"leave y4", "y4"},          {"leave XCount", "XCount"},    {"spin arrow", "Function"},
            {"Up key", "XCount"},        {"leave Function", "Function"}};
        QWidget* from = Control<QWidget>(start.at(path));
        from->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), from);
        QVERIFY(shown.empty());

        QString message;
        if (failure == "syntax") {
            Function()->setText("x+");
            message = Syntax(hostile_input::kOperand, 4);
        } else if (failure == "conversion") {
            Control("y4")->setText("abc");
            message = "'abc' is not a valid floating point value.";
        } else {
            Function()->setText("1/(x*y)");  // x is 0 midway along the first row
            message = kZero;
        }

        if (path == "click Calculate") {
            QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton);
        } else if (path == "Enter") {
            PressEnter();
        } else if (path.startsWith("leave")) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        } else if (path == "spin arrow") {
            auto* upDown = Control<platform::UpDown>("UpDown2");
            QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(upDown->width() / 2, 3));
        } else {
            QTest::keyClick(window->windowHandle(), Qt::Key_Up);
        }

        QCOMPARE(ShownTexts(), QStringList{message});
        QVERIFY(!shown[0].busyCursor);
        QVERIFY(shown[0].takesInput);
        QVERIFY(!BusyCursor());
        QVERIFY(TakesInput());
        QCOMPARE(ResultText(), kPrevious);
        if (failure == "syntax") {
            QVERIFY(Tree() == nullptr);
            QCOMPARE(LastText(), std::string("x*x"));
        } else {
            QVERIFY(Tree() != nullptr);
            QCOMPARE(LastText(), EngineText(Function()->text()));
            // An unchanged formula is not compiled again.
            if (failure == "conversion") QCOMPARE(Tree(), previousTree);
        }
        // The focus goes on where the user sent it; a spin step still happens.
        if (path.startsWith("leave")) QVERIFY(QApplication::focusWidget() != from);
        if (path == "spin arrow") QCOMPARE(Control("YCount")->text(), QString("11"));
        if (path == "Up key") QCOMPARE(Control("XCount")->text(), QString("11"));
    }

    // An allocation failure reads as the console words it, not as the library's name.
    void outOfMemoryIsWorded() {
        platform::RunHandler([] { throw std::bad_alloc(); });
        QCOMPARE(ShownTexts(), QStringList{"Out of memory."});
    }

    // A thousand calculations in a row, every kind of failure among them, leave the
    // heap where the first fifty left it.
    void memoryStaysFlat() {
        struct Step {
            const char* formula;
            const char* y4;
            const char* count;
            bool fails;
        };
        const Step steps[] = {
            {"x*x", "1", "10", false},
            {"sin(x)*cos(y)+ln(abs(x)+1)", "1", "150", false},  // the gauge moves
            {"x+", "1", "10", true},
            {"1/(x*y)", "1", "10", true},
            {"x*y", "abc", "10", true},
            {"exp(-x*y)/sqrt(2+y)", "1", "250", false},  // large enough for helper threads
            {"arctg(x)-pi", "1", "-1", true},
        };
        std::size_t step = 0;
        const auto calculate = [&](int times) {
            for (int n = 0; n < times; ++n, ++step) {
                const Step& s = steps[step % std::size(steps)];
                Function()->setText(s.formula);
                Control("y4")->setText(s.y4);
                Control("XCount")->setText(s.count);
                PressEnter();
                if (shown.size() != (s.fails ? 1u : 0u)) return false;
                shown.clear();
            }
            return true;
        };

        QVERIFY(calculate(50));
        const memory_test::Usage warm = memory_test::Measure();
        QVERIFY(calculate(1000));
        const memory_test::Usage after = memory_test::Measure();
        qInfo("heap in use %zu -> %zu bytes, resident %zu -> %zu bytes", warm.heapInUse,
              after.heapInUse, warm.resident, after.resident);
        // A leak of one three-node tree per calculation would add some 100 KB.
        QVERIFY2(after.heapInUse <= warm.heapInUse + 64 * 1024, "the heap grew");
        // The sanitizer's quarantine holds freed blocks back, so the resident size only
        // means something without it.
        if (!memory_test::kSanitized)
            QVERIFY2(after.resident <= warm.resident + 2 * 1024 * 1024, "the process grew");
    }

    // A calculation of some hundred milliseconds: timers run, requested repaints reach
    // the window, the gauge moves, the memory stays put, and the user's input is
    // dropped.
    void longCalculationKeepsTheWindowAlive() {
        // A grid that takes this build a few hundred milliseconds, timed by the fastest
        // of three runs: other work on the machine only slows a run down, and a grid
        // sized by a slowed one could end before the timer first fires.
        Function()->setText("x*x");
        int count = 250;
        qint64 took = 0;
        for (;;) {
            Set({{"XCount", std::to_string(count)}, {"YCount", std::to_string(count)}});
            took = std::numeric_limits<qint64>::max();
            for (int run = 0; run < 3; ++run) {
                QElapsedTimer clock;
                clock.start();
                PressEnter();
                took = std::min(took, std::max<qint64>(clock.elapsed(), 1));
            }
            if (took >= 50 || count >= 32000) break;
            count = std::min(count * 2, 32000);
        }
        count = std::clamp(static_cast<int>(count * std::sqrt(400.0 / double(took))), count, 32000);
        Set({{"XCount", std::to_string(count)}, {"YCount", std::to_string(count)}});
        QVERIFY(shown.empty());

        bool running = false;
        int ticks = 0;
        int windowPaints = 0;
        std::vector<std::int64_t> positions;
        std::size_t heapLow = SIZE_MAX, heapHigh = 0;
        bool busyWhileRunning = true;
        const PaintWatch watch(window.get(), [&] { windowPaints += running ? 1 : 0; });
        QTimer ticker;
        ticker.setInterval(20);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!running) return;
            ++ticks;
            positions.push_back(Gauge()->progress());
            const std::size_t heap = memory_test::Measure().heapInUse;
            heapLow = std::min(heapLow, heap);
            heapHigh = std::max(heapHigh, heap);
            busyWhileRunning = busyWhileRunning && BusyCursor();
            window->update();
            // The user types and clicks "Quit": both dropped.
            QTest::keyClick(window->windowHandle(), Qt::Key_9);
            const QPoint quit = Control<QWidget>("Button2")->mapTo(window.get(), QPoint(5, 5));
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, quit);
        });
        ticker.start();
        // Straight to the focused field: sent to the window, a key is followed by the
        // processing of pending events, with timers still firing after the calculation.
        running = true;
        QTest::keyClick(Function(), Qt::Key_Return);
        running = false;
        ticker.stop();

        qInfo(
            "%d x %d grid: %d timer ticks, %d window paints, gauge at %zu places, heap "
            "%zu..%zu bytes",
            count, count, ticks, windowPaints, positions.size(), heapLow, heapHigh);
        QCOMPARE(ShownTexts(), QStringList());
        QVERIFY(ticks >= 3);
        QVERIFY(windowPaints >= 1);
        QVERIFY(busyWhileRunning);
        QVERIFY(std::is_sorted(positions.begin(), positions.end()));
        QVERIFY(positions.back() > positions.front());
        QVERIFY2(heapHigh - heapLow <= 1024 * 1024, "the heap grew during the calculation");
        // 4/3 + 8 / (3 n^2): the trapezoid value of x*x on the square.
        const double h = 2.0 / count;
        QVERIFY(std::abs(ResultText().toDouble() - (4.0 / 3 + 2 * h * h / 3)) < 1e-9);
        QCOMPARE(Function()->text(), QString("x*x"));
        QVERIFY(window->isVisible());
        QVERIFY(!Control<QPushButton>("Button2")->isDown());
        QCOMPARE(Gauge()->progress(), std::int64_t{0});
        QVERIFY(TakesInput());
        QVERIFY(!BusyCursor());
    }

    // A grid nobody could wait for (typed counts are not capped like the spin buttons'):
    // closing the window is the way out. The calculation ends at its next message pump,
    // quietly, and the window closes.
    void closingEndsAHopelessCalculation() {
        const QString before = ResultText();
        Set({{"XCount", "1000000000"}, {"YCount", "1000000000"}});
        int ticks = 0;
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (++ticks == 3) window->close();
        });
        closer.start();
        QTest::keyClick(Function(), Qt::Key_Return);
        closer.stop();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(ShownTexts(), QStringList());
        QVERIFY(!BusyCursor());
        QCOMPARE(ResultText(), before);
    }
};

QTEST_MAIN(WindowHardeningTest)
#include "WindowHardeningTest.moc"
