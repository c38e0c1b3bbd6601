// "Prove" in the window: the entry of the result's context menu and Ctrl+Shift+P run the
// proof with the gauge and show the enclosure in the estimate line, as the console
// prints it; a refusal shows there without a box; editing turns it grey; closing the
// window ends a proof; a build that cannot prove shows the entry disabled.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ErrorText.h"
#include "platform/qt/Gauge.h"
#include "tests/window/WindowUnderTest.h"
#include "window/MainFrm.h"
#include "window/Prover.h"

namespace {

// A decimal text ("-0.3369750000000001", "2.5e-3") as n / 10^k, exactly.
struct Decimal {
    __int128 n = 0;
    int k = 0;
};

bool ParseDecimal(const QString& text, Decimal& d) {
    const std::string s = text.toStdString();
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (negative) ++i;
    int digits = 0;
    bool point = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            point = true;
            continue;
        }
        if (s[i] < '0' || s[i] > '9' || ++digits > 34) return false;
        d.n = d.n * 10 + (s[i] - '0');
        if (point) ++d.k;
    }
    if (i < s.size()) d.k -= std::stoi(s.substr(i + 1));
    if (negative) d.n = -d.n;
    return digits > 0;
}

// Compares n / 10^k with p / q exactly (q > 0, small); -1, 0 or 1.
int Compare(Decimal d, __int128 p, __int128 q) {
    while (d.k < 0) d.n *= 10, ++d.k;
    __int128 scale = 1;
    for (int j = 0; j < d.k; ++j) scale *= 10;
    const __int128 left = d.n * q, right = p * scale;
    return left < right ? -1 : left > right ? 1 : 0;
}

}  // namespace

class ProveTest : public QObject, WindowUnderTest {
    Q_OBJECT

