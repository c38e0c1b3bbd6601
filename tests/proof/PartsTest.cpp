// The proof's parts where a slip would pass unseen through whole integrals: decimal
// texts read and written exactly and outward, the formula's numbers found as written,
// and the series rules at the edges of each function's domain.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "proof/ExactDecimal.h"
#include "proof/NumberTexts.h"
#include "proof/Program.h"
#include "proof/Series.h"
#include "tests/proof/Rationals.h"

namespace {

using namespace quadint::proof;
using proof_test::Exact;

// One conversion and the text expected. The digits are a limit on significant digits, not a fixed
// width: trailing zeros are dropped, as in 0.1 rounded down to 17 digits.
struct Written {
    double value;
    Rounding rounding;
    int digits;
    std::string text;
};

TEST(DecimalText, RoundsOutwardInTheResultsNotation) {
    // 0.1 as a double is 0.1000000000000000055511..., 2^-70 is 8.4703294725430033906...E-22.
    const std::vector<Written> cases = {
        {0.1, Rounding::Down, 17, "0.1"},
        {0.1, Rounding::Up, 17, "0.10000000000000001"},
        {-0.1, Rounding::Down, 17, "-0.10000000000000001"},
        {-0.1, Rounding::Up, 17, "-0.1"},
        {0.1, Rounding::Nearest, 17, "0.10000000000000001"},
        {0.1, Rounding::Nearest, 16, "0.1"},
        {0x1p70, Rounding::Down, 17, "1.1805916207174113E21"},
        {0x1p70, Rounding::Up, 17, "1.1805916207174114E21"},
        {0x1p-70, Rounding::Down, 17, "8.4703294725430033E-22"},
        {0x1p-70, Rounding::Up, 17, "8.4703294725430034E-22"},
        {0.001, Rounding::Nearest, 5, "0.001"},
        {0.0001, Rounding::Nearest, 5, "0.0001"},
        {0.00001, Rounding::Nearest, 5, "1E-5"},
        {123456789012345.0, Rounding::Nearest, 20, "123456789012345"},
        {1e15, Rounding::Nearest, 5, "1E15"},
        {0.99999, Rounding::Up, 3, "1"},
        {0.99999, Rounding::Down, 3, "0.999"},
        {9.5, Rounding::Nearest, 1, "10"},
        {-9.5e20, Rounding::Nearest, 1, "-1E21"},
        {0, Rounding::Up, 17, "0"},
    };
    for (const Written& c : cases) {
        Arf x;
        // arf_set_d takes over the double's binary value exactly, so the only rounding is the one
        // under test.
        arf_set_d(x.get(), c.value);
        EXPECT_EQ(DecimalText(x.get(), c.rounding, c.digits), c.text) << c.value;
    }
}

// Both texts and the value are compared as exact rationals, so no rounding in the test itself can
// hide a bound on the wrong side.
TEST(DecimalText, BoundsHoldTheValueExactly) {
    // The fixed seed repeats the same cases on each run with a given standard library.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-300, 300), digits(1, 25);
    for (int k = 0; k < 2000; ++k) {
        Arf x;
        arf_set_d(x.get(), std::ldexp(mantissa(random), exponent(random)));
        const int d = digits(random);
        Rational exact, low = Exact(DecimalText(x.get(), Rounding::Down, d)),
                        high = Exact(DecimalText(x.get(), Rounding::Up, d));
        arf_get_fmpq(exact.get(), x.get());
        ASSERT_LE(fmpq_cmp(low.get(), exact.get()), 0) << DecimalText(x.get(), Rounding::Down, d);
        ASSERT_GE(fmpq_cmp(high.get(), exact.get()), 0) << DecimalText(x.get(), Rounding::Up, d);
        // ... and within one unit of the last digit.
        Rational gap;
        fmpq_sub(gap.get(), high.get(), low.get());
        // This overwrites the value with its magnitude, so it has to come after the two
        // comparisons above.
        fmpq_abs(exact.get(), exact.get());
        // 10^(1-d) times the magnitude is at least one unit of the last digit. For 254 and two
        // digits the bounds are 250 and 260, a gap of 10, while the limit is 2 * 25.4 = 50.8.
        Rational unit = Exact("1E" + std::to_string(1 - d));
        fmpq_mul(unit.get(), unit.get(), exact.get());
        fmpq_mul_ui(unit.get(), unit.get(), 2);
        ASSERT_LE(fmpq_cmp(gap.get(), unit.get()), 0);
    }
}

// Coordinates are read as exact fractions: 0.1 has to be 1/10, which no double can hold. Digits
// may be missing on one side of the separator, and the separator is chosen by the caller.
TEST(ReadCoordinate, TheFieldsSyntaxExactly) {
    const std::vector<std::tuple<std::string, char, std::string>> cases = {
        {"0.1", '.', "1/10"},
        {"  -1,5E+2 ", ',', "-150"},
        {".5", '.', "1/2"},
        {"5.", '.', "5"},
        {"1E-3", '.', "1/1000"},
        {"+2.50e1", '.', "25"},
        {"-0", '.', "0"},
        {"0.000000000000000000000000000007", '.', "7/1000000000000000000000000000000"},
        {"00012.3400", '.', "617/50"},
    };
    for (const auto& [text, separator, value] : cases) {
        EXPECT_EQ(fmpq_cmp(ReadCoordinate(text, separator).get(), Exact(value).get()), 0) << text;
    }
}

// The scanner works on the formula's text and NumberLeaves on the parsed tree. Their counts must
// agree if each text is to be paired with its leaf. Texts stay as typed, so 0.50 keeps its last
// zero, and PI counts as a number in neither.
TEST(NumberTexts, AsWrittenInTheTreesOrder) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"2*X+3.25", {"2", "3.25"}},
        {"  12 * ( 0.50 )-7", {"12", "0.50", "7"}},
        {"ARCTG(2)/EXP(0.1)", {"2", "0.1"}},
        {"SQRT(X)+PI", {}},
        {"1-(2-(3-4))", {"1", "2", "3", "4"}},
        {std::string("X+5\0+6", 7), {"5"}},  // the end marker ends the formula
    };
    for (const auto& [formula, numbers] : cases) {
        EXPECT_EQ(ScanNumberTexts(formula), numbers) << formula;
        const Valfxy::OwnedTree tree(formula);
        EXPECT_EQ(NumberLeaves(tree.root()).size(), numbers.size()) << formula;
    }
}

