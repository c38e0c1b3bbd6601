// What an integration found, as Python sees it: the fields of quadint-cli's --json
// (value, trapezoid, estimate, extrapolated, extrapolated_estimate, regime, region, rule,
// counts, nodes, converged), plus the estimate that goes with the value and why a
// tolerance run stopped.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>

#include "integration/Estimate.h"
#include "integration/Region.h"
#include "integration/Rule.h"
#include "integration/refine/Refine.h"

namespace quadint::python {

struct Result {
    long double value = 0;             // the best value, what quadint-cli prints
    std::optional<long double> error;  // the estimate of |value - integral|
    ErrorEstimate estimate;            // of the last grid
    Rule rule = Rule::Trapezoid;       // trapezoid or cc
    RegionKind region = RegionKind::Convex;
    std::uint64_t XCount = 0, YCount = 0;  // the last grid
    std::uint64_t nodes = 0;               // evaluations made
    std::optional<RefineStop> stop;        // tolerance runs only
};

// quadint.Result: read-only attributes, a readable repr.
void BindResult(pybind11::module_& m);

}  // namespace quadint::python
