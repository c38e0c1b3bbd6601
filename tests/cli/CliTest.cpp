// quadint-cli run in-process: arguments in, exit status and the two streams out. The
// console's formula reader is a fake that prompts as the real one does.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Cli.h"
#include "platform/Exceptions.h"
#include "tests/RegionTable.h"

namespace {

// The fake reader writes this text itself, so the tests below check what RunCli puts after the
// prompt; the real reader's prompt is checked in CliProgramTest.cpp.
const std::string kPrompt = "f(x,y) = ";
const std::string kTryHelp = "Try 'quadint-cli --help'.\n";
// Goes before errors found while the formula is compiled. Faults of the arithmetic and of the
// fields come without it.
const std::string kPolishHead = "Błąd w wyrażeniu funkcji: ";

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// What the console looks like to one run. The defaults are those of a script: nothing is a
// terminal, the separator is a dot and the input is an empty line. A test changes only the members
// it is about.
struct Terminal {
    std::string input = "";  // the line standard input holds
    bool stdinIsTerminal = false;
    bool stderrIsTerminal = false;
    char decimalSeparator = '.';
    bool readFails = false;
};

// Runs RunCli to its end in this process and collects what it wrote. The console refers to the
// local streams, and the reader to t, so both must outlive the call, as they do here. A crash in
// RunCli would take the whole test program with it.
Outcome RunCliWith(const std::vector<std::string>& args, const Terminal& t = {}) {
    std::ostringstream out, err;
    const quadint::cli::Console console{
        .out = out,
        .err = err,
        .readFormula =
            [&](std::string& text) {
                out << kPrompt << std::flush;
                // Thrown after the prompt is out, so a failed read leaves the prompt on standard
                // output and RunCli still has its line to end.
                if (t.readFails) throw platform::EInOutError("I/O error: Bad file descriptor");
                // The added NUL is a real character of the string: "x*x" arrives with size 4.
                // RunCli has to take it as the end of the formula, not as a symbol in it.
                text = t.input + '\0';
            },
        .stdinIsTerminal = t.stdinIsTerminal,
        .stderrIsTerminal = t.stderrIsTerminal,
        .decimalSeparator = t.decimalSeparator,
    };
    const int status = quadint::cli::RunCli(args, console);
    return {status, out.str(), err.str()};
}

// One command line and everything it must produce; both streams are compared whole, so an
// unexpected extra line fails too.
struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

void ExpectCases(const std::vector<Case>& cases, const Terminal& t = {}) {
    for (const Case& c : cases) {
        std::string line;
        // Brackets around each argument keep empty ones and ones with blanks visible in a failure
        // message, as in [--threads][].
        for (const auto& a : c.args) line += "[" + a + "]";
        const Outcome o = RunCliWith(c.args, t);
        EXPECT_EQ(o.status, c.status) << line;
        EXPECT_EQ(o.out, c.out) << line;
        EXPECT_EQ(o.err, c.err) << line;
    }
}

TEST(Cli, ResultsOnOneLine) {
    // The formula 1 yields the area of B: 4 for the default square, 2 for the 2 x 1 rectangle, and
    // for (0,0), (4,0), (3,2), (0,3) half of 8 + 9, which is 8.5. Options may follow the formula.
    // Counts are also read in hexadecimal, $A and 0xa both being 10. A minus needs "--" or a
    // leading blank to be taken as a formula, and after "--" even "--counts" is one.
    ExpectCases({
        {{"x*x"}, 0, "1.36\n", ""},
        {{"1"}, 0, "4\n", ""},
        {{"--counts", "1", "1", "1"}, 0, "4\n", ""},
        {{"--points", "0", "0", "2", "0", "2", "1", "0", "1", "1"}, 0, "2\n", ""},
        {{"1", "--counts", "4", "8", "--points", "0", "0", "4", "0", "3", "2", "0", "3"},
         0,
         "8.5\n",
         ""},
        {{"--counts", "$A", "0xa", "X*X"}, 0, "1.36\n", ""},
        {{"--threads", "1", "x*x"}, 0, "1.36\n", ""},
        {{"--", "-1"}, 0, "-4\n", ""},
        {{"--", "--counts"},
         1,
         "",
         kPolishHead + "Spodziewana zmienna, stala lub funkcja. Lokalizacja: 3 znak. \n"},
        {{" -1"}, 0, "-4\n", ""},
    });
}

TEST(Cli, DecimalSeparatorOfTheLocaleForPointsAndResult) {
    Terminal comma;
    comma.decimalSeparator = ',';
    // The comma replaces the dot and does not join it: 0,5 is read while 0.5 is refused.
    ExpectCases(
        {{{"x*x"}, 0, "1,36\n", ""},
         {{"--points", "0", "0", "0,5", "0", "0,5", "0,5", "0", "0,5", "1"}, 0, "0,25\n", ""},
         {{"--points", "0.5", "0", "0", "0", "0", "0", "0", "0", "1"},
          1,
          "",
          "'0.5' is not a valid floating point value.\n"}},
        comma);
}

// A comma console writes every number of a tolerance run's two lines with its comma,
// the refined and adaptive lines included, whatever the process's locale says.
TEST(Cli, CommaConsoleTolerance) {
    Terminal comma;
    comma.decimalSeparator = ',';
    // The runs cover the chosen rule, a named one and the adaptive one, and the last two repeat
    // this in double precision. Each has its own way to the numbers on the estimate line, and each
    // of those must get the comma.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--tol", "1e-8", "--estimate", "x*x"},
          {"--tol", "1e-8", "--estimate", "--rule", "cc", "x*x"},
          {"--tol", "1e-8", "--estimate", "--rule", "adaptive", "x*x"},
          {"--tol", "1e-8", "--estimate", "--precision", "double", "x*x"},
          {"--tol", "1e-8", "--estimate", "--rule", "adaptive", "--precision", "double", "x*x"}}) {
        const Outcome o = RunCliWith(args, comma);
        EXPECT_EQ(o.status, 0) << args[4] << o.err;
        EXPECT_TRUE(o.out.starts_with("1,33333333333333")) << o.out;
        // The tolerance is relative: 1e-8 times 1.333 is 1.333E-8, shown with two digits and
        // rounded up, hence 1,4E-8.
        EXPECT_NE(o.out.find("tolerance 1,4E-8 reached"), std::string::npos) << o.out;
        // One dot anywhere in the output means that a number was written past the console's
        // separator.
        EXPECT_EQ(o.out.find('.'), std::string::npos) << o.out;
        // A run in doubles says so at the end of its line.
        const bool inDoubles = args[args.size() - 2] == "double";
        EXPECT_EQ(o.out.ends_with("; f evaluated in double precision\n"), inDoubles) << o.out;
    }
}

