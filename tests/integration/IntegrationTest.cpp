// The integration, run through every implementation: the plain reference and the
// production routine with one, two and all threads. The gauge and the message pump are
// recorded by a fake, so the exact sequence of calls is checked, not just the value.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "formula/Valfxy.h"
#include "integration/Calculation.h"
#include "integration/Integration.h"
#include "integration/fast/Integrate.h"
#include "platform/Exceptions.h"

namespace {

using quadint::Corners;

// The default square, corners clockwise from (1, 1); it maps (xi, eta) to (-eta, -xi).
constexpr Corners kSquare{1, 1, 1, -1, -1, -1, -1, 1};

using Formula = Valfxy::OwnedTree;

// Records the window operations: "P" for processing messages, "G<n>" for the gauge.
class FakeWindow {
  public:
    quadint::SetGaugeFn Gauge() {
        return [this](std::uint64_t position) { Add("G" + std::to_string(position)); };
    }
    quadint::ProcessMessagesFn Pump() {
        return [this] { Add("P"); };
    }
    const std::string& calls() const { return calls_; }

  private:
    void Add(const std::string& call) {
        if (!calls_.empty()) calls_ += ' ';
        calls_ += call;
    }
    std::string calls_;
};

// The calls a grid that runs to its end makes: per row the pump at j = 0, 100, ...,
// then (for more than 10000 cells) the gauge, then the pump; finally the gauge at 0.
std::string ExpectedCalls(std::uint64_t XCount, std::uint64_t YCount, std::uint64_t rows) {
    std::string calls;
    const auto add = [&calls](const std::string& call) {
        if (!calls.empty()) calls += ' ';
        calls += call;
    };
    for (std::uint64_t i = 0; i < rows; ++i) {
        for (std::uint64_t j = 0; j <= YCount; j += 100) add("P");
        if (XCount * YCount > 10000) add("G" + std::to_string(i * 10000 / XCount));
        add("P");
    }
    if (rows == XCount + 1) add("G0");
    return calls;
}

using Integrator =
    std::function<long double(Valfxy::ElemDrzewa*, std::uint64_t, std::uint64_t, const Corners&,
                              const quadint::SetGaugeFn&, const quadint::ProcessMessagesFn&)>;

struct Implementation {
    std::string name;
    Integrator integrate;
};

void PrintTo(const Implementation& i, std::ostream* os) {
    *os << i.name;
}

Integrator Reference() {
    return [](Valfxy::ElemDrzewa* tree, std::uint64_t X, std::uint64_t Y, const Corners& p,
              const quadint::SetGaugeFn& gauge, const quadint::ProcessMessagesFn& pump) {
        return quadint::IntegrateReference(tree, X, Y, p, gauge, pump);
    };
}

Integrator Production(unsigned threads) {
    return [threads](Valfxy::ElemDrzewa* tree, std::uint64_t X, std::uint64_t Y, const Corners& p,
                     const quadint::SetGaugeFn& gauge, const quadint::ProcessMessagesFn& pump) {
        return quadint::Integrate(tree, X, Y, p, gauge, pump, threads);
    };
}

class IntegrationTest : public testing::TestWithParam<Implementation> {
  protected:
    long double Calc(std::string_view formula, std::uint64_t X, std::uint64_t Y,
                     const Corners& p = kSquare) {
        const Formula f(formula);
        return GetParam().integrate(f.root(), X, Y, p, window.Gauge(), window.Pump());
    }
    std::string Shown(long double r) { return quadint::FormatResult(r, '.'); }

