/*
 * Turns the program's arguments into an Options value and builds the help and version texts.
 * ParseOptions walks the words once from left to right with an ArgumentReader, hands number and
 * keyword values to small parsers that return a checked value or throw UsageError, and tests
 * combinations of options only after the last word is read. Corner and count texts, the formula
 * and the plot file name are stored as typed; converting them is left to later steps. Nothing is
 * printed here: RunCli catches UsageError and writes its text to the error stream.
 */
#include "cli/Options.h"

#include "cli/Cli.h"
#include "integration/HelpText.h"
#include "integration/Integration.h"

#include <charconv>
#include <cmath>

namespace quadint::cli {
namespace {

// A cursor over the arguments. next_ is the index of the first unread word and stays at or below
// args_.size(); words are handed out as views of the caller's strings, not copies, so those
// strings must outlive the reader and whatever it returned.
class ArgumentReader {
  public:
    explicit ArgumentReader(std::span<const std::string> args) : args_(args) {}

    bool Done() const { return next_ == args_.size(); }
    // Makes no bounds check, so Done() must have returned false just before. The reference stays
    // valid when the cursor moves on, which lets ParseOptions go on using the option's name while
    // it reads that option's values.
    const std::string& Next() { return args_[next_++]; }

    // The n values of `option`, or a usage error when fewer remain.
    std::span<const std::string> Values(const std::string& option, std::size_t n,
                                        const char* what) {
        // The subtraction is unsigned but cannot wrap, because next_ never passes the end. With
        // "--counts 5" as the last words, one word remains, 1 < 2 holds and the error names the
        // option; the cursor has not moved by then.
        if (args_.size() - next_ < n) throw UsageError(option + " needs " + what);
        const auto values = args_.subspan(next_, n);
        // Stepping over the values keeps the main loop from seeing them as options. In "--tol
        // --json" the word "--json" is therefore consumed as the tolerance, and ParseReal refuses
        // it.
        next_ += n;
        return values;
    }

  private:
    std::span<const std::string> args_;
    std::size_t next_ = 0;
};

// Needs a span of at least one element, which Values(arg, 1, ...) guarantees. Zero is refused
// although Options uses 0 for every core: that meaning is reached only by leaving the option out.
unsigned ParseThreads(std::span<const std::string> value) {
    const std::string& text = value[0];
    unsigned n = 0;
    // from_chars ignores the locale and accepts no leading space or plus sign, and no minus sign
    // for an unsigned type. It stops at the first character that does not fit, so the whole word
    // counts only if `end` reaches its end: "8x" yields 8 but stops at 'x' and is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < 1 ||
        n > kMaxThreads) {
        throw UsageError("--threads wants a whole number from 1 to " + std::to_string(kMaxThreads) +
                         ", not '" + text + "'");
    }
    return n;
}

// A real number written the C way ("1e-10", "0.001"), whatever the locale: tolerances
// are not coordinates.
long double ParseReal(const std::string& option, const std::string& text, bool zeroAllowed) {
    // Parsed as a double and widened exactly on return, so the result has double precision even
    // though the type is long double. A decimal comma is refused: "0,001" stops after the first 0.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The finiteness test is needed because from_chars also reads "inf" and "nan" without an
    // error. A number beyond the range of double, such as 1e999, is caught earlier through
    // `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value) || value < 0 || (value == 0 && !zeroAllowed)) {
        throw UsageError(option + " wants a " + (zeroAllowed ? "non-negative" : "positive") +
                         " number such as 1e-10, not '" + text + "'");
    }
    return value;
}

// The only upper limit is the 64-bit type itself; a larger number sets `error` and is refused.
// Exponents are not read: "1e6" stops at 'e' after the 1, so a million has to be written out in
// digits.
std::uint64_t ParseNodes(const std::string& text) {
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < 1) {
        throw UsageError("--max-nodes wants a whole number of at least 1, not '" + text + "'");
    }
    return n;
}