// The Clenshaw-Curtis rule through the console: a fixed grid, its line, a tolerance run
// and the JSON. The integral of EXP(X) over the default square is 2 (e - 1/e) =
// 4.70080477457520582752952740238 (mpmath, 30 digits).
TEST(Cli, ClenshawCurtisRule) {
    // The suffix L matters: as a double the constant could be off by some 4e-16, far more than the
    // 1e-17 allowed at the end of this test.
    const long double integral = 4.70080477457520582752952740238L;
    const std::vector<std::string> fixed = {"--rule", "cc", "--counts", "16", "16", "EXP(X)"};
    ExpectCases({{fixed, 0, "4.70080477457521\n", ""}});

    std::vector<std::string> line = fixed;
    line.insert(line.begin(), "--estimate");
    const Outcome withLine = RunCliWith(line);
    EXPECT_EQ(withLine.status, 0);
    // The first line is the plain result as without --estimate; the second starts with the same
    // value and adds its error.
    EXPECT_TRUE(withLine.out.starts_with("4.70080477457521\n4.70080477457521 \u00b1 "))
        << withLine.out;
    EXPECT_TRUE(withLine.out.ends_with(" (Clenshaw-Curtis 16 x 16, smooth)\n")) << withLine.out;

    const Outcome tol = RunCliWith({"--rule", "cc", "--tol", "1e-12", "--estimate", "EXP(X)"});
    EXPECT_EQ(tol.status, 0) << tol.err;
    // The tolerance is 1e-12 times 4.7008, rounded up to 4.8E-12, and 16 x 16 cells have 17 * 17 =
    // 289 nodes.
    EXPECT_NE(tol.out.find("(Clenshaw-Curtis 16 x 16, smooth); tolerance 4.8E-12 reached on "
                           "16 x 16 (289 nodes)\n"),
              std::string::npos)
        << tol.out;

    // The JSON names the regime as the line does, and has no trapezoid value.
    const Outcome json = RunCliWith({"--rule", "cc", "--tol", "1e-12", "--json", "EXP(X)"});
    EXPECT_EQ(json.status, 0) << json.err;
    for (const char* field : {"\"trapezoid\": null", "\"regime\": \"smooth\"", "\"rule\": \"cc\"",
                              "\"counts\": [16, 16]", "\"converged\": true}"})
        EXPECT_NE(json.out.find(field), std::string::npos) << field << " in " << json.out;
    // "value" is the first field of the object, so the first colon is the one before its number;
    // strtold skips the blank and stops at the comma.
    const long double value = std::strtold(json.out.c_str() + json.out.find(':') + 1, nullptr);
    // Near 4.7 neighbouring doubles are 8.9e-16 apart and 80-bit values 4.3e-19, so this holds
    // only if the value is computed and printed in extended precision all the way.
    EXPECT_LT(std::fabs(value - integral), 1e-17L) << json.out;
}

