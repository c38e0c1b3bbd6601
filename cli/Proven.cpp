/*
 * Runs a proof and prints what it found. RunProven checks and draws the picture first if one is
 * asked for, hands the tolerances, time limit and threads to RunProof, then prints the result
 * through ProvenLine or ProvenJson and maps its status to the exit code. The bounds arrive as
 * decimal text with '.', which ProvenLine localises and ProvenJson keeps.
 */
#include "cli/Proven.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>

#include "cli/Plot.h"
#include "cli/ProgressBar.h"
#include "cli/Proving.h"
#include "cli/Report.h"
#include "formula/OwnedTree.h"
#include "platform/ErrorText.h"

namespace quadint::cli {
namespace {

// Replaces every '.', so it takes one number at a time: with ',' the text "1.2E-17" becomes
// "1,2E-17".
std::string Localised(std::string text, char separator) {
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

std::string JsonString(const std::string& text, bool present) {
    if (!present) return "null";
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

const char* StatusName(proof::ProofStatus s) {
    return s == proof::ProofStatus::Proven ? "true" : "false";
}

}  // namespace

std::string ProvenLine(const proof::ProofResult& r, char separator) {
    return Localised(r.midpoint, separator) + " \xC2\xB1 " + Localised(r.radius, separator) + " [" +
           Localised(r.lower, separator) + (separator == ',' ? "; " : ", ") +
           Localised(r.upper, separator) + "]";
}

std::string ProvenJson(const proof::ProofResult& r) {
    char seconds[32];
    // to_chars ignores the locale and writes no terminating null, so `end` must bound the string
    // built below. With four significant digits 12.3456 gives 12.35.
    const auto end =
        std::to_chars(seconds, seconds + sizeof seconds, r.seconds, std::chars_format::general, 4)
            .ptr;
    return std::string("{\"lower\": ") + JsonString(r.lower, r.finite) +
           ", \"upper\": " + JsonString(r.upper, r.finite) +
           ", \"midpoint\": " + JsonString(r.midpoint, r.finite) +
           ", \"radius\": " + JsonString(r.radius, r.finite) +
           ", \"proven\": " + StatusName(r.status) + ", \"region\": \"" + RegionName(r.region) +
           "\", \"cells\": " + std::to_string(r.cells) +
           ", \"evaluated\": " + std::to_string(r.evaluated) +
           ", \"precision\": " + std::to_string(r.precision) +
           ", \"seconds\": " + std::string(seconds, end) +
           ", \"tolerance\": " + JsonNumber(static_cast<long double>(r.goalWidth)) +
           ", \"reason\": " + JsonString(r.reason, !r.reason.empty()) + "}";
}

int RunProven(const Options& options, const std::string& formula, const FieldTexts& fields,
              const Console& console) {
    // The tree is not used afterwards: building it first lets an error in the formula come before
    // one in the fields.
    if (options.plotFile) {
        // The window's order: the formula, the fields, then the picture.
        const Valfxy::OwnedTree tree(formula);
        WriteRegionPlot(*options.plotFile, ConvertFields(fields, console.decimalSeparator),
                        console.decimalSeparator);
    }
    // The gauge holds `bar` by reference, so `bar` must outlive the proof; without a terminal it
    // stays empty and the gauge does nothing.
    std::optional<ProgressBar> bar;
    if (console.stderrIsTerminal) bar.emplace(console.err);
    const SetGaugeFn gauge = [&bar](std::uint64_t position) {
        if (bar) bar->Set(position);
    };

    proof::ProofOptions po;
    if (options.tolerance) po.relativeTolerance = static_cast<double>(*options.tolerance);
    po.absoluteTolerance = static_cast<double>(options.absoluteTolerance);
    if (options.maxSeconds) po.maxSeconds = *options.maxSeconds;
    po.threads = options.threads;
    const proof::ProofResult r = RunProof(formula, fields, console.decimalSeparator, po, gauge);
    // Destroying the bar wipes its line, which has to happen before any result or message is
    // printed.
    bar.reset();

    // This comes before the JSON branch, so even with --json standard output stays empty here.
    if (r.status == proof::ProofStatus::NoIntegral) {
        console.err << platform::ErrorDisplayText(r.reason) << '\n' << std::flush;
        return kCalculationFailed;
    }
    if (options.json) {
        console.out << ProvenJson(r) << '\n';
    } else if (r.finite) {
        console.out << ProvenLine(r, console.decimalSeparator) << '\n' << std::flush;
    }
    // An enclosure that is finite but misses the goal has been printed by now; only the exit
    // status and the reason tell it apart. JSON already carries the reason.
    if (r.status == proof::ProofStatus::Proven) return kSuccess;
    if (!options.json) console.err << "quadint-cli: " << r.reason << '\n' << std::flush;
    return kToleranceNotReached;
}

}  // namespace quadint::cli
