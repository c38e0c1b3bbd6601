// What the trapezoid value is worth: an estimate of its error from the values of the
// nested grids (Levels), and, where the levels show the trapezoid rule's smooth
// behaviour (error falling as h^2), the Richardson-Romberg extrapolated value with its
// own estimate. Absent values are empty, never invented.
#pragma once

#include <optional>
#include <string>

#include "window/core/Integration.h"

namespace quadint {

enum class Regime {
    None,       // too few levels for any estimate (an odd count)
    Smooth,     // order 2 observed: the extrapolated value is worth more
    NotSmooth,  // the levels do not (yet) converge as h^2: a cautious estimate only
};

struct ErrorEstimate {
    Regime regime = Regime::None;
    long double trapezoid = 0;                     // the finest level's value
    std::optional<long double> error;              // bound on |trapezoid - integral|
    std::optional<long double> extrapolated;       // Smooth only
    std::optional<long double> extrapolatedError;  // bound on |extrapolated - integral|
    int levels = 0;                                // levels the estimate used
    std::optional<double> observedOrder;           // with three or more levels
    std::string reason;  // why there is no estimate, or why the regime is not smooth
};

ErrorEstimate EstimateError(const Levels& levels);

// "smooth", "not smooth or not resolved", "none".
const char* RegimeName(Regime regime);

}  // namespace quadint