TEST(Cli, ReadsTheFormulaWhenNoneIsGiven) {
    Terminal piped;
    piped.input = "x*x";
    // Piped input is not echoed: the prompt's line is ended before the result.
    ExpectCases(
        {{{}, 0, kPrompt + "\n1.36\n", ""}, {{"--counts", "1", "1"}, 0, kPrompt + "\n4\n", ""}},
        piped);

    // With a typed formula the cursor is already on a new line, so a line break from the program
    // would leave an empty line. The fake echoes nothing, which is why the result follows the
    // prompt directly here.
    Terminal typed = piped;
    typed.stdinIsTerminal = true;  // the terminal echoed the user's Enter
    ExpectCases({{{}, 0, kPrompt + "1.36\n", ""}}, typed);

    // An empty line is not a request to stop: it is compiled like any formula and gets the error
    // that an empty FORMULA argument gets.
    Terminal empty;
    ExpectCases(
        {{{}, 1, kPrompt + "\n", kPolishHead + "Spodziewane wyrazenie. Lokalizacja: 2 znak. \n"}},
        empty);

    // The prompt's line is ended before the error as well, and the message gets its full stop like
    // a calculation error.
    Terminal broken;
    broken.readFails = true;
    ExpectCases({{{}, 1, kPrompt + "\n", "I/O error: Bad file descriptor.\n"}}, broken);
}

// The window's message box text: the message, a full stop unless it ends in a
// character up to '.', UTF-8.
TEST(Cli, CalculationErrorsAsTheWindowWordsThem) {
    const std::vector<std::string> badX1 = {"--points", "abc", "1",  "1", "-1",
                                            "-1",       "-1",  "-1", "1"};
    std::vector<std::string> badX1AndFormula = badX1, badX1AndOne = badX1;
    badX1AndFormula.push_back("(x");
    badX1AndOne.push_back("1");
    // With both X1 and Y4 wrong it is Y4 that is named, so the order of conversion is not the
    // order of typing. 1E4000 is a valid field, since extended precision reaches about 1E4932;
    // only a product of two such corners overflows, and EXP(100000), about 10^43429, does so in
    // the formula.
    ExpectCases({
        {{"(x"}, 1, "", kPolishHead + "Spodziewany \")\". Lokalizacja: 4 znak. \n"},
        {{""}, 1, "", kPolishHead + "Spodziewane wyrazenie. Lokalizacja: 2 znak. \n"},
        {{"x+"},
         1,
         "",
         kPolishHead + "Spodziewana zmienna, stala lub funkcja. Lokalizacja: 4 znak. \n"},
        // The formula is compiled before any field is converted.
        {badX1AndFormula, 1, "", kPolishHead + "Spodziewany \")\". Lokalizacja: 4 znak. \n"},
        {badX1AndOne, 1, "", "'abc' is not a valid floating point value.\n"},
        {{"--points", "x1", "1", "1", "-1", "-1", "-1", "-1", "y4", "1"},
         1,
         "",
         "'y4' is not a valid floating point value.\n"},
        {{"--counts", "10", "ten", "1"}, 1, "", "'ten' is not a valid integer value.\n"},
        {{"--counts", "-5", "10", "1"},
         1,
         "",
         "'-5' is not a valid count: it must be at least 1.\n"},
        {{"--counts", "0", "10", "1"}, 1, "", "Floating point division by zero.\n"},
        {{"LN(X-5)"}, 1, "", "Invalid floating point operation.\n"},
        {{"EXP(100000)"}, 1, "", "Floating point overflow.\n"},
        {{"--points", "1E4000", "0", "0", "0", "0", "0", "0", "-1E4000", "1"},
         1,
         "",
         "Floating point overflow.\n"},
    });
}

// What the user types arrives in UTF-8; the engine counts and quotes characters as the
// window's Windows-1250 fields hold them.
TEST(Cli, NonAsciiTextIsQuotedAndCountedByCharacter) {
    // ż, ó and ł exist in Windows-1250 and must come back as typed; the arrow does not and turns
    // into a question mark. In the last case ż takes two bytes in UTF-8 but counts as one
    // character in the reported position.
    ExpectCases({
        {{"--points", "żółw", "1", "1", "-1", "-1", "-1", "-1", "1", "1"},
         1,
         "",
         "'żółw' is not a valid floating point value.\n"},
        {{"--points", "1", "1", "1", "-1", "-1", "-1", "-1", "→", "1"},
         1,
         "",
         "'?' is not a valid floating point value.\n"},
        {{"żx+1"}, 1, "", kPolishHead + "Nieznany symbol. Lokalizacja: 3 znak. \n"},
    });
}

