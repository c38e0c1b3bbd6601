// Hostile input for the console and the window alike: each row is what the user enters
// and the answer either front end must give, the result or the error text exactly as
// shown (the error display adds a full stop after a last character above '.', so the
// conversion and arithmetic messages end in one and the syntax messages, which end in
// " znak. ", do not). tests/cli/HostileInputTest.cpp runs the rows through quadint-cli,
// tests/window/WindowHardeningTest.cpp through the main window.
#pragma once

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace hostile_input {

// What the input gives, and what a failure leaves of the window's compiled formula.
enum class Outcome {
    Value,            // the result is shown
    CompileError,     // the formula does not compile: no tree held
    ConversionError,  // a field's text is refused: the tree of the formula held
    ArithmeticError,  // the integration faults: likewise, the gauge where it stood
};

// Which front ends take a row: some input reaches only one of them.
enum class FrontEnds { Both, ConsoleOnly, WindowOnly };

// How the console gets the formula: as its argument, or from standard input (a line
// of which it cuts after 254 characters), with or without the newline.
enum class ConsoleEntry { Argument, InputLine, InputWithoutNewline };

// A field of the window by its name (x1 .. y4, XCount, YCount); the console passes the
// corners with --points and the counts with --counts.
struct Field {
    std::string name;
    std::string text;
};

struct Row {
    std::string name;
    std::string formula;  // UTF-8
    std::vector<Field> fields;
    Outcome outcome;
    std::string answer;  // the result, or the error text as shown, UTF-8
    FrontEnds frontEnds = FrontEnds::Both;
    ConsoleEntry console = ConsoleEntry::Argument;
    bool typed = false;      // the window gets the formula typed, not pasted
    std::int64_t gauge = 0;  // where the window's gauge stands afterwards
};

// A row shows as its name in test names and messages.
inline void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

// "1+1+...+1", 2 * ones - 1 characters.
inline std::string Sum(int ones) {
    std::string s = "1";
    s.reserve(2 * static_cast<std::size_t>(ones));
    for (int i = 1; i < ones; ++i) s += "+1";
    return s;
}

inline std::string Syntax(const std::string& text, std::size_t position) {
    return "Błąd w wyrażeniu funkcji: " + text + ". Lokalizacja: " + std::to_string(position) +
           " znak. ";
}

inline const std::string kOperand = "Spodziewana zmienna, stala lub funkcja";
inline const std::string kOverflow = "Floating point overflow.";
inline const std::string kZero = "Floating point division by zero.";

// The default fields: the square P1 = (1, 1), P2 = (1, -1), P3 = (-1, -1),
// P4 = (-1, 1) and a 10 x 10 grid.
inline const std::vector<Field> kDefaults = {
    {"x1", "1"},  {"y1", "1"},  {"x2", "1"}, {"y2", "-1"},     {"x3", "-1"},
    {"y3", "-1"}, {"x4", "-1"}, {"y4", "1"}, {"XCount", "10"}, {"YCount", "10"}};

// A test name of letters and digits: "count with a leading space" gives
// "CountWithALeadingSpace"; the sign of a number is spelt out, so "count -1" gives
// "CountMinus1" and "1E-4960" "1EMinus4960".
inline std::string Identifier(const std::string& name) {
    std::string id;
    bool wordStart = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto u = static_cast<unsigned char>(name[i]);
        const char c = name[i];
        const bool sign = c == '-' && i > 0 && (name[i - 1] == ' ' || name[i - 1] == 'E') &&
                          i + 1 < name.size() && name[i + 1] >= '0' && name[i + 1] <= '9';
        if (sign) id += "Minus";
        if (!std::isalnum(u) || u >= 0x80) {
            wordStart = true;
            continue;
        }
        id += wordStart ? static_cast<char>(std::toupper(u)) : c;
        wordStart = false;
    }
    return id;
}

