// What an integration found, as Python sees it: the fields of quadint-cli's --json
// (value, trapezoid, estimate, extrapolated, extrapolated_estimate, regime, region, rule,
// counts, nodes, cells, converged), plus the estimate that goes with the value and why a
// tolerance run stopped; for a proof, the fields of --prove --json (lower, upper,
// midpoint, radius, proven, region, cells, evaluated, precision, seconds, tolerance,
// reason).
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "integration/Estimate.h"
#include "integration/Region.h"
#include "integration/Rule.h"
#include "python/Rules.h"

namespace quadint::python {

// What only a proof has: its texts as quadint-cli's --prove --json gives them.
struct ProofFields {
    bool finite = false;  // the four texts hold
    std::string lower, upper, midpoint, radius;
    bool proven = false;
    std::uint64_t evaluated = 0;
    int precision = 0;
    double seconds = 0;
    double tolerance = 0;  // the width aimed at
};

struct Result {
    long double value = 0;             // the best value, what quadint-cli prints
    std::optional<long double> error;  // the estimate of |value - integral|
    ErrorEstimate estimate;            // of the last grid
    std::optional<Rule> rule;          // none: a proof
    RegionKind region = RegionKind::Convex;
    std::uint64_t XCount = 0, YCount = 0;  // the last grid, or the adaptive rule's first partition
    std::uint64_t nodes = 0;               // evaluations made
    std::optional<bool> converged;         // tolerance runs only
    std::string stop;                      // tolerance runs: why it ended
    std::optional<std::uint64_t> cells;    // the adaptive rule's last partition, a proof's
    std::string reason;                    // why a tolerance was missed, where the run says
    std::optional<ProofFields> proof;
};

// quadint.Result: read-only attributes, a readable repr.
void BindResult(pybind11::module_& m);

}  // namespace quadint::python