// A wrong command line ends with status 2, a message that names the program and a pointer to the
// help. Standard output stays empty in each case: not even the prompt appears where no formula is
// given, as with "--threads 257".
TEST(Cli, UsageErrors) {
    const auto usage = [](const std::string& what) {
        return "quadint-cli: " + what + "\n" + kTryHelp;
    };
    // The numbers of the options are held to stricter forms than the fields: --threads takes no
    // plus sign, and --tol takes neither a comma nor infinity. --abs-tol asks for a non-negative
    // number and so words its refusal differently from --tol, which must be positive. Options that
    // only steer a tolerance run are refused without --tol instead of being ignored.
    ExpectCases({
        {{"--bogus"},
         2,
         "",
         usage("unknown option '--bogus' (a FORMULA that starts with '-' goes after '--')")},
        {{"-x*y"},
         2,
         "",
         usage("unknown option '-x*y' (a FORMULA that starts with '-' goes after '--')")},
        {{"x", "y"}, 2, "", usage("only one FORMULA may be given")},
        {{"x", "--", "y"}, 2, "", usage("only one FORMULA may be given")},
        {{"--points", "1", "2", "3"},
         2,
         "",
         usage("--points needs 8 values: X1 Y1 X2 Y2 X3 Y3 X4 Y4")},
        {{"--counts", "10"}, 2, "", usage("--counts needs 2 values: XCOUNT YCOUNT")},
        {{"--threads"}, 2, "", usage("--threads needs a value")},
        {{"--threads", "0", "x"},
         2,
         "",
         usage("--threads wants a whole number from 1 to 256, not '0'")},
        {{"--threads", "257"},
         2,
         "",
         usage("--threads wants a whole number from 1 to 256, not '257'")},
        {{"--threads", "+2"},
         2,
         "",
         usage("--threads wants a whole number from 1 to 256, not '+2'")},
        {{"--threads", ""}, 2, "", usage("--threads wants a whole number from 1 to 256, not ''")},
        {{"--tol", "0", "x"}, 2, "", usage("--tol wants a positive number such as 1e-10, not '0'")},
        {{"--tol", "1,5", "x"},
         2,
         "",
         usage("--tol wants a positive number such as 1e-10, not '1,5'")},
        {{"--tol", "inf", "x"},
         2,
         "",
         usage("--tol wants a positive number such as 1e-10, not 'inf'")},
        {{"--tol", "1e-8", "--abs-tol", "-1", "x"},
         2,
         "",
         usage("--abs-tol wants a non-negative number such as 1e-10, not '-1'")},
        {{"--tol", "1e-8", "--max-nodes", "0", "x"},
         2,
         "",
         usage("--max-nodes wants a whole number of at least 1, not '0'")},
        {{"--max-nodes", "100", "x"},
         2,
         "",
         usage("--abs-tol, --max-nodes and --precision double go with --tol")},
        {{"--precision", "double", "x"},
         2,
         "",
         usage("--abs-tol, --max-nodes and --precision double go with --tol")},
        {{"--tol", "1e-8", "--precision", "single", "x"},
         2,
         "",
         usage("--precision wants 'extended' (80 bits) or 'double', not 'single'")},
        {{"--rule", "simpson", "x"},
         2,
         "",
         usage("--rule wants 'trapezoid', 'cc' (Clenshaw-Curtis) or 'adaptive', not 'simpson'")},
        {{"--rule", "adaptive", "x"},
         2,
         "",
         usage(
             "--rule adaptive chooses its own cells until a tolerance is met: it goes with --tol")},
        {{"--json", "--estimate", "x"},
         2,
         "",
         usage("--json and --estimate do not go together: the JSON holds the estimate")},
        {{"--plot"}, 2, "", usage("--plot needs a FILE name")},
        // A usage error is found before anything is read or computed.
        {{"(x", "--bogus"},
         2,
         "",
         usage("unknown option '--bogus' (a FORMULA that starts with '-' goes after '--')")},
    });
}

TEST(Cli, HelpPrintsUsageAndTheLanguage) {
    // In the last command line a formula is given as well: the help is printed in place of its
    // result.
    for (const auto& args : {std::vector<std::string>{"--help"}, {"-h"}, {"x", "--help"}}) {
        const Outcome o = RunCliWith(args);
        EXPECT_EQ(o.status, 0);
        EXPECT_TRUE(o.out.starts_with("Usage: quadint-cli [OPTION]... [--] [FORMULA]\n")) << o.out;
        EXPECT_NE(o.out.find("LN ABS COS SIN EXP SQRT ARCTG"), std::string::npos);
        EXPECT_EQ(o.err, "");
    }
}

TEST(Cli, FormulasOfAnyLengthAndDepth) {
    std::string sum = "1";
    while (sum.size() < (1u << 20)) sum += "+1";
    // The sum grows by two characters from a length of 1, so it ends at 2^20 + 1 = 1,048,577
    // characters with 524,289 ones; times the area 4 that is 2,097,156. A single cell keeps the
    // number of evaluations of so long a formula small.
    const Outcome o = RunCliWith({"--counts", "1", "1", sum});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, std::to_string(4 * ((sum.size() + 1) / 2)) + "\n");

    // Nesting this deep must not exhaust the call stack. The unclosed run of 100,000 parentheses
    // has to come back as an ordinary error with status 1.
    const std::string deep = std::string(20000, '(') + "X*X" + std::string(20000, ')');
    EXPECT_EQ(RunCliWith({deep}).out, "1.36\n");
    EXPECT_EQ(RunCliWith({std::string(100000, '(')}).status, 1);
}

