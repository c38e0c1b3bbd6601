/*
 * Turns a proof's result into display text: a single line with the enclosure or the refusal, and a
 * longer account with the tolerances, cells, precision and time. Both ask Refused first, so
 * neither presents an interval unless the result is finite. Numbers take the caller's decimal
 * separator on the way out.
 */
#include "window/ProofText.h"

#include <algorithm>
#include <charconv>

#include "integration/EstimateText.h"
#include "platform/ErrorText.h"

namespace quadint {
namespace {

// Swaps every dot, so it takes a bare number: a sentence would lose its full stops.
std::string Localised(std::string text, char separator) {
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

// Two significant digits: "0.0032", "1.5".
std::string Short(double value, char separator) {
    // General form with precision 2 can switch to an exponent: 12.3 gives "12", 123 gives
    // "1.2e+02".
    char text[32];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 2);
    return ec == std::errc() ? Localised(std::string(text, end), separator) : "?";
}

// "Not proven: ..." at the start of the line; "f is ..." keeps the function's name.
std::string Capitalised(std::string text) {
    // The space in the pattern leaves a reason that starts with "nothing" as it is.
    if (text.rfind("not ", 0) == 0) text[0] = 'N';
    return text;
}
// The console's --prove line.
std::string Enclosure(const proof::ProofResult& r, char separator) {
    // The bytes C2 B1 are the plus-minus sign in UTF-8.
    return Localised(r.midpoint, separator) + " \xC2\xB1 " + Localised(r.radius, separator) + " [" +
           Localised(r.lower, separator) + (separator == ',' ? "; " : ", ") +
           Localised(r.upper, separator) + "]";
}

}  // namespace

bool Refused(const proof::ProofResult& r) {
    return r.status == proof::ProofStatus::NoIntegral || !r.finite;
}

std::string ProofLine(const proof::ProofResult& r, char separator) {
    if (Refused(r)) return Capitalised(platform::ErrorDisplayText(r.reason));
    if (r.status == proof::ProofStatus::Proven) return "Proven: " + Enclosure(r, separator);
    // Finite bounds without the Proven status are still shown, with the reason left uncapitalised
    // inside the brackets.
    return Enclosure(r, separator) + " (" + r.reason + ")";
}

std::string ProofDetail(const proof::ProofResult& r, const proof::ProofOptions& options,
                        char separator) {
    std::string asked = FormatEstimate(options.relativeTolerance, separator) + " relative";
    // An absolute tolerance of zero or less goes unmentioned.
    if (options.absoluteTolerance > 0)
        asked += " or " + FormatEstimate(options.absoluteTolerance, separator) + " absolute";
    const std::string how = std::to_string(r.cells) + (r.cells == 1 ? " cell, " : " cells, ") +
                            std::to_string(r.precision) + "-bit balls, " +
                            Short(r.seconds, separator) + " s.";
    if (Refused(r))
        return "No proven enclosure: " + platform::ErrorDisplayText(r.reason) + "\n" + how;
    std::string text =
        "Proven: the integral of f over B lies in the interval, with the formula's numbers and "
        "the corners taken as the decimals typed and PI as pi (ball arithmetic with error "
        "bounds). Asked for: a width of " +
        asked + ". " + how;
    if (r.status != proof::ProofStatus::Proven)
        text += "\nThe interval is proven, but wider than asked: " + r.reason + ".";
    return text;
}

}  // namespace quadint