    FakeWindow window;
};

TEST_P(IntegrationTest, DefaultSquareWithOneGivesFour) {
    const long double r = Calc("1", 10, 10);
    EXPECT_EQ(Shown(r), "4");
    EXPECT_NEAR(r, 4, 1e-17L);
}

TEST_P(IntegrationTest, XSquaredGivesTheTrapezoidValue) {
    EXPECT_EQ(Shown(Calc("X*X", 10, 10)), "1.36");
    EXPECT_NEAR(Calc("X*X", 400, 400), 4.0L / 3, 1e-4L);
}

TEST_P(IntegrationTest, RectangleGivesItsArea) {
    EXPECT_EQ(Shown(Calc("1", 10, 10, {0, 0, 2, 0, 2, 1, 0, 1})), "2");
}

// The Jacobian of the bilinear map is linear in xi and eta, so for a convex
// quadrilateral that is no parallelogram the trapezoidal rule still gives its area.
TEST_P(IntegrationTest, NonParallelogramGivesItsExactArea) {
    const Corners kite{0, 0, 4, 0, 3, 2, 0, 3};  // shoelace area 8.5
    EXPECT_EQ(Calc("1", 1, 1, kite), 8.5L);
    EXPECT_EQ(Calc("1", 4, 8, kite), 8.5L);
    EXPECT_EQ(Shown(Calc("1", 7, 3, kite)), "8.5");
}

TEST_P(IntegrationTest, ReversedCornerOrderGivesTheSameResult) {
    const Corners clockwise{0, 0, 0, 3, 3, 2, 4, 0};
    const Corners counterClockwise{0, 0, 4, 0, 3, 2, 0, 3};
    const long double a = Calc("SIN(X)*Y+EXP(X/3)", 12, 12, clockwise);
    const long double b = Calc("SIN(X)*Y+EXP(X/3)", 12, 12, counterClockwise);
    EXPECT_NEAR(a, b, std::fabs(a) * 1e-17L);
    EXPECT_EQ(Shown(Calc("X*X", 10, 10, {1, 1, -1, 1, -1, -1, 1, -1})), "1.36");
}

TEST_P(IntegrationTest, OneByOneUsesOnlyTheFourCorners) {
    // The corners of the square are (+-1, +-1), each weight 1, J = 1:
    // (sum of v) x 2 x 2 x 0.25.
    const long double e = std::numbers::e_v<long double>;
    EXPECT_NEAR(Calc("EXP(X)+Y", 1, 1), 2 * e + 2 / e, 1e-17L);
    EXPECT_EQ(window.calls(), "P P P P G0");
}

TEST_P(IntegrationTest, AllCornersEqualGiveZero) {
    EXPECT_EQ(Calc("X*Y+3", 5, 7, {3, -2, 3, -2, 3, -2, 3, -2}), 0);
}

TEST_P(IntegrationTest, PumpEveryHundredNodesAndAfterEachRow) {
    Calc("X", 1, 250);
    EXPECT_EQ(window.calls(), "P P P P P P P P G0");
    EXPECT_EQ(window.calls(), ExpectedCalls(1, 250, 2));
}

TEST_P(IntegrationTest, GaugeStaysStillUpToTenThousandCells) {
    Calc("X", 100, 100);
    EXPECT_EQ(window.calls(), ExpectedCalls(100, 100, 101));
    EXPECT_EQ(window.calls().find("G"), window.calls().size() - 2);  // only the final G0
}

TEST_P(IntegrationTest, GaugeMovesAfterEveryRowBeyondTenThousandCells) {
    Calc("X", 101, 100);
    const std::string expected = ExpectedCalls(101, 100, 102);
    EXPECT_EQ(window.calls(), expected);
    EXPECT_NE(expected.find("P P G9900 P P P G10000 P G0"), std::string::npos);
}

TEST_P(IntegrationTest, ErrorMidGridLeavesTheGaugeWhereItStood) {
    // y = -xi on the square: SQRT(Y+0.5) first fails in row 76, at its first node.
    try {
        Calc("SQRT(Y+0.5)", 101, 100);
        ADD_FAILURE() << "no error";
    } catch (const platform::EInvalidOp& e) {
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
    EXPECT_EQ(window.calls(), ExpectedCalls(101, 100, 76));
    EXPECT_TRUE(window.calls().ends_with("G7425 P"));
}

// Later rows fault too (EXP overflows once xi > 0.114), but the first fault in the
// order of the grid is the square root's at the end of row 0.
TEST_P(IntegrationTest, FirstFaultInGridOrderWins) {
    EXPECT_THROW(Calc("SQRT(X+0.95)+EXP(-Y*100000)", 101, 100), platform::EInvalidOp);
    EXPECT_EQ(window.calls(), "P");
    EXPECT_THROW(Calc("EXP(-Y*100000)", 101, 100), platform::EOverflow);
}

TEST_P(IntegrationTest, CountOfZeroFailsBeforeAnyEvaluation) {
    for (const auto& [X, Y] : {std::pair<std::uint64_t, std::uint64_t>{0, 10}, {10, 0}, {0, 0}}) {
        // LN(X-5) would fault as an invalid operation at every node.
        try {
            Calc("LN(X-5)", X, Y);
            ADD_FAILURE() << X << " x " << Y << ": no error";
        } catch (const platform::EZeroDivide& e) {
            EXPECT_STREQ(e.what(), "Floating point division by zero");
        }
    }
    EXPECT_EQ(window.calls(), "");
}

TEST_P(IntegrationTest, HugeCoordinatesOverflow) {
    const long double h = 1E4000L;
    try {
        Calc("1", 2, 2, {h, h, h, -h, -h, -h, -h, h});
        ADD_FAILURE() << "no error";
    } catch (const platform::EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
    EXPECT_EQ(window.calls(), "");
}

TEST_P(IntegrationTest, AgreesWithTheReferenceToTheBit) {
    const Corners quad{-0.3L, 0.1L, 2.2L, -0.4L, 1.9L, 1.7L, 0.2L, 1.3L};
    const Formula f("SIN(X)*Y+EXP(X/3)-ARCTG(X*Y)");
    FakeWindow reference;
    const long double expected =
        quadint::IntegrateReference(f.root(), 37, 301, quad, reference.Gauge(), reference.Pump());
    EXPECT_EQ(GetParam().integrate(f.root(), 37, 301, quad, window.Gauge(), window.Pump()),
              expected);
    EXPECT_EQ(window.calls(), reference.calls());
}

INSTANTIATE_TEST_SUITE_P(AllImplementations, IntegrationTest,
                         testing::Values(Implementation{"Reference", Reference()},
                                         Implementation{"OneThread", Production(1)},
                                         Implementation{"TwoThreads", Production(2)},
                                         Implementation{"EveryCore", Production(0)}),
                         [](const testing::TestParamInfo<Implementation>& info) {
                             return info.param.name;
                         });

}  // namespace
