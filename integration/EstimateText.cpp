/*
 * Turns a finished error estimate into English text: a one-line summary from EstimateLine and a
 * multi-line report from EstimateDetail. Both read the estimate record without changing it and
 * compute no new bounds. The summary is assembled from fragments about places, resolution,
 * warnings and roughness, and an empty fragment means there is nothing to say, so callers test for
 * emptiness before adding punctuation. Numbers are written with '.' first and get the caller's
 * decimal separator afterwards, while error bounds go through FormatEstimate, which rounds them
 * up.
 */
#include "integration/EstimateText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/Conversions.h"

namespace quadint {
namespace {

// Two decimals with '.', whatever the process locale.
std::string Order(double order) {
    char text[64];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, order, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(text, end) : "?";
}

// Takes its text by value and swaps every '.', so it must be given a bare number, not a finished
// sentence.
std::string WithSeparator(std::string text, char decimalSeparator) {
    for (char& c : text)
        if (c == '.') c = decimalSeparator;
    return text;
}

// A coordinate c known to within `spread`: the shortest decimal that close to it.
std::string Coordinate(long double c, long double spread, char decimalSeparator) {
    // Zero lies within the spread here, so "0" is already as close as c is known; this also covers
    // c equal to zero.
    if (std::fabs(c) <= spread) return "0";
    char text[64];
    // Tries one more significant digit each pass and reads the text back to measure what a reader
    // would see. With c = 0.333 and a spread of 0.01, "0.3" is off by 0.033 and rejected, while
    // "0.33" is off by 0.003 and returned.
    for (int digits = 1; digits <= 18; ++digits) {
        const auto [end, ec] =
            std::to_chars(text, text + sizeof text, c, std::chars_format::general, digits);
        if (ec != std::errc()) return "?";
        const std::string out(text, end);
        const long double shown = std::strtold(out.c_str(), nullptr);
        // The pass with 18 digits is accepted whatever its distance, so a spread of zero still
        // yields a number.
        if (std::fabs(shown - c) > spread && digits < 18) continue;
        // General notation switches to an exponent when the digits are fewer than the integer part
        // needs: 100 at one digit is "1e+02". The rounded number is passed on rather than c, so
        // the digits found unnecessary do not come back.
        if (out.find('e') != std::string::npos)  // the result's notation for small and large
            return platform::FloatToStr(shown, decimalSeparator);
        return WithSeparator(out, decimalSeparator);
    }
    return "?";
}

const char* NotSmoothName(CellIssue kind) {
    switch (kind) {
        case CellIssue::Kink:
            return "a kink";
        case CellIssue::Step:
            return "a step";
        case CellIssue::Steep:
            return "an unbounded slope";
        default:
            return "a rough part";
    }
}

}  // namespace

// Either coordinate may be absent, leaving just "x = ..." or "y = ..."; with neither the result is
// empty, which NearText relies on.
std::string PlaceText(const Place& place, char decimalSeparator) {
    std::string text;
    if (place.x) text = "x = " + Coordinate(*place.x, place.xSpread, decimalSeparator);
    if (place.y) {
        if (!text.empty()) text += ", ";
        text += "y = " + Coordinate(*place.y, place.ySpread, decimalSeparator);
    }
    return text;
}

// A missing place and a place without coordinates read the same, "across B", so the phrase always
// completes the caller's sentence.
std::string NearText(const std::optional<Place>& place, char decimalSeparator) {
    const std::string text = place ? PlaceText(*place, decimalSeparator) : std::string();
    return text.empty() ? "across B" : "near " + text;
}

// Empty when the cells were not checked or the grid resolves f; RoughText and EstimateLine use
// that as their test for an unresolved grid.
std::string ResolutionText(const CellVerdict& cells, char decimalSeparator) {
    if (!cells.checked || cells.resolved) return "";
    std::string text = "f changes faster than the grid follows " +
                       NearText(cells.unresolvedWhere, decimalSeparator);
    if (std::isfinite(cells.nodesPerPeriod) && cells.nodesPerPeriod > 0) {
        char digits[32];
        const auto [end, ec] =
            std::to_chars(digits, digits + sizeof digits, static_cast<double>(cells.nodesPerPeriod),
                          std::chars_format::general, 2);
        const std::string count(digits, end);
        // Singular or plural is decided on the rounded text, not on the value: 1.04 prints as "1"
        // at two digits and so takes "node".
        if (ec == std::errc())
            text += ", " + WithSeparator(count, decimalSeparator) +
                    (count == "1" ? " node per period" : " nodes per period");
    }
    return text;
}

std::string WarningText(const CellVerdict& cells, char decimalSeparator) {
    const std::string near = NearText(cells.warningWhere, decimalSeparator);
    switch (cells.warning) {
        case CellIssue::Unbounded:
            return "f is unbounded " + near + ": the integral may not exist";
        case CellIssue::Undefined:
            return "f is undefined " + near + ": the integral may not exist";
        case CellIssue::Overflow:
            return "f passes the 80-bit range " + near + ": the integral may not exist";
        default:
            return "";
    }
}

// The first finding that applies wins: an unresolved grid, then a kink, step or the like, then the
// plain regime name. The levels' reason is appended in the last two cases but dropped in the
// first.
std::string RoughText(const ErrorEstimate& e, char decimalSeparator) {
    const std::string resolution = ResolutionText(e.cells, decimalSeparator);
    if (!resolution.empty()) return "not resolved: " + resolution;
    if (e.cells.notSmooth != CellIssue::None)
        return std::string("not smooth: ") + NotSmoothName(e.cells.notSmooth) + " " +
               NearText(e.cells.notSmoothWhere, decimalSeparator) +
               (e.reason.empty() ? "" : "; " + e.reason);
    return std::string(RegimeName(e.regime)) + (e.reason.empty() ? "" : ": " + e.reason);
}

std::string FormatEstimate(long double error, char decimalSeparator) {
    if (std::isnan(error)) return "NAN";
    if (std::isinf(error)) return "INF";
    if (error == 0) return "0";
    if (error < 0) {
        // Inserted, not "-" + text: GCC 12 at -O3 takes that for an overlapping copy.
        std::string text = FormatEstimate(-error, decimalSeparator);
        return text.insert(0, 1, '-');
    }
    // Always two significant digits in scientific notation ("4.5E-4", "2.7E0"), so that
    // estimates compare at a glance; rounded up, as a bound must not shrink (past twelve
    // digits, which the estimate's own arithmetic does not reach).
    char digits[64];
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, error, std::chars_format::scientific, 11);
    if (ec != std::errc()) return "NAN";
    const std::string_view text(digits, end);  // "d.ddd...de-xx"
    const std::size_t e = text.find('e');
    // The first two digits become an integer from 10 to 99, so rounding up is a plain increment.
    int mantissa = (digits[0] - '0') * 10 + (digits[2] - '0');
    // to_chars writes no terminating NUL: read the exponent within the text only.
    int exponent = 0;
    const char* const exponentStart = digits + e + 1;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over first.
    std::from_chars(exponentStart + (*exponentStart == '+' ? 1 : 0), end, exponent);
    // The increment sits behind the && and happens just when a later digit is nonzero. 4.5123e-4
    // gives 45 with a remainder, hence "4.6E-4"; 4.5e-4 stays "4.5E-4"; 9.91e3 goes from 99 to
    // 100, which becomes 10 with the exponent raised, "1.0E4".
    if (text.substr(3, e - 3).find_first_not_of('0') != std::string_view::npos &&
        ++mantissa == 100) {
        mantissa = 10;
        ++exponent;
    }
    return std::to_string(mantissa / 10) + decimalSeparator + std::to_string(mantissa % 10) + "E" +
           std::to_string(exponent);
}

