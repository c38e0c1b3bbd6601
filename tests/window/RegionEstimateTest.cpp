// The window over the region B and with the estimate line: a crossed B refused in the
// box, a non-convex one split, a convex one with the plain algorithm's bits, the line
// under the result after each calculation and its copy to the clipboard.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstring>
#include <memory>

#include "formula/Valfxy.h"
#include "integration/Estimate.h"
#include "integration/EstimateText.h"
#include "integration/Integration.h"
#include "integration/RegionIntegration.h"
#include "integration/cells/GridCheck.h"
#include "platform/qt/ErrorDisplay.h"
#include "tests/RegionTable.h"
#include "tests/window/WindowUnderTest.h"
#include "window/MainFrm.h"

namespace {

const char* const kCornerFields[8] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"};

// A compiled formula for the length of a scope.
class Tree {
  public:
    explicit Tree(const char* formula) { Valfxy::SkladniaFun(formula, tree_); }
    ~Tree() { Valfxy::UsunFun(tree_); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    Valfxy::ElemDrzewa* get() const { return tree_; }

  private:
    Valfxy::ElemDrzewa* tree_ = nullptr;
};

// The region's integral by the plain algorithm, the reference the window must match.
quadint::RegionIntegral Reference(const char* formula, std::uint64_t xCount, std::uint64_t yCount,
                                  const quadint::Corners& p) {
    const Tree tree(formula);
    quadint::RegionIntegral integral = quadint::IntegrateOverRegion(
        p, xCount, yCount, [](std::uint64_t) {},
        [&](const quadint::Corners& corners, const quadint::SetGaugeFn& gauge,
            quadint::Levels* levels) {
            return quadint::IntegrateReference(
                tree.get(), xCount, yCount, corners, gauge, [] {}, levels);
        });
    integral.cells = quadint::cells::CheckFixedGrid(tree.get(), p, integral.region, xCount, yCount);
    return integral;
}

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

Q_DECLARE_METATYPE(quadint::Corners)

class RegionEstimateTest : public QObject, WindowUnderTest {
    Q_OBJECT

  private:
    QString ResultText() const { return Control<QLabel>("Result")->text(); }
    QLabel* EstimateLine() const { return Control<QLabel>("Estimate"); }
    void Calculate() { QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton); }
    void SetCorners(const quadint::Corners& p) {
        const long double values[8] = {p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.x4, p.y4};
        for (int i = 0; i < 8; ++i)
            Control(kCornerFields[i])->setText(QString::number(double(values[i]), 'g', 17));
    }
    QAction* Action(const QString& text) const {
        for (QAction* action : Control<QLabel>("Result")->actions()) {
            if (action->text() == text) return action;
        }
        qFatal("no action %s", qPrintable(text));
    }

  private slots:
    void initTestCase() { CollectErrors(); }
    void cleanupTestCase() { StopCollecting(); }
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { window.reset(); }

    // The region table's refusals after a result: the box names the sides that meet, and
    // the last result stays, for the previous corners.
    void crossedRegionKeepsTheLastResult_data() {
        QTest::addColumn<int>("row");
        const std::vector<region_table::Row> rows = region_table::Rows();
        for (std::size_t n = 0; n < rows.size(); ++n)
            if (rows[n].region.empty()) QTest::newRow(rows[n].name.c_str()) << static_cast<int>(n);
    }
    void crossedRegionKeepsTheLastResult() {
        QFETCH(int, row);
        const region_table::Row r = region_table::Rows()[static_cast<std::size_t>(row)];
        Calculate();
        QCOMPARE(ResultText(), QString("4"));
        for (int i = 0; i < 8; ++i)
            Control(kCornerFields[i])->setText(QString::fromStdString(r.corners[i]));
        Calculate();
        QCOMPARE(errors, QStringList{Text(r.answer)});
        QCOMPARE(ResultText(), QString("4"));
        QVERIFY2(EstimateLine()->text().startsWith(
                     QString::fromUtf8("For the previous corners: 4 \u00b1 ")),
                 qPrintable(EstimateLine()->text()));
    }

