// The program entry: the application object, the main window, the message loop.
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QList>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "integration/HelpText.h"
#include "platform/qt/ErrorDisplay.h"
#include "window/MainFrm.h"

namespace {

constexpr int kWrongCommandLine = 2;

std::string HelpText() {
    return R"(Usage: quadint [--help | --version]
Opens the quadint window. It computes the double integral of a formula f(x, y) over
a plane quadrilateral B: the composite trapezoidal rule on an XCOUNT x YCOUNT grid
over the square [-1, 1] x [-1, 1], mapped bilinearly onto B, in 80-bit extended
precision.

The window:
  f(x,y)          the formula, in the top line (default 1)
  Point 1 to 4    the corners of B, x and y, in order around it (default the square
                  P1 = (1, 1), P2 = (1, -1), P3 = (-1, -1), P4 = (-1, 1))
  X, Y count      grid intervals along each direction, at least 1; the spin buttons
                  and the Up and Down keys step them from 1 to 32000
  the result      after "dydx =", and under it the error estimate with the
                  extrapolated value (its tooltip gives the levels behind it, and
                  where the grid does not resolve f the cells, which the picture of
                  B hatches); while the fields differ from those it was computed
                  for, it is grey and the line under it says for what it was
                  computed
  F2              the picture of B (also in the integral sign's context menu)
  Ctrl+Shift+C    copy the value (also in the result's context menu)
  Ctrl+Shift+E    copy the value with its estimate
  Ctrl+Shift+P    prove: an enclosure [lower, upper] that contains the exact
                  integral, to 1E-10 relative within 10 seconds, shown in the line
                  under the result as midpoint +- radius [lower, upper] (also in
                  the result's context menu; disabled where quadint was built
                  without the Arb library); closing the window stops it

Keys: Enter calculates, or quits while "Quit" has the focus; Esc quits. Leaving a
corner or count field and each press of a spin button calculate too. While a
calculation or a proof runs the window ignores the mouse and the keyboard; closing it
ends the calculation or the proof and the program. Errors appear in a message box;
only corners not in order around B, met on leaving a field, are shown without one, in
the line under the result and in the picture of B, and so is a proof's finding that
the integral may not exist.

)" + quadint::RegionHelp() +
           "\n" + quadint::FormulaLanguageHelp() + R"(
Options:
  -h, --help      print this help and exit
      --version   print the version and exit
Qt's own options are not taken.

Environment:
  LC_ALL, LC_NUMERIC, LANG
                    the locale, whose decimal separator the coordinates and the
                    result use
  QT_QPA_PLATFORM, QT_SCALE_FACTOR
                    Qt's platform and scale factor

)" +
           quadint::ExitStatusHelp("the window was closed, or the help or version printed",
                                   "  1               no display could be opened\n");
}

enum class Request { Window, Help, Version };

// An argument as an error message quotes it: on one line, and not too long to read.
std::string Quoted(std::string_view argument) {
    constexpr std::size_t kShown = 60;
    std::string quoted = "'";
    for (std::size_t i = 0; i < argument.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(argument[i]);
        if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            quoted += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
        } else {
            quoted += static_cast<char>(c);
        }
    }
    if (argument.size() > kShown) quoted += "...";
    return quoted + "'";
}

// Every argument is checked, so that a wrong one is never passed over; --help wins
// over --version. On a wrong one, `error` says which.
Request ReadCommandLine(int argc, char* argv[], std::string& error) {
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            error = (argument.starts_with('-') ? "unknown option " : "unexpected argument ") +
                    Quoted(argument);
            return Request::Window;
        }
    }
    return help ? Request::Help : version ? Request::Version : Request::Window;
}

// Prints the help or the version line; fails when standard output cannot take it.
int Print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("quadint: cannot write to standard output\n", stderr);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

bool Unset(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
}

void CannotOpenWindow(const QString& reason) {
    std::fprintf(stderr, "quadint: cannot open a window: %s\n", qPrintable(reason));
}

// While the application object starts, Qt reports a display it cannot reach with a page
// of plugin advice and an abort. Hold its messages back: on success pass them on, on
// failure say the first one in a line and exit.
struct HeldMessage {
    QtMsgType type;
    const char* category;  // logging categories have static names
    QString text;
};
QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        CannotOpenWindow(heldMessages.isEmpty() ? text : heldMessages.first().text);
        std::_Exit(EXIT_FAILURE);
    }
    heldMessages.append({type, context.category, text});
}

void PassHeldMessages() {
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& m : std::as_const(heldMessages))
        qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category), m.text);
    heldMessages.clear();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before the application object: these need no display.
    std::string error;
    switch (ReadCommandLine(argc, argv, error)) {
        case Request::Help:
            return Print(HelpText());
        case Request::Version:
            return Print(std::string("quadint ") + QUADINT_VERSION + "\n");
        case Request::Window:
            break;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "quadint: %s (try 'quadint --help')\n", error.c_str());
        return kWrongCommandLine;
    }

    if (Unset("QT_QPA_PLATFORM") && Unset("DISPLAY") && Unset("WAYLAND_DISPLAY")) {
        CannotOpenWindow("no display (DISPLAY is not set)");
        return EXIT_FAILURE;
    }

    previousHandler = qInstallMessageHandler(HoldStartupMessage);
    QApplication application(argc, argv);
    PassHeldMessages();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quadint.png")));
    // No free font has MS Sans Serif's shapes; Liberation Sans is the closest in width.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

    try {
        TMain Main;
        Main.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        platform::ShowError(e.what());
    }
    return 0;
}
