/*
 * Turns formula texts into trees and checks what ValFun makes of them: the exact value at a point,
 * the bits of EXP, or the message of the exception a fault raises. The two parameterised suites
 * build a new tree for each case and evaluate it once. The other tests look at the tree itself:
 * evaluating it writes results into its nodes yet must not influence the next evaluation, and
 * UsunFun must bring the count of live allocations back to where it stood before the tree was
 * built.
 */
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "formula/Valfxy.h"
#include "platform/Exceptions.h"
#include "tests/formula/AllocationCount.h"
#include "tests/formula/ExpGolden.h"
#include "tests/formula/TreeShape.h"

namespace {

using Valfxy::ValFun;

// The literal has more digits than a 64-bit mantissa holds, so it rounds to the nearest extended
// value. Without the L suffix it would round to a double first, and the PI case would differ in
// its low bits.
constexpr long double kPi = 3.14159265358979323846264338327950288419716939937510L;

struct ValueCase {
    std::string text;
    long double x, y;
    long double value;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.text << " at (" << c.x << ", " << c.y << ")";
}

class EvaluatesTo : public testing::TestWithParam<ValueCase> {};

// Exact to the bit: every case is one the extended format and the library get exactly.
TEST_P(EvaluatesTo, Value) {
    const ValueCase& c = GetParam();
    Tree tree(c.text);
    EXPECT_EQ(ValFun(tree.root(), c.x, c.y), c.value) << c.text;
}

// Several cases pin grouping: X-Y-1 at (5, 2) is (5-2)-1 = 2, where 5-(2-1) would give 4, and
// X/Y/2 at (8, 2) is 2, where 8/(2/2) would give 8. SIN and COS are expected to give 0 from 2^63
// on: EXP(50) is about 5.2e21, and 9223372036854775808 is 2^63 itself. 1e-3000 squared lies below
// the smallest denormal and becomes 0, while 2^-16400 halves exactly within the denormals.
INSTANTIATE_TEST_SUITE_P(
    Formulas, EvaluatesTo,
    testing::Values(ValueCase{"X", 1.5L, 7, 1.5L}, ValueCase{"Y", 1.5L, 7, 7},
                    ValueCase{"PI", 0, 0, kPi}, ValueCase{"ABS(-2)", 0, 0, 2},
                    ValueCase{"-X*Y", 2, 3, -6}, ValueCase{"ARCTG(1)", 0, 0, kPi / 4},
                    ValueCase{"ARCTG(-X)", 1e30L, 0, std::atan2(-1e30L, 1.0L)},
                    ValueCase{"X-Y-1", 5, 2, 2}, ValueCase{"X/Y/2", 8, 2, 2},
                    ValueCase{"COS(EXP(50))", 0, 0, 0}, ValueCase{"SIN(EXP(50))", 0, 0, 0},
                    ValueCase{"COS(-X)", 9223372036854775808.0L, 0, 0},
                    ValueCase{"SIN(X)", 1, 0, std::sin(1.0L)},
                    ValueCase{"COS(X)", 1, 0, std::cos(1.0L)},
                    ValueCase{"SQRT(X)", 2, 0, std::sqrt(2.0L)}, ValueCase{"SQRT(X)", -0.0L, 0, 0},
                    ValueCase{"LN(X)", 10, 0, std::log(10.0L)}, ValueCase{"EXP(0)", 0, 0, 1},
                    ValueCase{"EXP(1)", 0, 0, 2.718281828459045235360287471352662498L},
                    ValueCase{"EXP(-100000)", 0, 0, 0}, ValueCase{"3.25", 0, 0, 3.25L},
                    ValueCase{"X*X+Y", 3, 4, 13},
                    // Underflow and denormals pass silently.
                    ValueCase{"X*X", 1e-3000L, 0, 0},
                    ValueCase{"X/2", std::ldexp(1.0L, -16400), 0, std::ldexp(1.0L, -16401)}));

// EXP's bits, computed independently, on both of its paths.
TEST(Exp, GivesTheGoldenBits) {
    Tree tree("EXP(X)");
    for (const exp_golden::Row& row : exp_golden::kRows) {
        const long double v = ValFun(tree.root(), row.x, 0);
        const long double expected = row.Expected();
        // An extended value fills 10 bytes; the rest of the long double is padding with no defined
        // content, so comparing sizeof v bytes could fail on equal numbers.
        EXPECT_EQ(std::memcmp(&v, &expected, 10), 0)
            << "EXP(" << row.x << ") = " << exp_golden::BitsText(v) << ", not "
            << exp_golden::BitsText(expected);
    }
}

struct FaultCase {
    std::string text;
    long double x, y;
    std::string message;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.text << " at (" << c.x << ", " << c.y << ")";
}

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, Message) {
    const FaultCase& c = GetParam();
    Tree tree(c.text);
    try {
        ValFun(tree.root(), c.x, c.y);
        // Reached only if ValFun returns normally. An exception of a type other than EMathError is
        // not caught here, and GoogleTest reports it as a failure of the case.
        FAIL() << c.text << " evaluated";
    } catch (const platform::EMathError& e) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
}