  private:
    QLabel* Line() const { return Control<QLabel>("Estimate"); }
    platform::Gauge* Gauge() const { return Control<platform::Gauge>("Progress"); }
    QAction* Entry() const {
        for (QAction* action : Control<QLabel>("Result")->actions())
            if (action->text() == "Prove") return action;
        return nullptr;
    }
    QAction* Copy() const {
        for (QAction* action : Control<QLabel>("Result")->actions())
            if (action->text() == "Copy value with estimate") return action;
        return nullptr;
    }
    void PressProve() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P,
                        Qt::ControlModifier | Qt::ShiftModifier);
    }
    void Calculate() { QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton); }
    void SetCorners(const QStringList& corners) {
        const char* names[8] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"};
        for (int k = 0; k < 8; ++k) Control(names[k])->setText(corners[k]);
    }
    static bool Reddish(QLabel* label) {
        const QImage image = label->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100) return true;
            }
        return false;
    }
    // "Proven: m ± r [lower, upper]": the bounds.
    static bool Bounds(const QString& line, Decimal& lower, Decimal& upper) {
        const qsizetype open = line.indexOf('['), comma = line.indexOf(", ", open),
                        close = line.indexOf(']', comma);
        if (open < 0 || comma < 0 || close < 0) return false;
        return ParseDecimal(line.mid(open + 1, comma - open - 1), lower) &&
               ParseDecimal(line.mid(comma + 2, close - comma - 2), upper);
    }

    // The proof as the window has it, the gauge's positions recorded on the way.
    quadint::Prover Recording() {
        quadint::Prover prover = quadint::DefaultProver();
        prover.prove = [this](std::string_view formula, const quadint::FieldTexts& fields,
                              char separator, const quadint::proof::ProofOptions& options,
                              const quadint::SetGaugeFn& gauge) {
            return quadint::proof::Prove(formula, fields, separator, options,
                                         [&](std::uint64_t position) {
                                             positions.push_back(position);
                                             gauge(position);
                                         });
        };
        return prover;
    }

    quadint::Prover previous_;
    std::vector<std::uint64_t> positions;

  private slots:
    void initTestCase() { CollectErrors(); }
    void cleanupTestCase() { StopCollecting(); }
    void init() {
        // Only the case of a build without Arb runs where this build is one.
        if (!quadint::DefaultProver().available &&
            std::string_view(QTest::currentTestFunction()) != "withoutTheProofTheEntryIsDisabled")
            QSKIP("built without the Arb library");
        positions.clear();
        previous_ = quadint::SetProver(Recording());
        QVERIFY(OpenWindow());
    }
    void cleanup() {
        window.reset();
        quadint::SetProver(previous_);
    }

    // Polynomials over rational corners: the exact integral lies in the enclosure.
    void theKeyShowsAnEnclosureOfTheExactValue_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("corners");
        QTest::addColumn<qint64>("p");  // the integral is p / q
        QTest::addColumn<qint64>("q");
        QTest::newRow("X*Y on the unit square")
            << "X*Y" << QStringList{"1", "1", "1", "0", "0", "0", "0", "1"} << qint64{1}
            << qint64{4};
        QTest::newRow("x*x+y*y on the default square")
            << "x*x+y*y" << QStringList{"1", "1", "1", "-1", "-1", "-1", "-1", "1"} << qint64{8}
            << qint64{3};
        // Green's theorem over the quadrilateral's sides, in exact fractions.
        QTest::newRow("X*Y on a quadrilateral with decimal corners")
            << "X*Y" << QStringList{"1", "1", "1.5", "0.2", "0.1", "0.1", "0", "0.9"}
            << qint64{13479} << qint64{40000};
    }
    void theKeyShowsAnEnclosureOfTheExactValue() {
        QFETCH(QString, formula);
        QFETCH(QStringList, corners);
        QFETCH(qint64, p);
        QFETCH(qint64, q);
        Control("Function")->setText(formula);
        SetCorners(corners);
        QVERIFY(Entry() && Entry()->isEnabled());
        PressProve();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        const QString line = Line()->text();
        QVERIFY2(line.startsWith("Proven: "), qPrintable(line));
        QVERIFY(line.contains(QString::fromUtf8(" \u00b1 ")));
        Decimal lower, upper;
        QVERIFY2(Bounds(line, lower, upper), qPrintable(line));
        QVERIFY2(Compare(lower, p, q) <= 0 && Compare(upper, p, q) >= 0, qPrintable(line));
        QVERIFY(Line()->toolTip().startsWith("Proven: the integral of f over B lies in"));
        QVERIFY(Ink(Line()) < 0x40);
        // The gauge went to its end and back to 0.
        QVERIFY(!positions.empty());
        QCOMPARE(positions.back(), std::uint64_t{10000});
        QCOMPARE(Gauge()->progress(), std::int64_t{0});
    }

    void theExactCaseReadsAsTheConsolePrintsIt() {
        Control("Function")->setText("X*Y");
        SetCorners({"1", "1", "1", "0", "0", "0", "0", "1"});
        Entry()->trigger();
        QCOMPARE(Line()->text(), QString::fromUtf8("Proven: 0.25 \u00b1 0 [0.25, 0.25]"));
        // The grid's value stays; the copy takes the proof.
        QCOMPARE(Control<QLabel>("Result")->text(), QString(" "));
        Calculate();
        QCOMPARE(Control<QLabel>("Result")->text(), QString("0.25"));
        QCOMPARE(Line()->text(), QString::fromUtf8("Proven: 0.25 \u00b1 0 [0.25, 0.25]"));
        QVERIFY(Line()->toolTip().contains("The grid's value: 0.25"));
    }

    // No integral: the reason where the console prints it on standard error, in the
    // line with the refusal's colour, and no box.
    void anIntegralThatMayNotExistIsRefusedInTheLine() {
        Control("Function")->setText("1/(X-0.3)");
        SetCorners({"1", "1", "1", "0", "0", "0", "0", "1"});
        PressProve();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        // The console's words: its --prove prints the reason so on standard error.
        const quadint::FieldTexts fields{"1", "1", "1", "0", "0", "0", "0", "1", "10", "10"};
        const quadint::proof::ProofResult r =
            quadint::proof::Prove("1/(X-0.3)", fields, '.', quadint::proof::ProofOptions{});
        QVERIFY(r.status == quadint::proof::ProofStatus::NoIntegral);
        const QString console = QString::fromStdString(platform::ErrorDisplayText(r.reason));
        QVERIFY2(console.startsWith("f may be unbounded or undefined near x = 0.3"),
                 qPrintable(console));
        Copy()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), console);
        QVERIFY(Line()->toolTip().startsWith("No proven enclosure: " + console));
        QVERIFY(Reddish(Line()));
    }

    // What the calculation shows in a box, the proof does too: a syntax error, a corner
    // that does not convert, crossed corners. The line keeps what it showed.
    void inputErrorsGoToTheBox_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("syntax") << "Function"
                                << "x+";
        QTest::newRow("corner") << "y2"
                                << "abc";
        QTest::newRow("crossed") << "x2"
                                 << "-3";
    }
    void inputErrorsGoToTheBox() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        Calculate();
        const QString value = Control<QLabel>("Result")->text();
        errors.clear();
        Control(field)->setText(text);
        PressProve();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(Control<QLabel>("Result")->text(), value);
        QVERIFY(!Line()->text().contains("Proven"));
        QVERIFY(Line()->text().contains(QString::fromUtf8(" \u00b1 ")));
        QCOMPARE(Gauge()->progress(), std::int64_t{0});
    }

    // Edited, the proof turns grey and says what it was for; set back, it is current;
    // a calculation for other corners replaces it.
    void aProofBelongsToItsFormulaAndCorners() {
        Control("Function")->setText("X*Y");
        SetCorners({"1", "1", "1", "0", "0", "0", "0", "1"});
        Calculate();
        PressProve();
        const QString proven = Line()->text();
        QVERIFY(proven.startsWith("Proven: "));
        Control("Function")->setText("X*Y+1");
        QCOMPARE(Line()->text(), "For the previous formula: " + proven);
        QVERIFY(Ink(Line()) >= 0x70);
        QVERIFY(
            Line()->toolTip().startsWith("Proven for the previous formula, not for the fields"));
        Control("Function")->setText("X*Y");
        QCOMPARE(Line()->text(), proven);
        // The counts are no part of a proof.
        Control("XCount")->setText("12");
        QCOMPARE(Line()->text(), proven);
        // A corner typed otherwise, even to the same value: a proof reads the decimals.
        Control("x1")->setText("1.0");
        QCOMPARE(Line()->text(), "For the previous corners: " + proven);
        Control("x1")->setText("2");
        Calculate();
        QVERIFY2(!Line()->text().contains("Proven"), qPrintable(Line()->text()));
        QVERIFY(Line()->text().contains(QString::fromUtf8(" \u00b1 ")));
    }

    // A proof nobody could wait for: closing the window ends it at the gauge's next
    // call, long before its end, quietly, and the window closes.
    void closingEndsAProof() {
        std::uint64_t last = 0;
        int calls = 0;
        quadint::Prover slow = quadint::DefaultProver();
        slow.options.relativeTolerance = 1e-30;
        slow.options.maxSeconds = 600;
        slow.prove = [&last, &calls](std::string_view formula, const quadint::FieldTexts& fields,
                                     char separator, const quadint::proof::ProofOptions& options,
                                     const quadint::SetGaugeFn& gauge) {
            return quadint::proof::Prove(formula, fields, separator, options,
                                         [&](std::uint64_t position) {
                                             last = position;
                                             ++calls;
                                             gauge(position);
                                         });
        };
        quadint::SetProver(slow);
        window.reset();
        QVERIFY(OpenWindow());
        Control("Function")->setText("ABS(X-0.7*Y-0.1)");
        int ticks = 0;
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (++ticks == 4) window->close();
        });
        closer.start();
        PressProve();
        closer.stop();
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(errors.isEmpty());
        QVERIFY(calls > 0);
        QVERIFY2(last < 10000, "the proof ran to its end");
        QVERIFY(!QApplication::overrideCursor());
    }

    // Where the build cannot prove: the entry is there, disabled, and says why; its key
    // does nothing.
    void withoutTheProofTheEntryIsDisabled() {
        bool called = false;
        quadint::Prover none;
        none.available = false;
        none.prove = [&called](std::string_view, const quadint::FieldTexts&, char,
                               const quadint::proof::ProofOptions&, const quadint::SetGaugeFn&) {
            called = true;
            return quadint::proof::ProofResult{};
        };
        quadint::SetProver(none);
        window.reset();
        QVERIFY(OpenWindow());
        QVERIFY(Entry());
        QVERIFY(!Entry()->isEnabled());
        QVERIFY(Entry()->toolTip().startsWith("Proving is not available"));
        QCOMPARE(Entry()->shortcut(), QKeySequence("Ctrl+Shift+P"));
        Calculate();
        const QString line = Line()->text();
        PressProve();
        Entry()->trigger();
        QVERIFY(!called);
        QCOMPARE(Line()->text(), line);
        QVERIFY(Line()->toolTip().contains("proving is not available in this build"));
        QVERIFY(errors.isEmpty());

        // The result's menu holds it, disabled, and shows its tooltip.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QMenu* menu = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
            if (!menu) return;
            const QList<QAction*> entries = menu->actions();
            seen = menu->toolTipsVisible() &&
                   std::any_of(entries.begin(), entries.end(),
                               [](QAction* a) { return a->text() == "Prove" && !a->isEnabled(); });
            menu->close();
        });
        QLabel* result = Control<QLabel>("Result");
        emit result->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(seen);
    }
};

QTEST_MAIN(ProveTest)
#include "ProveTest.moc"