TEST(Cli, ProgressBarOnlyOnATerminalAndOnlyBeyondTenThousandCells) {
    Terminal tty;
    tty.stderrIsTerminal = true;
    // 101 x 100 is 10,100 cells, just beyond the limit; 100 x 100 below is exactly 10,000 and
    // still shows nothing.
    const Outcome big = RunCliWith({"--counts", "101", "100", "1"}, tty);
    EXPECT_EQ(big.status, 0);
    EXPECT_EQ(big.out, "4\n");
    EXPECT_TRUE(big.err.starts_with("\r[")) << big.err;
    EXPECT_NE(big.err.find("] 100%"), std::string::npos);
    // The wipe is a return, 57 blanks over the bar and another return, so whatever is printed next
    // starts on a clean line.
    EXPECT_TRUE(big.err.ends_with("\r" + std::string(57, ' ') + "\r")) << big.err;

    EXPECT_EQ(RunCliWith({"--counts", "100", "100", "1"}, tty).err, "");
    EXPECT_EQ(RunCliWith({"--counts", "101", "100", "1"}).err, "");  // not a terminal
}

TEST(Cli, ProgressBarIsWipedBeforeAnError) {
    Terminal tty;
    tty.stderrIsTerminal = true;
    // y = -xi on the default square: the square root fails in row 76 of 101.
    const Outcome o = RunCliWith({"--counts", "101", "100", "SQRT(Y+0.5)"}, tty);
    EXPECT_EQ(o.status, 1);
    // 75 rows of 101 are 74.3 percent, shown as 74; one more would have made it 75. The bar thus
    // stops at the last row that was finished.
    EXPECT_NE(o.err.find("]  74%"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("100%"), std::string::npos) << o.err;
    // The order is the point: were the message written before the wipe, the blanks would erase it
    // or the bar would stand in front of it.
    EXPECT_TRUE(
        o.err.ends_with("\r" + std::string(57, ' ') + "\rInvalid floating point operation.\n"))
        << o.err;
}

TEST(Cli, FailureToWriteTheResultIsAnError) {
    std::ostringstream err;
    // A stream without a buffer is in a failed state from the start.
    std::ostream out(nullptr);  // every write fails
    // The members are given by position here: the two streams, the reader, the two terminal flags
    // and the separator. The reader may be null because a formula is given and nothing has to be
    // read.
    const quadint::cli::Console console{out, err, nullptr, false, false, '.'};
    EXPECT_EQ(quadint::cli::RunCli(std::vector<std::string>{"1"}, console), 1);
    EXPECT_EQ(err.str(), "quadint-cli: cannot write to standard output.\n");
}

TEST(Cli, VersionLine) {
    const Outcome o = RunCliWith({"--version"});
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.out.starts_with("quadint-cli ")) << o.out;
    // The first line break is also the last character, so the version is exactly one line.
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1);
}

// --estimate: the plain line unchanged, then the estimate in words.
TEST(Cli, EstimateLine) {
    // With h = 1/8 the trapezoid sum is 2 * (2/3 + h^2/12 * 4) = 1.34375, while the extrapolated
    // value is already 4/3 to the digits shown. The five levels are the grids of 16, 8, 4, 2 and 1
    // cells a side.
    const Outcome smooth = RunCliWith({"--estimate", "--counts", "16", "16", "x*x"});
    EXPECT_EQ(smooth.status, 0);
    EXPECT_TRUE(smooth.out.starts_with("1.34375\n1.34375 \u00b1 ")) << smooth.out;
    EXPECT_NE(smooth.out.find(
                  "(smooth, order 2.00 over 5 levels); extrapolated 1.33333333333333 \u00b1 "),
              std::string::npos)
        << smooth.out;

    // 15 cannot be halved, so there is no coarser grid to compare with. That is not an error: the
    // result stands and the line says why it has no estimate.
    const Outcome odd = RunCliWith({"--estimate", "--counts", "15", "15", "x*x"});
    EXPECT_EQ(odd.status, 0);
    EXPECT_NE(odd.out.find(", no estimate: "), std::string::npos) << odd.out;
}

// --json: one object, the plain line's value among the fields, '.' whatever the locale.
TEST(Cli, JsonObject) {
    Terminal comma;
    comma.decimalSeparator = ',';
    const Outcome o = RunCliWith({"--json", "--counts", "64", "64", "x*x"}, comma);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    // The first fragment includes the opening brace and the one with "converged" the closing one,
    // which pins the first and last fields. 64 x 64 cells have 65 * 65 = 4225 nodes, and
    // "converged" is null because no tolerance was asked for.
    for (const char* field :
         {"{\"value\": 1.333984375, ", "\"trapezoid\": 1.333984375, ", "\"regime\": \"smooth\"",
          "\"region\": \"convex\"", "\"counts\": [64, 64]", "\"nodes\": 4225",
          "\"converged\": null}\n", "\"extrapolated\": 1.3333333333333333333"})
        EXPECT_NE(o.out.find(field), std::string::npos) << field << " in " << o.out;

    // Without an estimate the fields stay in the object as null, so a reader of the JSON finds the
    // same names in both cases.
    const Outcome odd = RunCliWith({"--json", "--counts", "15", "15", "x*x"});
    for (const char* field :
         {"\"estimate\": null", "\"extrapolated\": null", "\"regime\": \"none\""})
        EXPECT_NE(odd.out.find(field), std::string::npos) << field << " in " << odd.out;
}