// Matches whole words in lower case only. Both spellings of the Clenshaw-Curtis rule give the same
// value, so later code cannot tell which one was typed.
Rule ParseRule(const std::string& text) {
    if (text == "trapezoid") return Rule::Trapezoid;
    if (text == "cc" || text == "clenshaw-curtis") return Rule::ClenshawCurtis;
    if (text == "adaptive") return Rule::Adaptive;
    throw UsageError("--rule wants 'trapezoid', 'cc' (Clenshaw-Curtis) or 'adaptive', not '" +
                     text + "'");
}

Precision ParsePrecision(const std::string& text) {
    if (text == "extended") return Precision::Extended;
    if (text == "double") return Precision::Double;
    throw UsageError("--precision wants 'extended' (80 bits) or 'double', not '" + text + "'");
}

}  // namespace

// When a valued option is repeated, the last one wins, while a second formula is an error. --help
// and --version only set a flag and parsing goes on, so a bad word elsewhere on the line still
// raises UsageError.
Options ParseOptions(std::span<const std::string> args) {
    Options options;
    ArgumentReader reader(args);
    bool optionsEnded = false;
    while (!reader.Done()) {
        const std::string& arg = reader.Next();
        // An empty argument is not an option and falls through to become the formula. The optional
        // then holds an empty string, which counts as given, so standard input is not read.
        if (!optionsEnded && !arg.empty() && arg[0] == '-') {
            // Only the first "--" is a marker. After it this whole branch is skipped, so a second
            // "--" would be taken as the formula.
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                options.help = true;
            } else if (arg == "--version") {
                options.version = true;
            } else if (arg == "--estimate") {
                options.estimate = true;
            } else if (arg == "--json") {
                options.json = true;
            } else if (arg == "--tol") {
                // The last argument refuses zero for the relative tolerance; --abs-tol below
                // passes true, since 0 is its default.
                options.tolerance = ParseReal(arg, reader.Values(arg, 1, "a value")[0], false);
            } else if (arg == "--abs-tol") {
                options.absoluteTolerance =
                    ParseReal(arg, reader.Values(arg, 1, "a value")[0], true);
            } else if (arg == "--max-nodes") {
                options.maxNodes = ParseNodes(reader.Values(arg, 1, "a value")[0]);
            } else if (arg == "--rule") {
                options.rule = ParseRule(reader.Values(arg, 1, "a value")[0]);
                // Trapezoid is also the default, so the value alone cannot show that the user
                // asked for it; --prove needs to know, to refuse the option.
                options.ruleGiven = true;
            } else if (arg == "--precision") {
                options.precision = ParsePrecision(reader.Values(arg, 1, "a value")[0]);
            } else if (arg == "--prove") {
                options.prove = true;
            } else if (arg == "--max-seconds") {
                // The cast back to double loses nothing, because ParseReal read the text as a
                // double.
                options.maxSeconds =
                    static_cast<double>(ParseReal(arg, reader.Values(arg, 1, "a value")[0], false));
            } else if (arg == "--plot") {
                options.plotFile = reader.Values(arg, 1, "a FILE name")[0];
            } else if (arg == "--points") {
                // All eight words are taken unseen, so negative coordinates need no quoting or
                // "--". They go in pairs: v[0] and v[1] are the first corner, v[6] and v[7] the
                // fourth.
                const auto v = reader.Values(arg, 8, "8 values: X1 Y1 X2 Y2 X3 Y3 X4 Y4");
                FieldTexts& f = options.fields;
                f.x1 = v[0], f.y1 = v[1], f.x2 = v[2], f.y2 = v[3];
                f.x3 = v[4], f.y3 = v[5], f.x4 = v[6], f.y4 = v[7];
            } else if (arg == "--counts") {
                const auto v = reader.Values(arg, 2, "2 values: XCOUNT YCOUNT");
                options.fields.XCount = v[0];
                options.fields.YCount = v[1];
                options.countsGiven = true;
            } else if (arg == "--threads") {
                options.threads = ParseThreads(reader.Values(arg, 1, "a value"));
            } else {
                // Names are compared whole, so the form "--tol=1e-10" ends here too, as does a
                // lone "-".
                throw UsageError("unknown option '" + arg +
                                 "' (a FORMULA that starts with '-' goes after '--')");
            }
            continue;
        }
        // Catches a formula left unquoted: the words x + y arrive as three arguments, and "+" is
        // refused because "x" is already stored.
        if (options.formula) throw UsageError("only one FORMULA may be given");
        options.formula = arg;
    }
    // These checks wait until the loop is over so that the order of the options does not matter.
    // --tol and --abs-tol are accepted in both modes.
    if (options.prove) {
        // A proof chooses its own cells: the grid's options mean nothing to it.
        if (options.maxNodes != kDefaultMaxNodes)
            throw UsageError("--max-nodes goes with --tol, not with --prove (see --max-seconds)");
        if (options.countsGiven || options.ruleGiven || options.estimate ||
            options.precision != Precision::Extended)
            throw UsageError("--counts, --rule, --estimate and --precision do not go with --prove");
    } else {
        // Apart from the tolerance, this looks at values rather than at presence: "--abs-tol 0"
        // without --tol passes, as it equals the default.
        if (!options.tolerance &&
            (options.absoluteTolerance != 0 || options.maxNodes != kDefaultMaxNodes ||
             options.precision != Precision::Extended))
            throw UsageError("--abs-tol, --max-nodes and --precision double go with --tol");
        if (options.maxSeconds) throw UsageError("--max-seconds goes with --prove");
        // Clenshaw-Curtis is not held to this: without a tolerance it is accepted and works on the
        // given counts.
        if (options.rule == Rule::Adaptive && !options.tolerance)
            throw UsageError(
                "--rule adaptive chooses its own cells until a tolerance is met: it goes "
                "with --tol");
    }
    // With --prove, --estimate has already been refused above, so this can only fire for an
    // ordinary integration.
    if (options.json && options.estimate)
        throw UsageError("--json and --estimate do not go together: the JSON holds the estimate");
    return options;
}

