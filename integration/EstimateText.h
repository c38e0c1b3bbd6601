// The error estimate in words, as the window's estimate line and the console's
// --estimate line show it, with the locale's decimal separator.
#pragma once

#include <string>

#include "integration/Estimate.h"
#include "integration/Region.h"

namespace quadint {

// An error estimate to two significant digits in scientific notation, rounded up:
// "2.7E-3", "1.3E-15", "4.0E0". NaN and infinities, which no estimate should be, read
// "NAN", "INF".
std::string FormatEstimate(long double error, char decimalSeparator);

// One line: the trapezoid value with its estimate and the regime, and the extrapolated
// value with its estimate where there is one, e.g.
//   "1.3359375 ± 3.5E-3 (smooth, order 2.00 over 5 levels); extrapolated 1.33333333333333
//   ± 1.3E-15", "1.36 ± 1.6E-1 (two levels only, too few to see the order ...)",
//   "1.36, no estimate: the counts 15 x 15 ..."
// With a cell analysis behind the estimate, what it found: "2 ± 1.6E0 (not resolved: f
// changes faster than the grid follows across B, 1 node per period)", "(not smooth: a
// kink near x = 0.74; ...)", and at the end "; f is unbounded near x = 0.3: the
// integral may not exist".
std::string EstimateLine(const ErrorEstimate& e, char decimalSeparator);

// The coordinates a place pins down, with the digits its extent allows: "x = 0.3, y =
// 0.5", "x = 0.3"; empty for a place that pins nothing.
std::string PlaceText(const Place& place, char decimalSeparator);

// "near x = 0.3" or, for a place that pins nothing, "across B".
std::string NearText(const std::optional<Place>& place, char decimalSeparator);

// Why the grid does not resolve f, e.g. "f changes faster than the grid follows near x =
// 0.5, y = 0.5, 1.2 nodes per period"; empty when it does.
std::string ResolutionText(const CellVerdict& cells, char decimalSeparator);

// The regime of an estimate that is not smooth, with why: "not resolved: f changes
// faster than ...", "not smooth: a kink near x = 0.3; the levels do not converge as
// h^2", "not smooth or not resolved: two levels only: ...".
std::string RoughText(const ErrorEstimate& e, char decimalSeparator);

// Where the integral may not exist, e.g. "f is unbounded near x = 0.3: the integral may
// not exist"; empty when the cells found no such place.
std::string WarningText(const CellVerdict& cells, char decimalSeparator);

// The detail for a tooltip: the levels and their values, the observed order, the region.
std::string EstimateDetail(const ErrorEstimate& e, const Levels& levels, RegionKind region,
                           char decimalSeparator);

}  // namespace quadint