// --json says what the cell analysis found: whether the grid resolves f and where not,
// and where the integral may not exist; --estimate says it in words.
TEST(Cli, JsonSaysWhatTheCellsFound) {
    // Seven levels are the grids of 64, 32, 16, 8, 4, 2 and 1 cells a side.
    const Outcome smooth = RunCliWith({"--json", "--counts", "64", "64", "x*x"});
    EXPECT_NE(smooth.out.find("\"resolution\": {\"resolved\": true, \"levels\": 7, \"where\": "
                              "null}, \"warning\": null, "),
              std::string::npos)
        << smooth.out;

    // The nodes lie at i/16, where the cosine's argument is 2 pi i, so the grid sees the constant
    // 2 while the integral is 1. The node values alone cannot show this; the bounds of f over the
    // cells can.
    const std::vector<std::string> wave = {
        "--points",      "0", "0", "1", "0", "1", "1", "0", "1", "--counts", "16", "16",
        "1+COS(32*PI*X)"};
    std::vector<std::string> args = wave;
    args.insert(args.begin(), "--json");
    const Outcome aliased = RunCliWith(args);
    EXPECT_NE(aliased.out.find("\"resolution\": {\"resolved\": false, \"levels\": 0, "
                               "\"where\": \"across B\"}"),
              std::string::npos)
        << aliased.out;
    // The output option was put first above, so replacing the front element switches it and leaves
    // the rest of the command line alone.
    args.front() = "--estimate";
    const Outcome line = RunCliWith(args);
    EXPECT_NE(line.out.find(" (not resolved: f changes faster than the grid follows across B, "),
              std::string::npos)
        << line.out;

    // The default grid has nodes at x = 0.2 and 0.4 but none at 0.3, so no division fails and the
    // status is 0. The warning is then the only sign that the number may mean nothing.
    const Outcome pole = RunCliWith({"--json", "1/(X-0.3)"});
    EXPECT_EQ(pole.status, 0);
    EXPECT_NE(pole.out.find("\"warning\": \"f is unbounded near x = 0.3: the integral may not "
                            "exist\""),
              std::string::npos)
        << pole.out;
}

// --tol: status 0 when reached, 3 when not; the plain line stays alone on standard
// output, and a missed tolerance says why on standard error unless the output already
// holds the estimate.
TEST(Cli, ToleranceOutcomes) {
    const Outcome reached = RunCliWith({"--tol", "1e-8", "x*x"});
    EXPECT_EQ(reached.status, 0);
    EXPECT_EQ(reached.out, "1.33333333333333\n");
    EXPECT_EQ(reached.err, "");

    // The root has infinite slope at x = 0, so refining the trapezoid grid gains little and 1000
    // nodes are far too few for 1e-12.
    const std::vector<std::string> missed = {"--tol",  "1e-12",     "--max-nodes", "1000",
                                             "--rule", "trapezoid", "SQRT(ABS(X))"};
    const Outcome plain = RunCliWith(missed);
    EXPECT_EQ(plain.status, 3);
    EXPECT_EQ(plain.out.find('\n'), plain.out.size() - 1) << plain.out;
    // The line on standard error opens with the printed value, taken here without its line break,
    // and goes on with the error that was reached.
    EXPECT_TRUE(plain.err.starts_with("quadint-cli: " + plain.out.substr(0, plain.out.size() - 1) +
                                      " \u00b1 "))
        << plain.err;
    EXPECT_NE(plain.err.find("NOT reached: the next grid would pass the budget"), std::string::npos)
        << plain.err;

    std::vector<std::string> args = missed;
    args.insert(args.begin(), "--estimate");
    const Outcome estimate = RunCliWith(args);
    EXPECT_EQ(estimate.status, 3);
    // With --estimate, and with --json below, the reason is already on standard output and is not
    // repeated on standard error; the status is still 3.
    EXPECT_EQ(estimate.err, "");
    EXPECT_NE(estimate.out.find("NOT reached"), std::string::npos) << estimate.out;

    args.front() = "--json";
    const Outcome json = RunCliWith(args);
    EXPECT_EQ(json.status, 3);
    EXPECT_EQ(json.err, "");
    EXPECT_NE(json.out.find("\"converged\": false}"), std::string::npos) << json.out;
}

