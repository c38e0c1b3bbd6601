// The command line of quadint-cli.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "window/core/Calculation.h"

namespace quadint::cli {

struct Options {
    bool help = false;
    std::optional<std::string> formula;  // none: read it from standard input
    FieldTexts fields;                   // the window's initial texts unless given
    unsigned threads = 0;                // 0: every core
};

// A command line that cannot be obeyed; what() is a short sentence without the
// program's name.
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr unsigned kMaxThreads = 256;

// Parses the arguments after the program's name. Options and the formula may come in
// any order; "--" ends the options. An option takes the arguments that follow it as
// its values whatever they look like, so "--points -1 ..." works.
Options ParseOptions(std::span<const std::string> args);

// The text --help prints.
extern const char* const kHelpText;

}  // namespace quadint::cli
