#include "cli/Options.h"

#include <charconv>

namespace quadint::cli {
namespace {

class ArgumentReader {
  public:
    explicit ArgumentReader(std::span<const std::string> args) : args_(args) {}

    bool Done() const { return next_ == args_.size(); }
    const std::string& Next() { return args_[next_++]; }

    // The n values of `option`, or a usage error when fewer remain.
    std::span<const std::string> Values(const std::string& option, std::size_t n,
                                        const char* what) {
        if (args_.size() - next_ < n) throw UsageError(option + " needs " + what);
        const auto values = args_.subspan(next_, n);
        next_ += n;
        return values;
    }

  private:
    std::span<const std::string> args_;
    std::size_t next_ = 0;
};

unsigned ParseThreads(std::span<const std::string> value) {
    const std::string& text = value[0];
    unsigned n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < 1 ||
        n > kMaxThreads) {
        throw UsageError("--threads wants a whole number from 1 to " + std::to_string(kMaxThreads) +
                         ", not '" + text + "'");
    }
    return n;
}

}  // namespace

Options ParseOptions(std::span<const std::string> args) {
    Options options;
    ArgumentReader reader(args);
    bool optionsEnded = false;
    while (!reader.Done()) {
        const std::string& arg = reader.Next();
        if (!optionsEnded && !arg.empty() && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                options.help = true;
            } else if (arg == "--points") {
                const auto v = reader.Values(arg, 8, "8 values: X1 Y1 X2 Y2 X3 Y3 X4 Y4");
                FieldTexts& f = options.fields;
                f.x1 = v[0], f.y1 = v[1], f.x2 = v[2], f.y2 = v[3];
                f.x3 = v[4], f.y3 = v[5], f.x4 = v[6], f.y4 = v[7];
            } else if (arg == "--counts") {
                const auto v = reader.Values(arg, 2, "2 values: XCOUNT YCOUNT");
                options.fields.XCount = v[0];
                options.fields.YCount = v[1];
            } else if (arg == "--threads") {
                options.threads = ParseThreads(reader.Values(arg, 1, "a value"));
            } else {
                throw UsageError("unknown option '" + arg +
                                 "' (a FORMULA that starts with '-' goes after '--')");
            }
            continue;
        }
        if (options.formula) throw UsageError("only one FORMULA may be given");
        options.formula = arg;
    }
    return options;
}

const char* const kHelpText =
    R"(Usage: quadint-cli [OPTION]... [--] [FORMULA]
Prints the double integral of FORMULA f(x, y) over the quadrilateral with the
corners P1, P2, P3, P4 (composite trapezoidal rule on an XCOUNT x YCOUNT grid over
the bilinearly mapped square, 80-bit extended precision).

Without FORMULA, prints the prompt "f(x,y) = " on standard output and reads one line
(at most 254 characters) from standard input. When standard input is not a terminal,
a newline follows the prompt, so the result always stands on a line of its own.

  --points X1 Y1 X2 Y2 X3 Y3 X4 Y4
                  the corners, in order around the region
                  (default: 1 1  1 -1  -1 -1  -1 1, the square [-1, 1] x [-1, 1])
  --counts XCOUNT YCOUNT
                  grid intervals along each direction, at least 1 (default: 10 10)
  --threads N     integrate with N threads, 1 to 256 (default: every core)
  -h, --help      print this help and exit
  --              end of the options: a FORMULA that starts with "-" must follow
                  it, as in: quadint-cli -- '-x*y'

Coordinates and the result use the decimal separator of the locale (LC_ALL,
LC_NUMERIC, LANG); counts are whole numbers, also hexadecimal ($1F, 0x1F).

The formula language: X and Y, the constant PI, numbers such as 2 or 3.25 (always
with ".", no exponent), the operators + - * /, a leading "-" at the start of the
formula or right after "(", and the functions LN ABS COS SIN EXP SQRT ARCTG with
their argument in parentheses. Names may be in any case. * and / bind tighter than
the leading minus, which binds tighter than + and -.

Exit status: 0 the result was printed; 1 the calculation failed (the reason is on
standard error); 2 the command line is wrong; 130 interrupted by Ctrl-C.
A grid of more than 10000 cells shows a progress bar when standard error is a
terminal.
)";

}  // namespace quadint::cli