    // The region table, through the window: the result or the box, and the class in the
    // estimate line's tooltip.
    void regionTable_data() {
        QTest::addColumn<int>("row");
        const std::vector<region_table::Row> rows = region_table::Rows();
        for (std::size_t n = 0; n < rows.size(); ++n)
            QTest::newRow(rows[n].name.c_str()) << static_cast<int>(n);
    }
    void regionTable() {
        QFETCH(int, row);
        const region_table::Row r = region_table::Rows()[static_cast<std::size_t>(row)];
        for (int i = 0; i < 8; ++i)
            Control(kCornerFields[i])->setText(QString::fromStdString(r.corners[i]));
        Control("XCount")->setText(QString::fromStdString(r.counts));
        Control("YCount")->setText(QString::fromStdString(r.counts));
        Control("Function")->setText(QString::fromStdString(r.formula));
        Calculate();
        if (r.region.empty()) {
            QCOMPARE(errors, QStringList{Text(r.answer)});
            QCOMPARE(EstimateLine()->text(), QString());  // no result yet
            return;
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        QCOMPARE(ResultText(), Text(r.answer));
        QVERIFY2(EstimateLine()->toolTip().contains(Text("Region: " + r.region + "\n")),
                 qPrintable(EstimateLine()->toolTip()));
    }

    // The dart P1 = (0, 0), P2 = (2, 1), P3 = (0, 2), P4 = (0.5, 1) has a reflex corner at
    // P4; split into two triangles, f = 1 gives its area, 1.5, exactly.
    void nonConvexRegionGivesItsArea() {
        SetCorners({0, 0, 2, 1, 0, 2, 0.5L, 1});
        Calculate();
        QVERIFY(errors.isEmpty());
        QCOMPARE(ResultText(), QString("1.5"));
        QVERIFY(EstimateLine()->toolTip().contains("Region: non-convex"));
    }

    // A convex B goes to the integration as it is: the plain algorithm's value to the bit.
    void convexRegionKeepsThePlainBits() {
        const char* formula = "sin(x)*exp(-y*y)+x/3";
        const quadint::Corners p{0.1L, -0.2L, 2.3L, 0.1L, 1.9L, 1.7L, -0.3L, 1.2L};
        Control("Function")->setText(formula);
        Calculate();  // compiles the formula
        QVERIFY(errors.isEmpty());
        const long double shown = window->Integrate(37, 23, p).value;
        const Tree tree(formula);
        const long double plain = quadint::IntegrateReference(
            tree.get(), 37, 23, p, [](std::uint64_t) {}, [] {});
        QVERIFY(std::memcmp(&shown, &plain, 10) == 0);
    }

    // After each calculation the line under the result holds the estimate of the levels
    // behind it, or why there is none, and its tooltip the detail and how to copy; after
    // a failure it says what the value shown was computed for.
    void estimateLineFollowsEachCalculation_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("count");
        QTest::addColumn<quadint::Corners>("corners");
        const quadint::Corners square{1, 1, 1, -1, -1, -1, -1, 1};
        QTest::newRow("two levels") << "x*x" << 10 << square;
        QTest::newRow("seven levels") << "exp(x)*cos(y)" << 64 << square;
        QTest::newRow("odd counts: no estimate") << "x*x" << 15 << square;
        QTest::newRow("non-convex, extrapolated")
            << "x*y+1" << 32 << quadint::Corners{0, 0, 2, 1, 0, 2, 0.5L, 1};
    }
    void estimateLineFollowsEachCalculation() {
        QFETCH(QString, formula);
        QFETCH(int, count);
        QFETCH(quadint::Corners, corners);
        Control("Function")->setText(formula);
        Control("XCount")->setText(QString::number(count));
        Control("YCount")->setText(QString::number(count));
        SetCorners(corners);
        Calculate();
        QVERIFY(errors.isEmpty());

        const quadint::RegionIntegral reference =
            Reference(formula.toLatin1().constData(), count, count, corners);
        const quadint::ErrorEstimate estimate = quadint::EstimateRegionError(reference);
        const QString line = Text(quadint::EstimateLine(estimate, '.'));
        QCOMPARE(EstimateLine()->text(), line);
        QVERIFY(line.startsWith(ResultText()));
        if (estimate.regime == quadint::Regime::None)
            QVERIFY(line.endsWith("no estimate: " + Text(estimate.reason)));
        const QString detail =
            Text(quadint::EstimateDetail(estimate, reference.levels, reference.region.kind, '.'));
        QVERIFY2(EstimateLine()->toolTip().startsWith(detail + "\n"),
                 qPrintable(EstimateLine()->toolTip()));
        QVERIFY(EstimateLine()->toolTip().contains("Ctrl+Shift+E"));
        // Under the result strip, within it, the result where it was.
        const QRect strip = Control<QWidget>("ScrollBox1Contents")->rect();
        QVERIFY(strip.contains(EstimateLine()->geometry()));
        QVERIFY(EstimateLine()->y() >= Control<QLabel>("Result")->geometry().bottom());
        QCOMPARE(Control<QLabel>("Result")->pos(), QPoint(592, 28));

        Control("y4")->setText("bad");
        Calculate();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(EstimateLine()->text().startsWith("For the previous corners: " + ResultText()),
                 qPrintable(EstimateLine()->text()));
        QVERIFY(EstimateLine()->toolTip().startsWith(
            "Computed for the previous corners, not for the fields as they are now.\n" + detail));
    }

    // The result's context menu copies the value, or the value with its estimate; each
    // only while there is one to copy.
    void resultMenuCopiesTheValue() {
        QAction* value = Action("Copy value");
        QAction* withEstimate = Action("Copy value with estimate");
        QCOMPARE(Control<QLabel>("Result")->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(!value->isEnabled() && !withEstimate->isEnabled());

        Control("Function")->setText("x*x");
        Calculate();
        QCOMPARE(ResultText(), QString("1.36"));
        value->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("1.36"));
        QVERIFY(withEstimate->isEnabled());
        withEstimate->trigger();
        QCOMPARE(QApplication::clipboard()->text(), EstimateLine()->text());
        QVERIFY(QApplication::clipboard()->text().startsWith(QString::fromUtf8("1.36 \u00b1 ")));

        // A failure keeps the value shown, and the copies say what it was computed for.
        Control("x1")->setText("?");
        Calculate();
        QVERIFY(value->isEnabled() && withEstimate->isEnabled());
        value->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("1.36 (for the previous corners)"));
        withEstimate->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith(
            QString::fromUtf8("For the previous corners: 1.36 \u00b1 ")));
    }
};

QTEST_MAIN(RegionEstimateTest)
#include "RegionEstimateTest.moc"
