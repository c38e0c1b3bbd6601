// The command line of quadint-cli.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "integration/Calculation.h"
#include "integration/Rule.h"

namespace quadint::cli {

inline constexpr unsigned kMaxThreads = 256;

struct Options {
    bool help = false;
    bool version = false;
    std::optional<std::string> formula;         // none: read it from standard input
    FieldTexts fields;                          // the window's initial texts unless given
    bool countsGiven = false;                   // --counts was given
    unsigned threads = 0;                       // 0: every core
    bool estimate = false;                      // --estimate: a second, human-readable line
    bool json = false;                          // --json: one JSON object instead of the line
    std::optional<long double> tolerance;       // --tol REL: refine until reached
    long double absoluteTolerance = 0;          // --abs-tol A
    std::uint64_t maxNodes = kDefaultMaxNodes;  // --max-nodes M
    Rule rule = Rule::Trapezoid;                // --rule (adaptive needs a tolerance)
    bool ruleGiven = false;                     // --rule was given
    Precision precision = Precision::Extended;  // --precision (with --tol)
    std::optional<std::string> plotFile;        // --plot FILE
    bool prove = false;                         // --prove: a proven enclosure
    std::optional<double> maxSeconds;           // --max-seconds S (--prove)
};

// A command line that cannot be obeyed; what() is a short sentence without the
// program's name.
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program's name. Options and the formula may come in
// any order; "--" ends the options. An option takes the arguments that follow it as
// its values whatever they look like, so "--points -1 ..." works.
Options ParseOptions(std::span<const std::string> args);

// The text --help prints.
std::string HelpText();

// The line --version prints, e.g. "quadint-cli 1.1".
std::string VersionLine();

}  // namespace quadint::cli
