// Where the grid does not resolve f, in the window: the estimate line says "not
// resolved", its tooltip lists the cells by their places, and the picture of B hatches
// them while the fields show what the result was computed for.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "formula/Valfxy.h"
#include "integration/Estimate.h"
#include "integration/RegionIntegration.h"
#include "integration/fast/Integrate.h"
#include "picture/RegionPicture.h"
#include "tests/window/WindowUnderTest.h"
#include "window/MainFrm.h"
#include "window/RegionWindow.h"

namespace {

const char* const kPeak = "1+100*EXP(-20000*((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5)))";
const QStringList kUnitSquare{"1", "1", "1", "0", "0", "0", "0", "1"};

struct Box {
    double x0, x1, y0, y1;
};

// The tooltip's lines "  x 0.5 to 0.625, y 0.875 to 1".
QList<Box> Boxes(const QString& tip) {
    QList<Box> boxes;
    const QRegularExpression line(
        R"(\n  x ([-0-9.e]+) to ([-0-9.e]+), y ([-0-9.e]+) to ([-0-9.e]+))");
    for (auto m = line.globalMatch(tip); m.hasNext();) {
        const QRegularExpressionMatch b = m.next();
        boxes.push_back({b.captured(1).toDouble(), b.captured(2).toDouble(),
                         b.captured(3).toDouble(), b.captured(4).toDouble()});
    }
    return boxes;
}

int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

QImage Grab(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class UnresolvedCellsTest : public QObject, WindowUnderTest {
    Q_OBJECT

  private:
    QLabel* Line() const { return Control<QLabel>("Estimate"); }
    RegionWindow* Region() const { return window->findChild<RegionWindow*>(); }
    void Calculate() { QTest::mouseClick(Control<QPushButton>("Calc"), Qt::LeftButton); }
    void Set(const QString& formula, const QStringList& corners, const QString& x,
             const QString& y) {
        Control("Function")->setText(formula);
        const char* names[8] = {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"};
        for (int k = 0; k < 8; ++k) Control(names[k])->setText(corners[k]);
        Control("XCount")->setText(x);
        Control("YCount")->setText(y);
    }

  private slots:
    void initTestCase() { CollectErrors(); }
    void cleanupTestCase() { StopCollecting(); }
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() {
        window.reset();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
    }

    // The peak sits on a node of every level: the levels agree on a wrong value, the
    // cells do not. The list names the blocks around the peak, the picture hatches them.
    void aPeakTheGridMissesIsListedAndHatched() {
        Set(kPeak, kUnitSquare, "16", "16");
        Calculate();
        QVERIFY2(Line()->text().contains("(not resolved: "), qPrintable(Line()->text()));
        const QString tip = Line()->toolTip();
        const QList<Box> boxes = Boxes(tip);
        QVERIFY2(!boxes.isEmpty(), qPrintable(tip));
        QVERIFY(tip.contains(QRegularExpression(
            R"(\nWhere the grid does not resolve f \(\d+ blocks? of cells, hatched in the )"
            R"(picture of B\):\n)")));
        const bool peakListed = std::any_of(boxes.begin(), boxes.end(), [](const Box& b) {
            return b.x0 <= 0.5 && 0.5 <= b.x1 && b.y0 <= 0.5 && 0.5 <= b.y1;
        });
        QVERIFY2(peakListed, qPrintable(tip));
        for (const Box& b : boxes)
            QVERIFY(b.x0 >= 0 && b.x1 <= 1 && b.y0 >= 0 && b.y1 <= 1 && b.x0 < b.x1 && b.y0 < b.y1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(Region());
        QVERIFY(Region()->ShowsMarks());
        const QImage hatched = Grab(Region());
        QVERIFY(CountColour(hatched, quadint::picture::kUnresolvedColour) > 100);
    }

    // Cells everywhere: a readable few are named, the rest counted.
    void manyCellsAreCappedWithAndMore() {
        Set("1+COS(32*PI*X)", kUnitSquare, "16", "16");
        Calculate();
        const QString tip = Line()->toolTip();
        const QRegularExpressionMatch total =
            QRegularExpression(R"(does not resolve f \((\d+) blocks of cells)").match(tip);
        QVERIFY2(total.hasMatch(), qPrintable(tip));
        const QRegularExpressionMatch more =
            QRegularExpression(R"(\n  and (\d+) more\n)").match(tip);
        QVERIFY2(more.hasMatch(), qPrintable(tip));
        const int listed = static_cast<int>(Boxes(tip).size());
        QCOMPARE(listed, 8);
        QCOMPARE(listed + more.captured(1).toInt(), total.captured(1).toInt());
    }

    // The marks belong to the result: a change of the formula, a corner or a count takes
    // them off (the picture still shows the region), setting it back brings them again.
    void theMarksFollowTheResultsState() {
        Set(kPeak, kUnitSquare, "16", "16");
        Calculate();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(Region()->ShowsMarks());
        for (const auto& [field, text] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Function", "1"}, {"y3", "-0.5"}, {"XCount", "8"}}) {
            const QString before = Control(field)->text();
            Control(field)->setText(text);
            QVERIFY2(!Region()->ShowsMarks(), field);
            QCOMPARE(CountColour(Grab(Region()), quadint::picture::kUnresolvedColour), 0);
            QVERIFY(!Line()->toolTip().contains("Where the grid does not resolve f"));
            Control(field)->setText(before);
            QVERIFY2(Region()->ShowsMarks(), field);
            QVERIFY(Line()->toolTip().contains("Where the grid does not resolve f"));
        }
        // A resolved result takes them off for good.
        Control("Function")->setText("X*X");
        Calculate();
        QVERIFY(!Line()->text().contains("not resolved"));
        QVERIFY(!Line()->toolTip().contains("Where the grid does not resolve f"));
        QVERIFY(!Region()->ShowsMarks());
    }

    // A non-convex B: the cells of its second triangle are drawn over that triangle. Each
    // cell's span of the parameter square, mapped by its triangle, lands in the box the
    // analysis gives it, and the cells at the peak belong to the second triangle.
    void theSecondTrianglesCellsAreItsOwn() {
        // The dart split at P3 = (1, 1): the second triangle is P3, P2 = (4, 0), P1 = (0, 0).
        const quadint::Corners dart{0, 0, 4, 0, 1, 1, 0, 4};
        Valfxy::ElemDrzewa* tree = nullptr;
        Valfxy::SkladniaFun("1+100*EXP(-20000*((X-2)*(X-2)+(Y-0.4)*(Y-0.4)))", tree);
        const quadint::RegionIntegral integral = quadint::IntegrateRegion(
            tree, 16, 16, dart, [](std::uint64_t) {}, [] {});
        Valfxy::UsunFun(tree);
        const quadint::ErrorEstimate e = quadint::EstimateRegionError(integral);
        QVERIFY(e.cells.checked && !e.cells.resolved);
        QVERIFY(!e.cells.unresolvedSpans.empty());
        // Triangle k's corners in the order the integration maps them: (r, side, o, o).
        const QPointF r(1, 1), o(0, 0), sides[2] = {QPointF(0, 4), QPointF(4, 0)};
        bool peak = false;
        for (const quadint::CellSpan& s : e.cells.unresolvedSpans) {
            QVERIFY(s.part == 0 || s.part == 1);
            const QPointF side = sides[s.part];
            const auto map = [&](double u, double v) {
                return (r * (1 - u) * (1 - v) + side * (1 + u) * (1 - v) + o * (1 + u) * (1 + v) +
                        o * (1 - u) * (1 + v)) /
                       4;
            };
            for (const double u : {double(s.u0), double(s.u1)})
                for (const double v : {double(s.v0), double(s.v1)}) {
                    const QPointF p = map(u, v);
                    QVERIFY(p.x() >= double(s.x0) - 1e-9 && p.x() <= double(s.x1) + 1e-9);
                    QVERIFY(p.y() >= double(s.y0) - 1e-9 && p.y() <= double(s.y1) + 1e-9);
                }
            if (s.x0 <= 2 && 2 <= s.x1 && s.y0 <= 0.4 && 0.4 <= s.y1 && s.part == 1) peak = true;
        }
        QVERIFY(peak);
    }

    // Opened after the calculation, the picture has the marks from the start.
    void aPictureOpenedLaterHasTheMarks() {
        Set(kPeak, kUnitSquare, "16", "16");
        Calculate();
        QVERIFY(!Region());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(Region()->ShowsMarks());
    }
};

QTEST_MAIN(UnresolvedCellsTest)
#include "UnresolvedCellsTest.moc"