std::string VersionLine() {
    return std::string("quadint-cli ") + QUADINT_VERSION;
}

// Limits held in constants are spliced in through n, so the help follows them when they change.
// Other defaults, such as the counts 10 10, the proof's 1e-10 and its 10 seconds, are plain text
// and must be edited by hand along with the code. Inside the raw strings each line break and space
// is printed as it stands, and a closing parenthesis directly followed by a double quote would end
// the literal.
std::string HelpText() {
    const auto n = [](auto v) { return std::to_string(v); };
    return R"(Usage: quadint-cli [OPTION]... [--] [FORMULA]
Prints the double integral of FORMULA f(x, y) over the quadrilateral with the
corners P1, P2, P3, P4 (composite trapezoidal rule on an XCOUNT x YCOUNT grid over
the bilinearly mapped square, 80-bit extended precision).

Without FORMULA, prints the prompt "f(x,y) = " on standard output and reads one line
(at most )" +
           n(Valfxy::kLineLimit) +
           R"( characters) from standard input. When standard input is not a terminal,
a newline follows the prompt, so the result always stands on a line of its own.

Coordinates and the result use the decimal separator of the locale (LC_ALL,
LC_NUMERIC, LANG); counts are whole numbers, also hexadecimal ($1F, 0x1F).

)" + FormulaLanguageHelp() +
           "\n" + RegionHelp() + R"(
A grid of more than )" +
           n(kGaugeCells) + R"( cells shows a progress bar when standard error is a
terminal.

