// quadint-cli as a function: everything it does between the arguments and the exit
// status, with the process's streams and terminals passed in so tests can run it.
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>

namespace quadint::cli {

struct Console {
    std::ostream& out;
    std::ostream& err;
    // Reads the formula when the command line gives none (Valfxy::CzytajFun: prompts on
    // standard output, raises platform::EInOutError).
    std::function<void(std::string&)> readFormula;
    bool stdinIsTerminal;
    bool stderrIsTerminal;  // the progress bar is drawn only there
    char decimalSeparator;
};

enum ExitStatus : int {
    kSuccess = 0,
    kCalculationFailed = 1,  // syntax, conversion or arithmetic error, or failed I/O
    kUsageError = 2,
    kToleranceNotReached = 3,  // --tol: the node budget ran out first
};

// Runs the arguments after the program's name. The result goes to `out` on one line,
// formatted as the window shows it; an error goes to `err` as the window's message box
// would word it, in UTF-8.
int RunCli(std::span<const std::string> args, const Console& console);

}  // namespace quadint::cli
