// What a grid's value is worth: an estimate of its error from the values of the nested
// grids (Levels), and, where the levels show the trapezoid rule's smooth behaviour (error
// falling as h^2), the Richardson-Romberg extrapolated value with its own estimate.
// Absent values are empty, never invented. The Clenshaw-Curtis rule's estimate fills the
// same record (ClenshawCurtis.h).
//
// Every estimate includes a rounding floor: what the 80-bit sums of the terms can have
// lost, from the unit roundoff, the number of terms and their magnitude. No estimate
// claims less than that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "integration/CellEvidence.h"
#include "integration/Integration.h"

namespace quadint {

enum class Regime {
    None,       // too few levels for any estimate (an odd count)
    Smooth,     // order 2 observed: the extrapolated value is worth more
    NotSmooth,  // the levels do not (yet) converge as h^2: a cautious estimate only
};

struct ErrorEstimate {
    Regime regime = Regime::None;
    long double value = 0;                         // the finest level's value
    std::optional<long double> error;              // bound on |value - integral|
    std::optional<long double> extrapolated;       // Smooth only
    std::optional<long double> extrapolatedError;  // bound on |extrapolated - integral|
    int levels = 0;                                // levels the estimate used
    std::optional<double> observedOrder;           // with three or more levels
    std::string reason;             // why there is no estimate, or why the regime is not smooth
    int extrapolationSteps = 0;     // Romberg steps behind `extrapolated` (its order 2 + 2 x steps)
    long double roundingFloor = 0;  // the part of every estimate that rounding alone accounts for
    CellVerdict cells;              // what the cell analysis added (cells.checked: it ran)
};

// What the caller knows about the sums behind the levels, for the rounding floor.
struct SumRounding {
    // Terms added into the finest value.
    std::uint64_t terms = 0;
    // The finest grid's rule applied to |f J|, in the value's units; 0: unknown, the
    // largest |level value| stands in (too small where the terms cancel, but then the
    // differences of the levels carry the rounding noise themselves).
    long double magnitude = 0;
    // The sums were compensated: the summation adds no error that grows with the terms.
    bool compensated = false;
    // Each term's error from evaluating f in less than 80 bits, relative to the largest
    // term (NodeValues::EvaluationError, its safety factor included); 0 in 80 bits.
    long double evaluation = 0;
};

// The trapezoid levels (value[0] the finest) of a composite trapezoid rule.
ErrorEstimate EstimateError(const Levels& levels, const SumRounding& rounding);

// The same, backed by the cell analysis of the grid (CellEvidence.h). The estimate uses
// the levels down to the coarsest one whose cells that do not resolve f can add at most
// a quarter of it, and adds twice what they can add; with fewer than two such levels f
// is not resolved: no extrapolation, and the estimate is at least the cells' bound on
// the finest value's error. Where f is not smooth in a way that matters (a kink, a
// step, a steep part whose bound passes a quarter of the estimate) there is no smooth
// regime, and that bound is added. The input's rounding is added to every estimate.
// Without evidence (cells.checked false) it is EstimateError(levels, rounding).
ErrorEstimate EstimateError(const Levels& levels, const SumRounding& rounding,
                            const CellEvidence& cells);

// The estimate that goes with the best value: the extrapolated one where there is one.
std::optional<long double> BestError(const ErrorEstimate& e);
long double BestValue(const ErrorEstimate& e);

// "smooth", "not smooth or not resolved", "none".
const char* RegimeName(Regime regime);

}  // namespace quadint
