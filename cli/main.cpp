// quadint-cli: the integration for scripts and terminals.
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "formula/Valfxy.h"
#include "platform/Conversions.h"

namespace {

// Ctrl-C ends a long integration at once, leaving the terminal on a fresh line.
extern "C" void OnInterrupt(int) {
    (void)!write(STDERR_FILENO, "\n", 1);
    _exit(130);
}

}  // namespace

int main(int argc, char** argv) {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const quadint::cli::Console console{
        .out = std::cout,
        .err = std::cerr,
        .readFormula = [](std::string& text) { Valfxy::CzytajFun(text); },
        .stdinIsTerminal = isatty(STDIN_FILENO) == 1,
        .stderrIsTerminal = isatty(STDERR_FILENO) == 1,
        .decimalSeparator = platform::LocaleDecimalSeparator(),
    };
    return quadint::cli::RunCli(args, console);
}