const std::string kInvalid = "Invalid floating point operation";
const std::string kZero = "Floating point division by zero";
const std::string kOverflow = "Floating point overflow";

// The overflow cases sit close to the limit of about 1.19e4932: X+X at 1e4932 would be 2e4932, and
// EXP(11357) is just past the last finite result, near 11356.52. EXP(-X) at 1e4932 must also
// overflow, although EXP(-100000) quietly gives 0.
INSTANTIATE_TEST_SUITE_P(
    Formulas, Faults,
    testing::Values(
        FaultCase{"LN(-1)", 0, 0, kInvalid}, FaultCase{"SQRT(-2)", 0, 0, kInvalid},
        FaultCase{"0/0", 0, 0, kInvalid}, FaultCase{"1/0", 0, 0, kZero},
        FaultCase{"LN(0)", 0, 0, kZero}, FaultCase{"EXP(100000)", 0, 0, kOverflow},
        FaultCase{"1/X", 0, 0, kZero}, FaultCase{"SQRT(X)", -1, 0, kInvalid},
        FaultCase{"X*X", 1e3000L, 0, kOverflow}, FaultCase{"X+X", 1e4932L, 0, kOverflow},
        FaultCase{"-X-X", 1e4932L, 0, kOverflow}, FaultCase{"X/Y", 1e4000L, 1e-4000L, kOverflow},
        FaultCase{"EXP(11357)", 0, 0, kOverflow}, FaultCase{"EXP(X)", 1e4932L, 0, kOverflow},
        FaultCase{"EXP(-X)", 1e4932L, 0, kOverflow},
        // The left operand runs first: its fault is the one raised.
        FaultCase{"1/0+LN(-1)", 0, 0, kZero}, FaultCase{"LN(-1)+1/0", 0, 0, kInvalid},
        FaultCase{"SQRT(-1)*EXP(100000)", 0, 0, kInvalid},
        FaultCase{"EXP(100000)*SQRT(-1)", 0, 0, kOverflow}, FaultCase{"1/(X-X)", 5, 0, kZero}));

TEST(ValFun, SameTreeAtTwoPointsMatchesFreshTrees) {
    const char* text = "SIN(X)*COS(Y)+EXP(-(X*X+Y*Y))/(1+ABS(X-Y))";
    Tree reused(text);
    // The first point comes back after another one, so a result left in the nodes by the second
    // evaluation would show in the third.
    for (auto [x, y] : {std::pair{0.25L, -1.5L}, {3.0L, 0.125L}, {0.25L, -1.5L}}) {
        Tree fresh(text);
        EXPECT_EQ(ValFun(reused.root(), x, y), ValFun(fresh.root(), x, y));
    }
}

TEST(ValFun, StoresEachOperatorResultInItsNode) {
    Tree tree("X*2+1");
    EXPECT_EQ(ValFun(tree.root(), 3, 0), 7);
    // The root is the sum, 3*2+1 = 7, and its left operand the product, 6.
    EXPECT_EQ(tree.root()->Value, 7);
    EXPECT_EQ(tree.root()->Left->Value, 6);
}

// Every node a tree holds comes back, whatever its shape and depth.
TEST(UsunFun, ReleasesEveryNode) {
    std::string leftDeep = "X";  // ((X+1)+1)+...
    std::string rightDeep;       // X/(1+X/(1+...Y))
    std::string functions;       // ABS(SIN(ABS(...-X)))
    for (int n = 0; n < 20000; ++n) {
        leftDeep += "+1";
        rightDeep += "X/(1+";
        functions += n % 2 ? "SIN(" : "ABS(";
    }
    // Each pass of the loop opened one parenthesis in both texts, so 20000 must close them.
    rightDeep += "Y" + std::string(20000, ')');
    functions += "-X" + std::string(20000, ')');
    const std::string texts[] = {"X", "SIN(X)*COS(Y)+EXP(-(X*X+Y*Y))/(1+ABS(X-Y))", leftDeep,
                                 rightDeep, functions};
    for (const std::string& text : texts) {
        const std::size_t before = allocation_count::Live();
        Valfxy::ElemDrzewa* tree = nullptr;
        Valfxy::SkladniaFun(text, tree);
        // Shows that the counter sees the nodes; without this, the equality below could hold for a
        // counter that never moves.
        EXPECT_GT(allocation_count::Live(), before);
        Valfxy::UsunFun(tree);
        EXPECT_EQ(allocation_count::Live(), before) << text.substr(0, 60);
    }
    const std::size_t before = allocation_count::Live();
    // A root without operands, made by hand with new: UsunFun has to release the root itself, not
    // just what hangs below it.
    Valfxy::UsunFun(new Valfxy::ElemDrzewa{Valfxy::kX, 0, nullptr, nullptr});
    EXPECT_EQ(allocation_count::Live(), before) << "a single leaf";
}

}  // namespace
