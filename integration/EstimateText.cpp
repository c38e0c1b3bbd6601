#include "integration/EstimateText.h"

#include <charconv>
#include <cmath>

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

std::string WithSeparator(std::string text, char decimalSeparator) {
    for (char& c : text)
        if (c == '.') c = decimalSeparator;
    return text;
}

}  // namespace

std::string FormatEstimate(long double error, char decimalSeparator) {
    if (std::isnan(error)) return "NAN";
    if (std::isinf(error)) return "INF";
    if (error == 0) return "0";
    // Two significant digits, then the result's own notation.
    char digits[64];
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, error, std::chars_format::scientific, 1);
    if (ec != std::errc()) return "NAN";
    long double rounded = 0;
    std::from_chars(digits, end, rounded);
    return platform::FloatToStr(rounded, decimalSeparator);
}

std::string EstimateLine(const ErrorEstimate& e, char decimalSeparator) {
    const std::string value = platform::FloatToStr(e.trapezoid, decimalSeparator);
    if (e.regime == Regime::None || !e.error) return value + ", no estimate: " + e.reason;
    std::string line = value + " \u00b1 " + FormatEstimate(*e.error, decimalSeparator) + " (" +
                       RegimeName(e.regime);
    if (e.regime == Regime::Smooth) {
        line += ", order " + WithSeparator(Order(e.observedOrder.value_or(2)), decimalSeparator) +
                " over " + std::to_string(e.levels) + " levels)";
    } else {
        line += e.reason.empty() ? ")" : ": " + e.reason + ")";
    }
    if (e.extrapolated && e.extrapolatedError)
        line += "; extrapolated " + platform::FloatToStr(*e.extrapolated, decimalSeparator) +
                " \u00b1 " + FormatEstimate(*e.extrapolatedError, decimalSeparator);
    return line;
}

std::string EstimateDetail(const ErrorEstimate& e, const Levels& levels, RegionKind region,
                           char decimalSeparator) {
    std::string detail = std::string("Region: ") + RegionName(region) + "\n";
    detail += "Levels: " + std::to_string(levels.count) + "\n";
    for (std::size_t k = 0; k < LevelIndex(levels.count); ++k)
        detail += "  grid / " + std::to_string(1u << k) + ": " +
                  platform::FloatToStr(levels.value[k], decimalSeparator) + "\n";
    if (e.observedOrder)
        detail +=
            "Observed order: " + WithSeparator(Order(*e.observedOrder), decimalSeparator) + "\n";
    detail += std::string("Regime: ") + RegimeName(e.regime);
    if (!e.reason.empty()) detail += " (" + e.reason + ")";
    return detail;
}

}  // namespace quadint
