// The form in which the fast kernels read their constants (exact pairs of doubles, or
// extended values), chosen once per process by timing both on the processor at hand:
// which is faster depends on the processor (how an extended load compares with a
// subtraction on the port that adds), never the bits.
#pragma once

#include <cstdint>
#include <optional>

#include "formula/program/RunProgram.h"

namespace quadint {

using Valfxy::ConstantForm;

struct ConstantFormChoice {
    ConstantForm form;
    double pairsNs, extendedNs;  // per node, the best of several runs of each
};

// Measured at the first call (about 1.5 ms, most of it the first run of the kernels), then
// kept.
const ConstantFormChoice& MeasuredConstantForm();

// The form an integration of `nodes` grid nodes uses: the one a test forced, else the
// measured one; a grid too small to repay the measurement takes exact pairs unless the
// measurement was already made.
ConstantForm CurrentConstantForm(std::uint64_t nodes);

// For tests and benchmarks: every later integration uses `form`; nothing returns to the
// measured one.
void ForceConstantForm(std::optional<ConstantForm> form);

const char* Describe(ConstantForm form);

}  // namespace quadint