// --rule adaptive: the plain line alone, the estimate line naming the rule and its cells,
// the JSON with the rule and the cells, status 3 with the reason when the budget ends,
// and the first partition from the counts. --rule trapezoid names the trapezoid rule.
TEST(Cli, AdaptiveRule) {
    // The integral is the square of that of exp(-x*x) from -1 to 1, 1.493648265624854^2 =
    // 2.2309851414041345, which the JSON below must show beyond the 15 digits of the plain line.
    const std::vector<std::string> gauss = {"--tol", "1e-10", "--rule", "adaptive",
                                            "exp(-x*x-y*y)"};
    const Outcome plain = RunCliWith(gauss);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, "2.23098514140413\n");
    EXPECT_EQ(plain.err, "");

    std::vector<std::string> args = gauss;
    args.insert(args.begin(), "--estimate");
    const Outcome estimate = RunCliWith(args);
    EXPECT_EQ(estimate.status, 0);
    EXPECT_TRUE(estimate.out.starts_with("2.23098514140413\n2.23098514140413 \u00b1 "))
        << estimate.out;
    EXPECT_TRUE(
        estimate.out.ends_with(" (adaptive, 2 cells); tolerance 2.3E-10 reached (960 nodes)\n"))
        << estimate.out;

    args = gauss;
    // For this rule the counts only set the first partition: 40 by 21 starts from 2 x 2 cells,
    // which is what "counts" then reports, while the default counts start from a single cell.
    args.insert(args.begin(), {"--json", "--counts", "40", "21"});
    const Outcome json = RunCliWith(args);
    EXPECT_EQ(json.status, 0);
    for (const char* field :
         {"{\"value\": 2.2309851414041345", "\"trapezoid\": null", "\"regime\": null",
          "\"rule\": \"adaptive\"", "\"counts\": [2, 2]", "\"cells\": ", "\"converged\": true}\n"})
        EXPECT_NE(json.out.find(field), std::string::npos) << field << " in " << json.out;

    // The integral is 1.3^2 + 0.7^2 = 2.18, so the printed value is off by 3.0E-10, well within
    // the 6.0E-9 it claims. The run stops at 4832 nodes because the next cells would go beyond
    // 5000, not when the budget is used up.
    const Outcome missed =
        RunCliWith({"--tol", "1e-12", "--max-nodes", "5000", "--rule", "adaptive", "ABS(X-0.3)"});
    EXPECT_EQ(missed.status, 3);
    EXPECT_EQ(missed.out, "2.17999999970198\n");
    EXPECT_EQ(
        missed.err,
        "quadint-cli: 2.17999999970198 \u00b1 6.0E-9 (adaptive, 16 cells); tolerance 2.2E-12 NOT "
        "reached: the next cells would pass the budget (4832 nodes) (a kink near x = 0.3)\n");

    // The formula's bounds guard every cell: a peak on the line where the first cell is
    // split (1 + pi / 10^4) is found; a pole stops the run with where.
    const Outcome peak = RunCliWith(
        {"--points", "0", "0", "1", "0", "1", "1", "0", "1", "--rule", "adaptive", "--tol", "1e-10",
         "1+100*EXP(-1000000*((X-0.5)*(X-0.5)+(Y-0.5744371694908156)*(Y-0.5744371694908156)))"});
    EXPECT_EQ(peak.status, 0);
    // The peak is only about 0.001 wide: nodes that fall beside it see f = 1 and would agree on a
    // result of 1.
    EXPECT_EQ(peak.out, "1.00031415926536\n");
    const Outcome pole = RunCliWith({"--points", "0", "0", "1", "0", "1", "1", "0", "1", "--rule",
                                     "adaptive", "--tol", "1e-10", "1/(X-0.3)"});
    // No node hits x = 0.3, so there is a value to print, but its error is infinite and the
    // tolerance counts as missed: status 3, not the 1 of a failed calculation.
    EXPECT_EQ(pole.status, 3);
    EXPECT_EQ(pole.err,
              "quadint-cli: -2.37822420904411 \u00b1 INF (adaptive, 1 cell); tolerance 2.4E-10 NOT "
              "reached: f is unbounded near x = 0.3: the integral may not exist (320 nodes)\n");

    // These end with status 1 and no result at all. A budget below the first partition leaves
    // nothing to report, a count of 0 fails as it does on a fixed grid, and 1/x divides by zero at
    // a node with x = 0.
    ExpectCases({
        {{"--tol", "1e-6", "--max-nodes", "100", "--rule", "adaptive", "x"},
         1,
         "",
         "The first partition needs 320 evaluations, more than the 100 allowed.\n"},
        {{"--tol", "1e-6", "--counts", "0", "1", "--rule", "adaptive", "x"},
         1,
         "",
         "Floating point division by zero.\n"},
        {{"--tol", "1e-6", "--rule", "adaptive", "1/x"},
         1,
         "",
         "Floating point division by zero.\n"},
    });

    // A crossed B is refused as everywhere.
    for (const region_table::Row& row : region_table::Rows()) {
        // An empty region marks the rows that are refused; the others have a result and are not
        // looked at here.
        if (!row.region.empty()) continue;
        std::vector<std::string> crossed = {"--tol", "1e-8", "--rule", "adaptive", "--points"};
        crossed.insert(crossed.end(), row.corners.begin(), row.corners.end());
        crossed.push_back(row.formula);
        const Outcome o = RunCliWith(crossed);
        EXPECT_EQ(o.status, 1) << row.name;
        // The refusals in the table already end in a full stop and do not get a second one; only
        // the line break is added.
        EXPECT_EQ(o.err, row.answer + "\n") << row.name;
    }

    const Outcome trapezoid = RunCliWith({"--json", "--tol", "1e-8", "--rule", "trapezoid", "x*x"});
    EXPECT_NE(trapezoid.out.find("\"rule\": \"trapezoid\""), std::string::npos) << trapezoid.out;
    // The field belongs to the adaptive rule, and the trapezoid's JSON leaves it out instead of
    // giving null.
    EXPECT_EQ(trapezoid.out.find("\"cells\""), std::string::npos) << trapezoid.out;
}