TEST(Program, EqualSubtreesAreOneValue) {
    // Builds the program for a formula and lists the kinds of its instructions in order. Variables
    // are not instructions, so X*X gives a single Square.
    const auto kinds = [](const std::string& formula) {
        const Valfxy::OwnedTree tree(formula);
        const FormulaProgram program(tree.root(), formula);
        std::vector<NodeKind> out;
        for (const Instruction& i : program.instructions()) out.push_back(i.kind);
        return out;
    };
    EXPECT_EQ(kinds("X*X"), std::vector<NodeKind>{NodeKind::Square});
    EXPECT_EQ(kinds("(X+1)*(X+1)"), (std::vector<NodeKind>{NodeKind::Add, NodeKind::Square}));
    // The two sines are one value, so their difference is exactly zero; subtracting two
    // independent ranges would leave a wide one.
    EXPECT_EQ(kinds("SIN(X)-SIN(X)"), (std::vector<NodeKind>{NodeKind::Sin, NodeKind::Zero}));
    EXPECT_EQ(kinds("X*Y"), std::vector<NodeKind>{NodeKind::Mul});
    // -20000*X*X is -((20000*X)*X): regrouped around the square.
    EXPECT_EQ(kinds("-20000*X*X"),
              (std::vector<NodeKind>{NodeKind::Square, NodeKind::Mul, NodeKind::Neg}));
    // Read from the left this is (X*Y)*X, yet the two X are brought together into a square, which
    // is then multiplied by Y.
    EXPECT_EQ(kinds("X*Y*X"), (std::vector<NodeKind>{NodeKind::Square, NodeKind::Mul}));
    // A step is one value, not a ratio of two ranges that could not see it is +-1.
    EXPECT_EQ(kinds("(X-1)/ABS(X-1)"), (std::vector<NodeKind>{NodeKind::Sub, NodeKind::Sign}));
    // Wherever it is defined, the quotient is the same sign whichever way round it is written.
    EXPECT_EQ(kinds("ABS(Y)/Y"), (std::vector<NodeKind>{NodeKind::Sign}));
    // Constant parts are not instructions; their numbers are kept as written.
    const std::string formula = "X*(0.1+LN(2))";
    const Valfxy::OwnedTree tree(formula);
    const FormulaProgram program(tree.root(), formula);
    // 0.1+LN(2) has no variable in it, so only the multiplication by X remains. The 0.1 is held as
    // the fraction 1/10, not as the nearest double.
    EXPECT_EQ(program.instructions().size(), 1u);
    EXPECT_EQ(fmpq_cmp(program.numbers()[0].get(), Exact("1/10").get()), 0);
}

// One operation on hand-made series: u = c0 + c1 t.
struct Rule {
    NodeKind kind;
    double mid;
    // A mid of 0.5 with exponent -1 is the range [0, 1], and a mid of 2 with exponent 0 is [1, 3].
    int radiusExponent;  // u's range [mid +- 2^radiusExponent]
    double slope;
    slong valid;  // the coefficients that hold afterwards
    Fault fault;
};

