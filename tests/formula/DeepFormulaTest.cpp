// Formulas far beyond what anyone types: their depth must cost heap, never the call
// stack, and their results must match shallow evaluation.
#include <string>

#include <gtest/gtest.h>

#include "formula/Valfxy.h"
#include "platform/Exceptions.h"
#include "tests/formula/TreeShape.h"

namespace {

using Valfxy::ValFun;

std::string Nested(std::size_t depth, const std::string& open, const std::string& inner) {
    std::string s;
    s.reserve(depth * (open.size() + 1) + inner.size());
    for (std::size_t i = 0; i < depth; ++i) s += open;
    s += inner;
    s.append(depth, ')');
    return s;
}

TEST(DeepFormula, HundredThousandParenthesesEvaluate) {
    Tree tree(Nested(100000, "(", "X+1"));
    EXPECT_EQ(ValFun(tree.root(), 2, 0), 3);
}

TEST(DeepFormula, UnclosedParenthesesFailCleanly) {
    Valfxy::ElemDrzewa* tree = nullptr;
    EXPECT_THROW(Valfxy::SkladniaFun(std::string(100000, '('), tree), platform::Exception);
    EXPECT_THROW(Valfxy::SkladniaFun(std::string(100000, '(') + "X", tree), platform::Exception);
    EXPECT_EQ(tree, nullptr);
}

TEST(DeepFormula, MegabyteSumIsExact) {
    std::string text = "1";
    while (text.size() < (1u << 20)) text += "+1";
    Tree tree(text);
    EXPECT_EQ(ValFun(tree.root(), 0, 0), static_cast<long double>((text.size() + 1) / 2));
}

TEST(DeepFormula, DeepNegationsAndFunctions) {
    Tree negations(Nested(50001, "-(", "X"));
    EXPECT_EQ(ValFun(negations.root(), 2, 0), -2);
    Tree functions(Nested(30000, "ABS(", "-X"));
    EXPECT_EQ(ValFun(functions.root(), 2, 0), 2);
}

// Right-deep chains walk down the right links, left-deep ones down the left.
TEST(DeepFormula, RightDeepDifferenceMatchesItsClosedForm) {
    // 1-(1-(1-(...-(1-X)))) with n ones is X when n is even.
    std::string text = Nested(20000, "1-(", "X");
    Tree tree(text);
    EXPECT_EQ(ValFun(tree.root(), 0.375L, 0), 0.375L);
}

// Each level leaves an operand waiting on the stack: the stacks must grow in amortised
// constant time, or this takes hours instead of milliseconds.
TEST(DeepFormula, DeepRightNestingCompilesInLinearTime) {
    Tree tree(Nested(100000, "X/(1+", "Y"));
    EXPECT_EQ(ValFun(tree.root(), 0, 1), 0);
}

TEST(DeepFormula, FaultDeepInsideLeavesTheTreeWhole) {
    std::string text = Nested(5000, "(X+", "1/Y");
    text += "+X";
    Tree tree(text);
    EXPECT_THROW(ValFun(tree.root(), 1, 0), platform::EZeroDivide);
    // The walk put every link back: the same tree still evaluates correctly.
    EXPECT_EQ(ValFun(tree.root(), 1, 1), 5002);
    EXPECT_THROW(ValFun(tree.root(), 1, 0), platform::EZeroDivide);
    EXPECT_EQ(ValFun(tree.root(), 1, 0.5L), 5003);
}

}  // namespace
