/*
 * Checks the formula compiler from text to tree: which shape a formula gets, which message and
 * position a bad one raises, and how exactly its numbers are read. The shape, error and number
 * tables are each a value-parameterised suite, so a new case is one more row. Accepted formulas go
 * through the Tree helper and are inspected from its root. Rejected ones call SkladniaFun
 * directly, because those tests also watch what happens to the output pointer when it throws.
 */
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "formula/Valfxy.h"
#include "platform/Exceptions.h"
#include "tests/formula/TreeShape.h"

namespace {

using Valfxy::ElemDrzewa;
using Valfxy::SkladniaFun;
using Valfxy::UsunFun;

// The shape is prefix text, operator or function first and operands in order, so grouping shows
// without relying on precedence: X-Y-1 is "-(-(X,Y),1)".
struct ShapeCase {
    std::string text;
    std::string shape;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct. PrintToString also escapes an embedded NUL.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class CompilesTo : public testing::TestWithParam<ShapeCase> {};

TEST_P(CompilesTo, Shape) {
    Tree tree(GetParam().text);
    EXPECT_EQ(TreeShape(tree.root()), GetParam().shape);
}

// A leading minus covers the whole product or quotient but not a sum: -X*Y negates the product,
// while -X+Y negates only X. The last two rows pass an explicit length because a plain literal
// would end at the NUL; compiling stops there, so "junk" is never reported.
INSTANTIATE_TEST_SUITE_P(
    Formulas, CompilesTo,
    testing::Values(ShapeCase{"x*x+Y", "+(*(X,X),Y)"}, ShapeCase{"sin(x)*2", "*(SIN(X),2)"},
                    ShapeCase{"-(-x)", "NEG(NEG(X))"}, ShapeCase{"X-Y-1", "-(-(X,Y),1)"},
                    ShapeCase{"X/Y/2", "/(/(X,Y),2)"}, ShapeCase{"-X*Y", "NEG(*(X,Y))"},
                    ShapeCase{"-X+Y", "+(NEG(X),Y)"}, ShapeCase{"-X/Y*2", "NEG(*(/(X,Y),2))"},
                    ShapeCase{"X+Y*2", "+(X,*(Y,2))"}, ShapeCase{"X*Y+2", "+(*(X,Y),2)"},
                    ShapeCase{"X-Y+1", "+(-(X,Y),1)"}, ShapeCase{"X*(-Y)", "*(X,NEG(Y))"},
                    ShapeCase{"SQRT (X)", "SQRT(X)"}, ShapeCase{"ARCTG(1)", "ARCTG(1)"},
                    ShapeCase{"exp(-x)", "EXP(NEG(X))"}, ShapeCase{"  pi ", "PI"},
                    ShapeCase{"3.25", "3.25"}, ShapeCase{"007", "7"}, ShapeCase{"0.5", "0.5"},
                    ShapeCase{"ln(abs(cos(x)))", "LN(ABS(COS(X)))"},
                    ShapeCase{"sin(x)*cos(y)/exp(x)", "/(*(SIN(X),COS(Y)),EXP(X))"},
                    ShapeCase{"-sin(x)-2", "-(NEG(SIN(X)),2)"}, ShapeCase{"((X))", "X"},
                    ShapeCase{"1-(2-3)", "-(1,-(2,3))"},
                    ShapeCase{std::string("X+Y\0junk", 8), "+(X,Y)"},
                    ShapeCase{std::string("X\0", 2), "X"}));

struct ErrorCase {
    std::string text;
    // Index into kTexts, from 1 to 7.
    int number;
    unsigned position;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class FailsWith : public testing::TestWithParam<ErrorCase> {};

// The order is part of the test: ErrorCase numbers index this array, and the empty entry 0 makes
// them start at 1.
const char* const kTexts[] = {
    "",
    "Nieznany symbol",
    "Oczekiwana czesc ulamkowa liczby",
    "Spodziewany \")\"",
    "Spodziewany \"(\"",
    "Nieoczekiwany koniec wyrazenia",
    "Spodziewane wyrazenie",
    "Spodziewana zmienna, stala lub funkcja",
};

// The literal is split after \xB9 and \xBF because a hex escape takes every hex digit that
// follows, and would swallow the "d" or "e".
std::string Message(int number, unsigned position) {
    return std::string(
               "B\xB3\xB9"
               "d w wyra\xBF"
               "eniu funkcji: ") +
           kTexts[number] + ". Lokalizacja: " + std::to_string(position) + " znak. ";
}

TEST_P(FailsWith, NumberAndPosition) {
    const ErrorCase& c = GetParam();
    // Never dereferenced, only compared. Being neither null nor a real tree, it reveals a failed
    // compile that clears the pointer as well as one that stores a partial tree.
    ElemDrzewa* const sentinel = reinterpret_cast<ElemDrzewa*>(0x1234);
    ElemDrzewa* tree = sentinel;
    try {
        SkladniaFun(c.text, tree);
        // Frees the unexpected tree first, since FAIL returns from the test at once.
        UsunFun(tree);
        FAIL() << "compiled: " << c.text;
    } catch (const platform::Exception& e) {
        EXPECT_EQ(std::string(e.what()), Message(c.number, c.position)) << c.text;
    }
    EXPECT_EQ(tree, sentinel) << "the output link is assigned only on success";
}

// Positions usually run one past the character where compiling stopped, and the end of text counts
// as a character: "" gives 2, and "X)" gives 3 for its second character. A misplaced number is
// reported one lower, so "X Y" gives 4 but "X 2" gives 3.
INSTANTIATE_TEST_SUITE_P(
    Formulas, FailsWith,
    testing::Values(ErrorCase{"", 6, 2}, ErrorCase{"   ", 6, 5}, ErrorCase{"2*-x", 7, 4},
                    ErrorCase{"X+", 7, 4}, ErrorCase{"(X", 3, 4}, ErrorCase{"SIN X", 4, 6},
                    ErrorCase{"X Y", 5, 4}, ErrorCase{"X)", 5, 3}, ErrorCase{"2.", 2, 3},
                    ErrorCase{"2.X", 2, 3}, ErrorCase{"+X", 7, 2}, ErrorCase{"--X", 7, 3},
                    ErrorCase{"X 2", 5, 3}, ErrorCase{"SIN 2", 4, 5}, ErrorCase{"(X 2", 3, 4},
                    ErrorCase{"ARCTAN(1)", 1, 6}, ErrorCase{"SQRTX", 1, 6}, ErrorCase{"x2", 1, 3},
                    ErrorCase{".5", 1, 3}, ErrorCase{"ARCTGX", 4, 7}, ErrorCase{"PI2", 1, 4},
                    ErrorCase{"2PI", 5, 4}, ErrorCase{"X\t+Y", 1, 3}, ErrorCase{"1E5", 1, 4},
                    ErrorCase{"2X", 5, 3}, ErrorCase{"X*", 7, 4}, ErrorCase{"()", 7, 3},
                    ErrorCase{"X+*Y", 7, 4}, ErrorCase{"SIN", 4, 5}, ErrorCase{"SIN(X", 3, 7},
                    ErrorCase{"x^2", 1, 4}, ErrorCase{"1,5", 1, 4}, ErrorCase{"-", 7, 3},
                    ErrorCase{"\xB3\xB9", 1, 3}, ErrorCase{"X)+(", 5, 3}, ErrorCase{"Z", 1, 2},
                    // Past 253 characters the position keeps counting.
                    ErrorCase{std::string(300, ' ') + "X)", 5, 303}));

// Spells the message out in full, so a mistake in Message or kTexts cannot hide here.
TEST(SyntaxMessage, IsBuiltFromItsFourPieces) {
    ElemDrzewa* tree = nullptr;
    try {
        SkladniaFun("(X", tree);
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "B\xB3\xB9"
                     "d w wyra\xBF"
                     "eniu funkcji: Spodziewany \")\". Lokalizacja: 4 "
                     "znak. ");
    }
}

// Numbers are read with "." whatever the process locale says.
TEST(Numbers, IgnoreTheProcessLocale) {
    const char* const commaLocales[] = {"pl_PL.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    // Copied because a later setlocale call may overwrite the string it returned.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    bool switched = false;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_ALL, name)) {
            switched = true;
            break;
        }
    }
    // A conversion that follows the locale would stop at the dot under a comma locale and give 3.
    Tree tree("3.25");
    // Restored before the check, so later tests in this process keep their locale.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(tree.root()->Value, 3.25L);
    if (!switched) GTEST_SKIP() << "no comma locale installed; checked under C only";
}

struct NumberCase {
    std::string text;
    long double value;
};

// Cut to 40 characters because some rows hold thousands of digits.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text.substr(0, 40));
}

