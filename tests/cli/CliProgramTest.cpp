// The real quadint-cli binary end to end: its exit status and its two streams, the
// prompt on a pipe, the progress bar on a pseudo-terminal, and Ctrl-C.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <locale.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/ProgramRunner.h"

namespace {

using namespace cli_test;

TEST(CliProgram, PipedFormulaPrintsThePromptThenTheResult) {
    // A pipe echoes nothing, so the line break after the prompt is the program's own. 1.36 is the
    // trapezoid sum on 10 x 10 cells, not the integral 4/3: with h = 0.2 the sum along x is 2/3 +
    // 0.04/12 * 4 = 0.68, times the side 2.
    const Finished f = RunProgram({}, "x*x\n");
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, "f(x,y) = \n1.36\n");
    EXPECT_EQ(f.err, "");
}

// The trapezoid sum of a product is the product of the sums along x and y; with mpmath
// at 40 digits it is 3.328514905369672491952393, a quarter unit from a rounding edge of
// the 15 digits shown.
TEST(CliProgram, MillionNodeGrid) {
    const Finished f = RunProgram({"--counts", "1000", "1000", "sin(x+1)*exp(y)"});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, "3.32851490536967\n");
    EXPECT_EQ(f.err, "");
}

TEST(CliProgram, ErrorsAndStatuses) {
    // A text that ends too early is reported at its length plus two: 4 for "(x", 2 for an empty
    // one. A count of -1 is refused as a field, but 0 passes that check and fails in the division.
    // Status 2 is for a wrong command line, 1 for a calculation that fails. The last row shows
    // "--" turning a leading minus into part of the formula: f is 1, the area 4.
    const struct {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"(x"}, "", 1, "", "Błąd w wyrażeniu funkcji: Spodziewany \")\". Lokalizacja: 4 znak. \n"},
        {{},
         "",
         1,
         "f(x,y) = \n",
         "Błąd w wyrażeniu funkcji: Spodziewane wyrazenie. Lokalizacja: 2 znak. \n"},
        {{"--points", "abc", "1", "1", "-1", "-1", "-1", "-1", "1", "1"},
         "",
         1,
         "",
         "'abc' is not a valid floating point value.\n"},
        {{"--counts", "-1", "10", "1"},
         "",
         1,
         "",
         "'-1' is not a valid count: it must be at least 1.\n"},
        {{"--counts", "10", "0", "1"}, "", 1, "", "Floating point division by zero.\n"},
        {{"SQRT(x-2)"}, "", 1, "", "Invalid floating point operation.\n"},
        {{"--bogus"},
         "",
         2,
         "",
         "quadint-cli: unknown option '--bogus' (a FORMULA that starts with '-' goes after "
         "'--')\nTry 'quadint-cli --help'.\n"},
        {{"--", "-x*0+1"}, "", 0, "4\n", ""},
    };
    for (const auto& c : cases) {
        const Finished f = RunProgram(c.args, c.input);
        // A run without arguments has no args[0] to name it by.
        const std::string name = c.args.empty() ? "(stdin)" : c.args[0];
        EXPECT_EQ(f.status, c.status) << name;
        EXPECT_EQ(f.out, c.out) << name;
        EXPECT_EQ(f.err, c.err) << name;
    }
}

TEST(CliProgram, HelpGoesToStandardOutput) {
    const Finished f = RunProgram({"--help"});
    EXPECT_EQ(f.status, 0);
    EXPECT_TRUE(f.out.starts_with("Usage: quadint-cli")) << f.out;
    EXPECT_EQ(f.err, "");
}

TEST(CliProgram, UnwritableOutputFails) {
    // Writes to /dev/full fail for lack of space, but buffered text may meet that only when it is
    // flushed, so the program has to flush and check before it settles its exit status.
    Program program({"1"}, StderrTo::kPipe, "C", /*stdoutToDevFull=*/true);
    const Finished f = program.Finish();
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.err, "quadint-cli: cannot write to standard output.\n");
}

TEST(CliProgram, CommaLocaleReadsAndWritesCommas) {
    // The locale is opened only to learn whether it is installed, and freed at once; the child is
    // given its name and sets it for itself.
    locale_t polish = newlocale(LC_ALL_MASK, "pl_PL.UTF-8", nullptr);
    if (polish == nullptr) GTEST_SKIP() << "the pl_PL.UTF-8 locale is not installed";
    freelocale(polish);
    Program program({"--points", "0", "0", "0,5", "0", "0,5", "0,5", "0", "0,5", "x*x+1"},
                    StderrTo::kPipe, "pl_PL.UTF-8");
    const Finished f = program.Finish();
    EXPECT_EQ(f.status, 0) << f.err;
    // Over the square of side 0.5 the integral is 0.25 + 0.5 * 0.125/3 = 0.2708, and the grid's
    // own error is about 0.0001, so the first two decimals are sure.
    EXPECT_TRUE(f.out.starts_with("0,27")) << f.out;
}

TEST(CliProgram, ProgressBarOnATerminalOnly) {
    // 200 x 200 is 40,000 cells, enough for a bar. The run through a pipe below is the same one,
    // so the terminal alone makes the difference.
    Program onTerminal({"--counts", "200", "200", "x"}, StderrTo::kPseudoTerminal);
    const Finished shown = onTerminal.Finish();
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("] 100%"), std::string::npos) << shown.err;
    // The bar is wiped at the end: 57 blanks over it, then back to the start of the line.
    EXPECT_TRUE(shown.err.ends_with(std::string(57, ' ') + "\r")) << shown.err;

    const Finished piped = RunProgram({"--counts", "200", "200", "x"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
}

// 130 is 128 plus the number of SIGINT, 2, as a shell reports a program ended by that signal. The
// two blocks interrupt the wait for a formula and the integration.
TEST(CliProgram, CtrlCEndsAtOnceWithStatus130) {
    {
        Program reading({});
        // Seeing the prompt first makes sure that the program has started and come to its reading
        // before the signal is sent.
        ASSERT_TRUE(reading.WaitForOutput("f(x,y) = "));
        reading.Signal(SIGINT);
        const Finished f = reading.Finish();
        EXPECT_EQ(f.status, 130);
        EXPECT_EQ(f.err, "\n");
    }
    {
        // A grid no one could wait for: only the signal ends it.
        Program integrating({"--counts", "32000", "32000"});
        integrating.Write("sin(x)*y\n");
        // The line break after the prompt is written once the formula has been read, so from here
        // on the program is past its input; the short sleep lets it get into the integration.
        ASSERT_TRUE(integrating.WaitForOutput("f(x,y) = \n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        integrating.Signal(SIGINT);
        const Finished f = integrating.Finish();
        EXPECT_EQ(f.status, 130);
        // No partial sum may be printed: the output still ends where the formula was read.
        EXPECT_EQ(f.out, "f(x,y) = \n");
    }
}

}  // namespace