// A range partly outside the domain may fail, and one with no point inside it is undefined: LN
// over [0, 1] against [-2, 0], SQRT over [-1, 1] against [-3, -1]. SQRT is defined at 0 but its
// slope is unbounded there, so over [0, 1] only the first coefficient holds, unless u has slope 0.
TEST(Series, DomainEdgesAndKinks) {
    const std::vector<Rule> rules = {
        {NodeKind::Ln, 2, 0, 1, 5, Fault::None},
        {NodeKind::Ln, 0.5, -1, 1, 0, Fault::LnMayFail},
        {NodeKind::Ln, -1, 0, 1, 0, Fault::LnUndefined},  // [-2, 0]
        {NodeKind::Sqrt, 0.5, -1, 1, 1, Fault::None},     // [0, 1]: the range only
        {NodeKind::Sqrt, 0.5, -1, 0, 5, Fault::None},     // ... unless u does not change
        {NodeKind::Sqrt, 0, 0, 1, 0, Fault::SqrtMayFail},
        {NodeKind::Sqrt, -2, 0, 1, 0, Fault::SqrtUndefined},
        {NodeKind::Abs, 0, 0, 3, 2, Fault::None},  // a kink: range and Lipschitz slope
        {NodeKind::Abs, -2, 0, 3, 5, Fault::None},
        {NodeKind::Exp, 0, 0, 3, 5, Fault::None},
    };
    for (const Rule& r : rules) {
        Series u, out;
        // The input starts with five valid coefficients, so an expected 5 means that the operation
        // loses none and 0 that nothing can be used.
        u.valid = 5;
        Ball c;
        arb_set_d(c.get(), r.mid);
        mag_set_ui_2exp_si(arb_radref(c.get()), 1, r.radiusExponent);
        arb_poly_set_coeff_arb(u.poly.get(), 0, c.get());
        // arb_set_d also clears the radius, so the slope is an exact number although the same ball
        // held the range before.
        arb_set_d(c.get(), r.slope);
        arb_poly_set_coeff_arb(u.poly.get(), 1, c.get());
        ApplyOperation(r.kind, r.kind == NodeKind::Abs || r.kind == NodeKind::Sqrt, u, nullptr, out,
                       5, 64);
        EXPECT_EQ(out.valid, r.valid) << static_cast<int>(r.kind) << " " << r.mid;
        EXPECT_EQ(out.fault, r.fault) << static_cast<int>(r.kind) << " " << r.mid;
        // Only the rule with the kink gets here. The other ABS rule has u in [-3, -1], where ABS
        // is simply -u and all five coefficients hold.
        if (r.kind == NodeKind::Abs && r.valid == 2) {
            // [0, 1] without negative points, slope [-3, 3]
            EXPECT_TRUE(arb_is_nonnegative(out.Coefficient(0)));
            EXPECT_TRUE(arb_contains_si(out.Coefficient(1), 3) &&
                        arb_contains_si(out.Coefficient(1), -3));
        }
    }
}

TEST(Series, ASquareOfARangeAround0StaysAtLeast0) {
    // exp(-20000 x^2) over x in [-1, 1]: at most 1, where x*x taken as a product of two
    // independent ranges would reach -1 and give e^20000.
    const std::string formula = "EXP(-20000*X*X)";
    const Valfxy::OwnedTree tree(formula);
    const FormulaProgram program(tree.root(), formula);
    const ConstantTable constants(program, 64);
    SeriesEvaluator evaluator(program);
    Series x, y;
    // x and y have no terms beyond those set below, so they are marked as exact rather than with a
    // count of valid coefficients.
    x.valid = y.valid = kExact;
    Ball range;
    arb_zero(range.get());
    // Midpoint 0 and radius 1 make the range [-1, 1].
    mag_one(arb_radref(range.get()));
    arb_poly_set_coeff_arb(x.poly.get(), 0, range.get());
    arb_poly_set_coeff_arb(y.poly.get(), 0, range.get());
    // With one coefficient asked for, the constant term has to enclose the function over the whole
    // range of x.
    const Series& f = evaluator.Evaluate(x, y, constants, 1, 64);
    ASSERT_EQ(f.valid, 1);
    Arf upper;
    arb_get_ubound_arf(upper.get(), f.Coefficient(0), 64);
    // The square lies in [0, 1], the exponent in [-20000, 0] and the result at or below 1. The
    // bound is rounded up on its way to a double, so rounding cannot make the test pass; the
    // 0.000001 leaves room for the widening of the ball itself.
    EXPECT_LE(arf_get_d(upper.get(), ARF_RND_UP), 1.000001);
}

}  // namespace