// --tol without --rule takes the rule chosen for the formula: Clenshaw-Curtis where f is
// smooth and resolved, the adaptive rule for a kink, a pole or a wave the grid aliases;
// the JSON names it, the estimate line says it was chosen and why, the plain line and a
// fixed grid's output stay as they were.
TEST(Cli, ToleranceWithoutRuleChoosesOne) {
    // Each formula leads to a different reason: a smooth function, a kink, a pole, and a wave with
    // 32 periods over the default square.
    struct {
        const char* formula;
        const char* rule;
        const char* why;
    } const cases[] = {
        {"EXP(-X*Y)", "cc", "f is smooth and resolved across B"},
        {"ABS(X-0.3)", "adaptive", "f is not smooth"},
        {"1/(X-0.3)", "adaptive", "f may be undefined or unbounded"},
        {"1+COS(32*PI*X)", "adaptive", "f changes faster than a Clenshaw-Curtis grid follows"},
    };
    // Each formula runs twice because the two outputs differ: the JSON gives only the name of the
    // rule, the estimate line also the reason, as its very end.
    for (const auto& c : cases) {
        const Outcome json = RunCliWith({"--json", "--tol", "1e-8", c.formula});
        EXPECT_NE(json.out.find(std::string("\"rule\": \"") + c.rule + "\""), std::string::npos)
            << c.formula << ": " << json.out;
        const Outcome line = RunCliWith({"--estimate", "--tol", "1e-8", c.formula});
        EXPECT_TRUE(
            line.out.ends_with(std::string("; --rule ") + c.rule + " chosen: " + c.why + "\n"))
            << line.out;
    }
    // A narrow Gaussian over a thin B: the first cells' bounds run to 10^1800, and the
    // input-rounding term with them; Clenshaw-Curtis would refine to 1024 x 1024 until
    // its cells shrank, the adaptive rule takes 13,120 evaluations.
    const Outcome thin =
        RunCliWith({"--estimate", "--tol", "1e-10", "--points", "0", "0", "1", "0", "1", "0.0001",
                    "0", "0.0001", "1+100*EXP(-20000*(X-0.3141)*(X-0.3141))"});
    // The choice must also lead somewhere: the rule taken has to reach the tolerance on this B,
    // not just be named.
    EXPECT_EQ(thin.status, 0) << thin.out;
    EXPECT_TRUE(thin.out.ends_with(
        "; --rule adaptive chosen: the bounds over B are too loose to judge it\n"))
        << thin.out;
    // The plain line says nothing of the choice, on either stream: a script that reads it sees
    // only the number.
    const Outcome plain = RunCliWith({"--tol", "1e-8", "x*x"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, "1.33333333333333\n");
    EXPECT_EQ(plain.err, "");
    // A rule named by the user is not reported as chosen, and neither is that of a fixed grid
    // below, where no choice takes place.
    const Outcome named = RunCliWith({"--estimate", "--tol", "1e-8", "--rule", "cc", "x*x"});
    EXPECT_EQ(named.out.find("chosen"), std::string::npos) << named.out;
    const Outcome fixed = RunCliWith({"--estimate", "--counts", "16", "16", "x*x"});
    EXPECT_EQ(fixed.out.find("chosen"), std::string::npos) << fixed.out;
}

// The region table, through the console: the plain line or the refusal, and the class
// in the JSON.
TEST(Cli, RegionTable) {
    // Each row runs once for the plain line and, if it has a result, once more for the class of
    // its region. The formula 1 makes the answer the area of B: for the darts half of 4 - 1, which
    // is 1.5.
    for (const region_table::Row& row : region_table::Rows()) {
        std::vector<std::string> args = {"--points"};
        args.insert(args.end(), row.corners.begin(), row.corners.end());
        args.insert(args.end(), {"--counts", row.counts, row.counts, row.formula});
        const Outcome plain = RunCliWith(args);
        if (row.region.empty()) {
            EXPECT_EQ(plain.status, 1) << row.name;
            EXPECT_EQ(plain.err, row.answer + "\n") << row.name;
            // A refused region must leave standard output empty, so that a script cannot take
            // anything there for a result.
            EXPECT_EQ(plain.out, "") << row.name;
            // A refusal has no class to look for, so the JSON run is skipped.
            continue;
        }
        EXPECT_EQ(plain.status, 0) << row.name;
        EXPECT_EQ(plain.out, row.answer + "\n") << row.name;
        args.insert(args.begin(), "--json");
        const Outcome json = RunCliWith(args);
        // The class is looked for together with its field name and closing quote, so "convex" is
        // not found inside "non-convex".
        EXPECT_NE(json.out.find("\"region\": \"" + row.region + "\""), std::string::npos)
            << row.name << ": " << json.out;
    }
}

}  // namespace
