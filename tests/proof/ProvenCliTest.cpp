// quadint-cli --prove: the line, the JSON, the exit statuses and the command line, in
// process; and the built program once end to end.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Cli.h"
#include "cli/Proving.h"
#include "tests/cli/ProgramRunner.h"

namespace {

// In process, the proof module is the one built, not one beside this test program.
const bool kModule = (quadint::cli::UseProveModule(QUADINT_PROVE_MODULE), true);

struct Outcome {
    int status;
    std::string out, err;
};

Outcome RunCli(const std::vector<std::string>& args, char separator = '.') {
    std::ostringstream out, err;
    const quadint::cli::Console console{
        .out = out,
        .err = err,
        .readFormula = [](std::string& text) { text = std::string("x*x") + '\0'; },
        .stdinIsTerminal = false,
        .stderrIsTerminal = false,
        .decimalSeparator = separator,
    };
    const int status = quadint::cli::RunCli(args, console);
    return {status, out.str(), err.str()};
}

// One line: MIDPOINT ± RADIUS [LOWER, UPPER].
const std::string kNumber = R"(-?[0-9]+(\.[0-9]+)?(E-?[0-9]+)?)";
const std::regex kLine("^" + kNumber + " \xC2\xB1 " + kNumber + " \\[" + kNumber + ", " + kNumber +
                       "\\]\n$");

TEST(ProvenCli, ExitStatusesAndWhereTheWordsGo) {
    const Outcome proven = RunCli({"--prove", "--threads", "1", "x*x"});
    EXPECT_EQ(proven.status, 0);
    EXPECT_TRUE(std::regex_match(proven.out, kLine)) << proven.out;
    EXPECT_EQ(proven.out.substr(0, 9), "1.3333333");
    EXPECT_EQ(proven.err, "");

    // A zero integral (x over the square is exactly 0 by the one-point rule, its
    // remainder 0; the kink across keeps this one from being exact): the enclosure
    // still printed, why the status is 3 on standard error.
    EXPECT_EQ(RunCli({"--prove", "x"}).out, "0 \xC2\xB1 0 [0, 0]\n");
    const Outcome zero = RunCli({"--prove", "x*abs(y-0.3)"});
    EXPECT_EQ(zero.status, 3);
    EXPECT_TRUE(std::regex_match(zero.out, kLine)) << zero.out;
    EXPECT_EQ(zero.err.substr(0, 24), "quadint-cli: not proven:");

    // No integral: nothing on standard output, the reason as an error.
    const Outcome pole = RunCli({"--prove", "1/(x-0.3)"});
    EXPECT_EQ(pole.status, 1);
    EXPECT_EQ(pole.out, "");
    EXPECT_EQ(pole.err.substr(0, 37), "f may be unbounded or undefined near ");
    EXPECT_EQ(pole.err.substr(pole.err.size() - 2), ".\n");

    // No finite bound at B's edge: status 3, nothing on standard output.
    const Outcome edge =
        RunCli({"--prove", "--points", "0", "0", "1", "0", "1", "1", "0", "1", "1/x"});
    EXPECT_EQ(edge.status, 3);
    EXPECT_EQ(edge.out, "");
    EXPECT_NE(edge.err.find("at the edge of B"), std::string::npos) << edge.err;

    // The errors the window shows, in its order.
    const Outcome crossed =
        RunCli({"--prove", "--points", "0", "0", "1", "1", "1", "0", "0", "1", "1"});
    EXPECT_EQ(crossed.status, 1);
    EXPECT_EQ(crossed.err,
              "The corners are not in order around B: its sides P1P2 and P3P4 cross.\n");
}

TEST(ProvenCli, Json) {
    const Outcome o = RunCli({"--prove", "--json", "--threads", "1", "1"});
    EXPECT_EQ(o.status, 0);
    const std::regex json(
        R"(\{"lower": "4", "upper": "4", "midpoint": "4", "radius": "0", "proven": true, )"
        R"("region": "convex", "cells": 1, "evaluated": 1, "precision": 64, "seconds": [0-9.e-]+, )"
        R"("tolerance": [0-9.e-]+, "reason": null\}\n)");
    EXPECT_TRUE(std::regex_match(o.out, json)) << o.out;

    // Not proven: the reason in the object, nothing on standard error.
    const Outcome zero = RunCli({"--prove", "--json", "x*abs(y-0.3)"});
    EXPECT_EQ(zero.status, 3);
    EXPECT_NE(zero.out.find("\"proven\": false"), std::string::npos) << zero.out;
    EXPECT_NE(zero.out.find("\"reason\": \"not proven: the enclosure holds 0"), std::string::npos);
    EXPECT_EQ(zero.err, "");

    // No finite bound: null bounds.
    const Outcome edge =
        RunCli({"--prove", "--json", "--points", "0", "0", "1", "0", "1", "1", "0", "1", "1/x"});
    EXPECT_EQ(edge.status, 3);
    EXPECT_EQ(edge.out.substr(0, 30), "{\"lower\": null, \"upper\": null,");
}

TEST(ProvenCli, DecimalCommaInAndOut) {
    const Outcome o =
        RunCli({"--prove", "--points", "0,1", "0", "1", "0", "1", "1", "0,1", "1", "x*y"}, ',');
    EXPECT_EQ(o.status, 0) << o.err;
    // 0.2475 exactly, the bounds parted by "; ".
    EXPECT_EQ(o.out.substr(0, 6), "0,2474") << o.out;
    EXPECT_NE(o.out.find("; 0,2475"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find('.'), std::string::npos) << o.out;
}

TEST(ProvenCli, OptionsThatGoWithItAndThoseThatDoNot) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string help = "\nTry 'quadint-cli --help'.\n";
    const std::vector<Case> cases = {
        {{"--prove", "--abs-tol", "1e-3", "x"}, 0, ""},
        {{"--prove", "--tol", "1e-4", "--max-seconds", "5", "x*x"}, 0, ""},
        {{"--max-seconds", "1", "x"}, 2, "quadint-cli: --max-seconds goes with --prove" + help},
        {{"--prove", "--counts", "4", "4", "x"},
         2,
         "quadint-cli: --counts, --rule, --estimate and --precision do not go with --prove" + help},
        {{"--prove", "--estimate", "x"},
         2,
         "quadint-cli: --counts, --rule, --estimate and --precision do not go with --prove" + help},
        {{"--prove", "--max-nodes", "5", "x"},
         2,
         "quadint-cli: --max-nodes goes with --tol, not with --prove (see --max-seconds)" + help},
        {{"--prove", "--max-seconds", "0", "x"},
         2,
         "quadint-cli: --max-seconds wants a positive number such as 1e-10, not '0'" + help},
    };
    for (const Case& c : cases) {
        const Outcome o = RunCli(c.args);
        EXPECT_EQ(o.status, c.status) << c.args[1];
        EXPECT_EQ(o.err, c.err) << c.args[1];
    }
    // The formula read from standard input, as without --prove.
    const Outcome read = RunCli({"--prove"});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.out.substr(0, 10), "\n1.3333333");
    EXPECT_NE(RunCli({"--help"}).out.find("--prove"), std::string::npos);
}

TEST(ProvenCli, TheProgramEndToEnd) {
    // Through the module beside the program.
    const cli_test::Finished f = cli_test::RunProgram({"--prove", "--json", "exp(-x*x-y*y)"});
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.out.substr(0, 21), "{\"lower\": \"2.23098514") << f.out;
    EXPECT_NE(f.out.find("\"proven\": true"), std::string::npos);
    // A default run prints what it always printed.
    EXPECT_EQ(cli_test::RunProgram({"x*x"}).out, "1.36\n");
}

}  // namespace