std::string EstimateLine(const ErrorEstimate& e, char decimalSeparator) {
    const std::string value = platform::FloatToStr(e.value, decimalSeparator);
    const std::string resolution = ResolutionText(e.cells, decimalSeparator);
    const std::string warning = WarningText(e.cells, decimalSeparator);
    const std::string tail = warning.empty() ? "" : "; " + warning;
    // Both tests matter, as the error is dereferenced below. The resolution is added here by hand
    // because this branch does not pass through RoughText.
    if (e.regime == Regime::None || !e.error) {
        std::string line = value + ", no estimate: " + e.reason;
        if (!resolution.empty()) line += "; not resolved: " + resolution;
        return line + tail;
    }
    std::string line = value + " \u00b1 " + FormatEstimate(*e.error, decimalSeparator) + " (";
    if (e.regime == Regime::Smooth) {
        // A smooth estimate may lack an observed order: levels that agree to rounding can have a
        // difference of exactly zero, which gives no ratio. The order then prints as 2.00.
        line += std::string(RegimeName(e.regime)) + ", order " +
                WithSeparator(Order(e.observedOrder.value_or(2)), decimalSeparator) + " over " +
                std::to_string(e.levels) + " levels)";
    } else {
        // Two levels tell nothing of smoothness: the line names no regime, only the reason,
        // unless the cells found something to say.
        const bool twoLevels = e.regime == Regime::NotSmooth && e.levels == 2 &&
                               resolution.empty() && e.cells.notSmooth == CellIssue::None;
        line += (twoLevels ? e.reason : RoughText(e, decimalSeparator)) + ")";
    }
    if (e.extrapolated && e.extrapolatedError)
        line += "; extrapolated " + platform::FloatToStr(*e.extrapolated, decimalSeparator) +
                " \u00b1 " + FormatEstimate(*e.extrapolatedError, decimalSeparator);
    return line + tail;
}

std::string EstimateDetail(const ErrorEstimate& e, const Levels& levels, RegionKind region,
                           char decimalSeparator) {
    std::string detail = std::string("Region: ") + RegionName(region) + "\n";
    detail += "Levels: " + std::to_string(levels.count) + "\n";
    // Level k is labelled with its divisor 2^k, so the finest reads "grid / 1" and the third "grid
    // / 4". The loop follows the count in levels, not e.levels, so it also lists values the
    // estimate left out.
    for (std::size_t k = 0; k < LevelIndex(levels.count); ++k)
        detail += "  grid / " + std::to_string(1u << k) + ": " +
                  platform::FloatToStr(levels.value[k], decimalSeparator) + "\n";
    if (e.observedOrder)
        detail +=
            "Observed order: " + WithSeparator(Order(*e.observedOrder), decimalSeparator) + "\n";
    detail += std::string("Regime: ") + RegimeName(e.regime);
    if (!e.reason.empty()) detail += " (" + e.reason + ")";
    const CellVerdict& c = e.cells;
    if (c.checked) {
        detail += "\nCells: " + std::string(c.resolved ? "the grid resolves f" : "not resolved");
        if (c.resolved && c.levelsBacked > 0)
            detail += " on " + std::to_string(c.levelsBacked) +
                      (c.levelsBacked == 1 ? " level" : " levels");
        // The bound can be infinite where f has no finite one, and then prints as "INF".
        detail +=
            "\nBound on the trapezoid value's error: " + FormatEstimate(c.bound, decimalSeparator);
        detail += "\nInput rounding: " + FormatEstimate(c.inputRounding, decimalSeparator);
    }
    return detail;
}

}  // namespace quadint
