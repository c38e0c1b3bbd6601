// What a calculation of quadint-cli found, and the three ways of printing it: the plain
// line (the window's result), the --estimate line, and the --json object.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "integration/Estimate.h"
#include "integration/Region.h"
#include "integration/Rule.h"

namespace quadint::cli {

struct Report {
    long double value = 0;  // what the plain line prints
    ErrorEstimate estimate;
    RegionKind region = RegionKind::Convex;
    std::uint64_t XCount = 0, YCount = 0;  // the last grid's counts
    std::uint64_t nodes = 0;               // evaluations made
    std::optional<bool> converged;         // tolerance runs only
    Rule rule = Rule::Trapezoid;
    std::optional<std::uint64_t> cells;  // the adaptive rule's last partition
    // The human-readable line; empty: made from the estimate (EstimateLine).
    std::string estimateLine;
};

void PrintPlain(std::ostream& out, const Report& r, char decimalSeparator);
void PrintEstimateLine(std::ostream& out, const Report& r, char decimalSeparator);
// One line of JSON; numbers with 21 significant digits (enough to read the extended
// value back), '.' as the decimal point, null for what is absent. "resolution" is what
// the cell analysis said of the grid, {"resolved": true, "levels": 5, "where": null}
// (levels: those it backs; where, when not resolved: "x = 0.5, y = 0.5" or "across
// B"), and "warning" the place where the integral may not exist, as a sentence, or null.
void PrintJson(std::ostream& out, const Report& r);

// A JSON number for v: 21 significant digits, or null when v is not finite.
std::string JsonNumber(std::optional<long double> v);

}  // namespace quadint::cli