inline const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = [] {
        using enum Outcome;
        const std::string digits5000 = "1" + std::string(5000, '0');
        const auto corner1 = [](const std::string& x1) { return std::vector<Field>{{"x1", x1}}; };
        const auto xCount = [](const std::string& count) {
            return std::vector<Field>{{"XCount", count}};
        };
        const std::vector<Field> huge = {{"x1", "1E4932"},  {"y1", "1E4932"},  {"x2", "1E4932"},
                                         {"y2", "-1E4932"}, {"x3", "-1E4932"}, {"y3", "-1E4932"},
                                         {"x4", "-1E4932"}, {"y4", "1E4932"}};
        const std::vector<Field> grid200x300 = {{"XCount", "200"}, {"YCount", "300"}};
        const std::vector<Field> oneCell = {{"XCount", "1"}, {"YCount", "1"}};
        const auto nested = [](std::size_t depth) {
            return std::string(depth, '(') + "1" + std::string(depth, ')');
        };
        std::vector<Row> all = {
            {"empty formula", "", {}, CompileError, Syntax("Spodziewane wyrazenie", 2)},
            {"spaces only", "   ", {}, CompileError, Syntax("Spodziewane wyrazenie", 5)},
            {"253 characters", Sum(127), {}, Value, "508"},
            {"254 characters", Sum(127) + " ", {}, Value, "508"},
            // Only the console's reading of standard input cuts a formula.
            {"255 characters", Sum(128), {}, Value, "512"},
            {"100,000 characters", Sum(50000) + " ", {}, Value, "200000"},
            {"100,000 open parentheses",
             std::string(100000, '('),
             {},
             CompileError,
             Syntax(kOperand, 100002)},
            {"60,000 nested groups", nested(60000), {}, Value, "4"},
            // The first NUL ends the formula: it is "x". An argument cannot hold a NUL.
            {"NUL inside",
             std::string("x\0+1", 4),
             {},
             Value,
             "-1.51788304147971E-20",
             FrontEnds::Both,
             ConsoleEntry::InputLine},
            // ż reaches the engine as its Windows-1250 byte; typed into the window.
            {"Polish letter",
             "ż*x",
             {},
             CompileError,
             Syntax("Nieznany symbol", 2),
             FrontEnds::Both,
             ConsoleEntry::Argument,
             true},
            // Four UTF-8 bytes, one unknown character.
            {"letter outside Windows-1250",
             "x*\xF0\x9F\x98\x80",
             {},
             CompileError,
             Syntax("Nieznany symbol", 4)},
            {"Polish letters in a coordinate", "1", corner1("żółw"), ConversionError,
             "'żółw' is not a valid floating point value."},
            {"number of 5,000 digits", digits5000, {}, CompileError, kOverflow},
            {"coordinate of 5,000 digits", "1", corner1(digits5000), ConversionError,
             "'" + digits5000 + "' is not a valid floating point value."},
            {"coordinate 1E4000", "1", corner1("1" + std::string(4000, '0')), Value, "1E4000"},
            {"coordinate 1E4933", "1", corner1("1E4933"), ConversionError,
             "'1E4933' is not a valid floating point value."},
            {"coordinate 1E-4960 reads 0", "1", corner1("1E-4960"), Value, "3"},
            {"coordinate nan", "1", corner1("nan"), ConversionError,
             "'nan' is not a valid floating point value."},
            {"coordinate inf", "1", corner1("inf"), ConversionError,
             "'inf' is not a valid floating point value."},
            {"count 0", "1", xCount("0"), ArithmeticError, kZero},
            {"count -1", "1", xCount("-1"), ConversionError,
             "'-1' is not a valid count: it must be at least 1."},
            {"count beyond Int64", "1", xCount("9223372036854775808"), ConversionError,
             "'9223372036854775808' is not a valid integer value."},
            {"count $FFFFFFFFFFFFFFFF", "1", xCount("$FFFFFFFFFFFFFFFF"), ConversionError,
             "'$FFFFFFFFFFFFFFFF' is not a valid count: it must be at least 1."},
            {"count with a leading space", "1", xCount(" 10"), Value, "4"},
            {"count with a trailing space", "1", xCount("10 "), ConversionError,
             "'10 ' is not a valid integer value."},
            {"every node overflows", "1", huge, ArithmeticError, kOverflow},
            // Zero only at P3 = (-1, -1), the very last node: the window's gauge stays
            // where the last row but one put it.
            {"fault at the last node", "1/(X+Y+2)", grid200x300, ArithmeticError, kZero,
             FrontEnds::Both, ConsoleEntry::Argument, false, 199 * 10000 / 200},
            {"no fault near the last node", "1/(X+Y+2.01)", grid200x300, Value, "2.71771700553626"},

            // An argument holds at most 128 KiB, and a line of standard input is cut
            // after 254 characters: the window alone takes these.
            {"100,000 nested groups", nested(100000), {}, Value, "4", FrontEnds::WindowOnly},
            // A megabyte, far beyond the default limit of an edit field; one cell keeps
            // the evaluation short.
            {"1 MB sum", Sum(1 << 19), oneCell, Value, "2097152", FrontEnds::WindowOnly},

            // The console's reading of standard input.
            {"empty line on input",
             "",
             {},
             CompileError,
             Syntax("Spodziewane wyrazenie", 2),
             FrontEnds::ConsoleOnly,
             ConsoleEntry::InputLine},
            {"nothing on input",
             "",
             {},
             CompileError,
             Syntax("Spodziewane wyrazenie", 2),
             FrontEnds::ConsoleOnly,
             ConsoleEntry::InputWithoutNewline},
            {"254 characters on input",
             Sum(127) + " ",
             {},
             Value,
             "508",
             FrontEnds::ConsoleOnly,
             ConsoleEntry::InputLine},
            // Cut after 254 characters, this line ends in "+".
            {"255 characters on input",
             Sum(128),
             {},
             CompileError,
             Syntax(kOperand, 256),
             FrontEnds::ConsoleOnly,
             ConsoleEntry::InputLine},
            {"1 MB sum on input",
             Sum(1 << 19),
             {},
             CompileError,
             Syntax(kOperand, 256),
             FrontEnds::ConsoleOnly,
             ConsoleEntry::InputLine},
            // A byte that is no UTF-8 (Windows-1250 "ż") reads as an unknown character.
            {"Windows-1250 byte on input",
             "\xBF*x",
             {},
             CompileError,
             Syntax("Nieznany symbol", 2),
             FrontEnds::ConsoleOnly,
             ConsoleEntry::InputLine},
        };
        return all;
    }();
    return rows;
}

}  // namespace hostile_input
