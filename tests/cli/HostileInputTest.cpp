// Hostile input end to end through the real quadint-cli: every row gets a clear
// message or a correct result, with its exit status; nothing crashes or hangs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/ProgramRunner.h"

namespace {

using namespace cli_test;

std::string Sum(int ones) {  // "1+1+...+1", 2 * ones - 1 characters
    std::string s = "1";
    for (int i = 1; i < ones; ++i) s += "+1";
    return s;
}

std::string Syntax(const std::string& text, int position) {
    return "Błąd w wyrażeniu funkcji: " + text + ". Lokalizacja: " + std::to_string(position) +
           " znak. \n";
}

const std::string kPrompt = "f(x,y) = \n";
const std::string kOverflow = "Floating point overflow.\n";
const std::string kZero = "Floating point division by zero.\n";
const std::string kOperand = "Spodziewana zmienna, stala lub funkcja";

struct Row {
    std::string name;
    std::vector<std::string> args;
    std::string input;  // standard input; a formula is read from it when args hold none
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

std::vector<Row> Rows() {
    const std::string digits5000 = "1" + std::string(5000, '0');
    const std::vector<std::string> square = {"1", "1", "1", "-1", "-1", "-1", "-1", "1"};
    auto points = [&](const std::string& x1) {
        std::vector<std::string> args = {"--points", x1};
        args.insert(args.end(), square.begin() + 1, square.end());
        args.push_back("1");
        return args;
    };
    auto counts = [](const std::string& x) {
        return std::vector<std::string>{"--counts", x, "10", "1"};
    };
    return {
        {"EmptyFormula", {""}, "", 1, "", Syntax("Spodziewane wyrazenie", 2)},
        {"SpacesOnly", {"   "}, "", 1, "", Syntax("Spodziewane wyrazenie", 5)},
        {"EmptyLineOnInput", {}, "\n", 1, kPrompt, Syntax("Spodziewane wyrazenie", 2)},
        {"NothingOnInput", {}, "", 1, kPrompt, Syntax("Spodziewane wyrazenie", 2)},
        {"Text253", {Sum(127)}, "", 0, "508\n", ""},
        {"Text254", {Sum(127) + " "}, "", 0, "508\n", ""},
        {"Line254OnInput", {}, Sum(127) + " \n", 0, kPrompt + "508\n", ""},
        // A line is cut after 254 characters: this one then ends in "+".
        {"Line255OnInput", {}, Sum(128) + "\n", 1, kPrompt, Syntax(kOperand, 256)},
        {"Text100000", {Sum(50000) + " "}, "", 0, "200000\n", ""},
        {"HundredThousandOpenParentheses",
         {std::string(100000, '(')},
         "",
         1,
         "",
         Syntax(kOperand, 100002)},
        {"SixtyThousandNestedGroups",
         {std::string(60000, '(') + "1" + std::string(60000, ')')},
         "",
         0,
         "4\n",
         ""},
        {"MegabyteSumOnInput", {}, Sum(1 << 19) + "\n", 1, kPrompt, Syntax(kOperand, 256)},
        // The first NUL is the end marker: the formula is "x".
        {"NulInsideFormula",
         {},
         std::string("x\0+1\n", 5),
         0,
         kPrompt + "-1.51788304147971E-20\n",
         ""},
        {"Utf8Letter", {"ż*x"}, "", 1, "", Syntax("Nieznany symbol", 2)},
        {"Cp1250Letter", {}, "\xBF*x\n", 1, kPrompt, Syntax("Nieznany symbol", 2)},
        {"Utf8InCoordinate", points("żółw"), "", 1, "",
         "'żółw' is not a valid floating point value.\n"},
        {"NumberOf5000Digits", {digits5000}, "", 1, "", kOverflow},
        {"CoordinateOf5000Digits", points(digits5000), "", 1, "",
         "'" + digits5000 + "' is not a valid floating point value.\n"},
        {"Coordinate1E4000", points("1" + std::string(4000, '0')), "", 0, "1E4000\n", ""},
        {"Coordinate1E4933", points("1E4933"), "", 1, "",
         "'1E4933' is not a valid floating point value.\n"},
        {"Coordinate1EMinus4960ReadsZero", points("1E-4960"), "", 0, "3\n", ""},
        {"CoordinateNan", points("nan"), "", 1, "", "'nan' is not a valid floating point value.\n"},
        {"CoordinateInf", points("inf"), "", 1, "", "'inf' is not a valid floating point value.\n"},
        {"CountZero", counts("0"), "", 1, "", kZero},
        {"CountMinusOne", counts("-1"), "", 1, "",
         "'-1' is not a valid count: it must be at least 1.\n"},
        {"CountBeyondInt64", counts("9223372036854775808"), "", 1, "",
         "'9223372036854775808' is not a valid integer value.\n"},
        {"CountAllOnesHex", counts("$FFFFFFFFFFFFFFFF"), "", 1, "",
         "'$FFFFFFFFFFFFFFFF' is not a valid count: it must be at least 1.\n"},
        {"CountLeadingSpace", counts(" 10"), "", 0, "4\n", ""},
        {"CountTrailingSpace", counts("10 "), "", 1, "", "'10 ' is not a valid integer value.\n"},
        {"EveryNodeOverflows",
         {"--points", "1E4932", "1E4932", "1E4932", "-1E4932", "-1E4932", "-1E4932", "-1E4932",
          "1E4932", "1"},
         "",
         1,
         "",
         kOverflow},
        // Zero only at P3 = (-1, -1), the very last node of the grid.
        {"FaultAtTheLastNode", {"--counts", "200", "300", "1/(X+Y+2)"}, "", 1, "", kZero},
        {"NoFaultNearTheLastNode",
         {"--counts", "200", "300", "1/(X+Y+2.01)"},
         "",
         0,
         "2.71771700553626\n",
         ""},
    };
}

class HostileInput : public testing::TestWithParam<Row> {};

TEST_P(HostileInput, GetsItsAnswer) {
    const Row& row = GetParam();
    const Finished f = RunProgram(row.args, row.input);
    EXPECT_EQ(f.status, row.status);
    EXPECT_EQ(f.out, row.out);
    EXPECT_EQ(f.err, row.err);
}

INSTANTIATE_TEST_SUITE_P(Cli, HostileInput, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
