/*
 * Prints a finished Report as the plain value, the estimate line or one JSON object. PrintJson
 * draws on small helpers that each return a complete JSON value, quotes included or a bare null,
 * so it can join them without further checks. The JSON texts are made with '.' whatever the
 * console's separator, while the other two forms take the separator from the caller.
 */
#include "cli/Report.h"

#include <charconv>
#include <cmath>

#include "integration/EstimateText.h"
#include "platform/Conversions.h"

namespace quadint::cli {

// JSON has no infinity or NaN, hence null for them. The general format drops trailing zeros, so
// 0.5 prints as 0.5, and 64 characters hold a sign, 21 digits, the point and the exponent.
std::string JsonNumber(std::optional<long double> v) {
    if (!v || !std::isfinite(*v)) return "null";
    char text[64];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, *v, std::chars_format::general, 21);
    return ec == std::errc() ? std::string(text, end) : "null";
}

namespace {

// The adaptive rule has no levels, hence no regime.
std::string Regime(const Report& r) {
    if (r.rule == Rule::Adaptive) return "null";
    return std::string("\"") + RegimeName(r.estimate.regime) + "\"";
}

}  // namespace

void PrintPlain(std::ostream& out, const Report& r, char decimalSeparator) {
    out << platform::FloatToStr(r.value, decimalSeparator) << '\n';
}

void PrintEstimateLine(std::ostream& out, const Report& r, char decimalSeparator) {
    // A line prepared by the run wins; the fallback knows only the estimate, not the rule or the
    // stop reason.
    out << (r.estimateLine.empty() ? EstimateLine(r.estimate, decimalSeparator) : r.estimateLine)
        << '\n';
}

namespace {

// A JSON string of our own texts (ASCII, no control characters; quotes and backslashes
// escaped all the same).
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// What the cells said of the grid: null without a cell analysis.
std::string JsonResolution(const CellVerdict& cells) {
    if (!cells.checked) return "null";
    // An unresolved verdict may come without a place. `where` is then empty and the object reads
    // "across B", as in {"resolved": false, "levels": 2, "where": "across B"}.
    const std::string where = cells.resolved || !cells.unresolvedWhere
                                  ? std::string()
                                  : PlaceText(*cells.unresolvedWhere, '.');
    return std::string("{\"resolved\": ") + (cells.resolved ? "true" : "false") +
           ", \"levels\": " + std::to_string(cells.levelsBacked) + ", \"where\": " +
           (cells.resolved ? "null" : JsonString(where.empty() ? "across B" : where)) + "}";
}

std::string JsonWarning(const CellVerdict& cells) {
    const std::string text = WarningText(cells, '.');
    return text.empty() ? "null" : JsonString(text);
}

}  // namespace

void PrintJson(std::ostream& out, const Report& r) {
    const ErrorEstimate& e = r.estimate;
    // The estimate's value is a trapezoid sum only under that rule; for the others the key stays,
    // with null.
    const std::optional<long double> trapezoid =
        r.rule == Rule::Trapezoid ? std::optional<long double>(e.value) : std::nullopt;
    // Keys keep their place with null when a value is absent, except "cells", which is left out
    // altogether when the report has no count. "converged" has three states: true, false, and null
    // for a run without a tolerance.
    out << "{\"value\": " << JsonNumber(r.value)                               //
        << ", \"trapezoid\": " << JsonNumber(trapezoid)                        //
        << ", \"estimate\": " << JsonNumber(e.error)                           //
        << ", \"extrapolated\": " << JsonNumber(e.extrapolated)                //
        << ", \"extrapolated_estimate\": " << JsonNumber(e.extrapolatedError)  //
        << ", \"regime\": " << Regime(r)                                       //
        << ", \"region\": \"" << RegionName(r.region) << "\""                  //
        << ", \"rule\": \"" << RuleName(r.rule) << "\""                        //
        << ", \"counts\": [" << r.XCount << ", " << r.YCount << "]"            //
        << ", \"nodes\": " << r.nodes                                          //
        << (r.cells ? ", \"cells\": " + std::to_string(*r.cells) : std::string())
        << ", \"resolution\": " << JsonResolution(e.cells)  //
        << ", \"warning\": " << JsonWarning(e.cells)        //
        << ", \"converged\": " << (r.converged ? (*r.converged ? "true" : "false") : "null")
        << "}\n";
}

}  // namespace quadint::cli
