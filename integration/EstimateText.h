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
std::string EstimateLine(const ErrorEstimate& e, char decimalSeparator);

// The detail for a tooltip: the levels and their values, the observed order, the region.
std::string EstimateDetail(const ErrorEstimate& e, const Levels& levels, RegionKind region,
                           char decimalSeparator);

}  // namespace quadint