class NumberValue : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberValue, RoundsToNearestExtended) {
    Tree tree(GetParam().text);
    // Exact equality is intended: 18446744073709551615 needs all 64 significand bits of the
    // extended format, and a detour through double would turn it into the next row's value.
    EXPECT_EQ(tree.root()->Value, GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberValue,
    testing::Values(NumberCase{"3.25", 3.25L}, NumberCase{"0.1", 0.1L}, NumberCase{"0.3", 0.3L},
                    NumberCase{"18446744073709551615", 18446744073709551615.0L},
                    NumberCase{"18446744073709551616", 18446744073709551616.0L},
                    NumberCase{"123456789012345678901234567890", 123456789012345678901234567890.0L},
                    NumberCase{"0.000000000000000000000000000001", 1e-30L},
                    NumberCase{"3.141592653589793238462643383279502884197",
                               3.141592653589793238462643383279502884197L},
                    NumberCase{"1" + std::string(4932, '0'), 1e4932L},
                    NumberCase{"0." + std::string(4999, '0') + "1", 0.0L},
                    NumberCase{"0." + std::string(4940, '0') + "1", 1e-4941L}));

// The upper limit lies between 1e4932, which the table accepts, and this 1e5000. Too small a
// number does not throw: 1e-5000 in the table reads as zero.
TEST(Numbers, BeyondTheExtendedRangeOverflow) {
    ElemDrzewa* tree = nullptr;
    EXPECT_THROW(SkladniaFun("1" + std::string(5000, '0'), tree), platform::EOverflow);
    EXPECT_EQ(tree, nullptr);
}

}  // namespace
