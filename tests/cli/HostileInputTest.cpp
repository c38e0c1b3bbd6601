// Hostile input end to end through the real quadint-cli: every row of the shared table
// gets its answer on the right stream with its exit status; nothing crashes or hangs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/HostileInput.h"
#include "tests/cli/ProgramRunner.h"

namespace {

using hostile_input::ConsoleEntry;
using hostile_input::Row;

const std::string kPrompt = "f(x,y) = \n";

// The command line for a row: the fields it sets as options (all corners or both
// counts, the rest at their defaults), then the formula unless it comes from standard
// input.
std::vector<std::string> Arguments(const Row& row) {
    bool cornersSet = false, countsSet = false;
    for (const hostile_input::Field& f : row.fields)
        (f.name.ends_with("Count") ? countsSet : cornersSet) = true;
    std::vector<std::string> points = {"--points"}, counts = {"--counts"};
    for (const hostile_input::Field& d : hostile_input::kDefaults) {
        std::string text = d.text;
        for (const hostile_input::Field& f : row.fields)
            if (f.name == d.name) text = f.text;
        (d.name.ends_with("Count") ? counts : points).push_back(text);
    }
    std::vector<std::string> args;
    if (cornersSet) args.insert(args.end(), points.begin(), points.end());
    if (countsSet) args.insert(args.end(), counts.begin(), counts.end());
    if (row.console == ConsoleEntry::Argument) {
        if (row.formula.starts_with("-")) args.push_back("--");
        args.push_back(row.formula);
    }
    return args;
}

std::string Input(const Row& row) {
    switch (row.console) {
        case ConsoleEntry::Argument:
            return "";
        case ConsoleEntry::InputLine:
            return row.formula + "\n";
        case ConsoleEntry::InputWithoutNewline:
            return row.formula;
    }
    return "";
}

std::vector<Row> ConsoleRows() {
    std::vector<Row> rows;
    for (const Row& row : hostile_input::Rows())
        if (row.frontEnds != hostile_input::FrontEnds::WindowOnly) rows.push_back(row);
    return rows;
}

class HostileInput : public testing::TestWithParam<Row> {};

TEST_P(HostileInput, GetsItsAnswer) {
    const Row& row = GetParam();
    const cli_test::Finished f = cli_test::RunProgram(Arguments(row), Input(row));
    const bool value = row.outcome == hostile_input::Outcome::Value;
    const std::string prompt = row.console == ConsoleEntry::Argument ? "" : kPrompt;
    EXPECT_EQ(f.status, value ? 0 : 1);
    EXPECT_EQ(f.out, prompt + (value ? row.answer + "\n" : ""));
    EXPECT_EQ(f.err, value ? "" : row.answer + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cli, HostileInput, testing::ValuesIn(ConsoleRows()),
                         [](const testing::TestParamInfo<Row>& info) {
                             return hostile_input::Identifier(info.param.name);
                         });

}  // namespace