Options:
  --points X1 Y1 X2 Y2 X3 Y3 X4 Y4
                    the corners, in order around the region (default:
                    1 1  1 -1  -1 -1  -1 1, the square [-1, 1] x [-1, 1])
  --counts XCOUNT YCOUNT
                    grid intervals along each direction, at least 1 (default: 10 10)
  --threads N     integrate with N threads, 1 to )" +
           n(kMaxThreads) + R"( (default: every core)
  --estimate      add a second line: the error estimate, the regime (smooth, or
                  not smooth or not resolved, and where) and the extrapolated value
  --json          print one JSON object instead of the result line: value,
                  trapezoid, estimate, extrapolated, extrapolated_estimate, regime,
                  region, rule, counts, nodes, cells (the adaptive rule's last partition),
                  resolution, warning, converged;
                  resolution is {"resolved": true or false, "levels": the levels the
                  cell analysis backs, "where": null or "x = 0.5, y = 0.5"}, warning
                  a sentence where the integral may not exist (f unbounded or
                  undefined between the nodes), or null
  --tol REL       refine until the estimated error is at most REL x |value|:
                  start from the --counts (default )" +
           n(kToleranceStartCount) + " " + n(kToleranceStartCount) + R"() and double both counts,
                  evaluating only the new nodes; only an estimate the cell analysis
                  backs (the grid resolves f) is taken
  --abs-tol A     with --tol: the error may be A when that is more than
                  REL x |value| (default 0)
  --max-nodes M   with --tol: at most M evaluations (default )" +
           n(kDefaultMaxNodes) + R"(); exit
                  status )" +
           n(kToleranceNotReached) + R"( when they do not reach the tolerance (the value and its
                  estimate are still printed)
  --rule RULE     trapezoid (the fixed grid's rule), cc: a Clenshaw-Curtis grid on
                  the same mapped square, nested, for smooth integrands, or adaptive
                  (with --tol only): cells of the mapped square, each with a
                  Gauss-Kronrod pair (320 nodes), the cell with the largest estimate
                  split first, each cell trusted only where bounds of f over it back
                  its estimate (a cell where f is not smooth takes two nodes, its
                  bound its error); --counts give its first partition, one cell per 20
                  intervals (default one cell), --threads the threads its cells are
                  evaluated on. --tol without --rule takes cc where the cell analysis
                  finds f smooth and resolved by a 16 x 16 Clenshaw-Curtis grid, and
                  adaptive otherwise; the --estimate line says which and why
  --precision P   with --tol: extended (default), f evaluated in 80 bits as
                  everywhere, or double: f evaluated in double precision, many
                  nodes at once, faster; the estimate then adds what double
                  precision loses on the formula, measured against 80 bits at
                  4 x 4 points of each mapped square
  --prove         print an interval proven to contain the exact integral, the
                  formula's numbers and the corners taken as the decimals written
                  and PI as pi: "MIDPOINT ± RADIUS [LOWER, UPPER]" (with a decimal
                  comma: "[LOWER; UPPER]"), LOWER and UPPER rounded outward; it
                  narrows it until its width is at most --tol REL (default 1e-10)
                  times the smallest |value| in it, or --abs-tol A; with --json:
                  lower, upper, midpoint, radius (decimal strings), proven, region,
                  cells, evaluated, precision, seconds, tolerance, reason
  --max-seconds S with --prove: stop narrowing after S seconds (default 10); what
                  is printed is still proven
  --plot FILE     also draw the region B into FILE (.svg or .png)
  -h, --help      print this help and exit
      --version   print the version and exit
  --              end of the options: a FORMULA that starts with "-" must follow
                  it, as in: quadint-cli -- '-x*y'

)" +
           ExitStatusHelp(
               "the result was printed",
               R"(  1               the calculation failed (the reason is on standard error), or
                  --prove found f undefined on part of B or maybe unbounded inside it
)",
               R"(  3               --tol was not reached (the budget of --max-nodes, the rounding
                  floor or the rule's largest grid came first, or the integral may
                  not exist), or --prove did not reach its tolerance within
                  --max-seconds or f has no finite bound at B's edge
  130             interrupted by Ctrl-C
)");
}

}  // namespace quadint::cli
