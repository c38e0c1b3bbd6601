// One integration as Python asks for it, run on the engine the way quadint-cli runs it:
// a fixed trapezoid grid by the fast integration on every core (the window's value,
// to the bit), a tolerance run or the Clenshaw-Curtis rule by the refinement, the
// adaptive rule by its cells, a proof by the proof library.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "formula/Valfxy.h"
#include "integration/Calculation.h"
#include "integration/Integration.h"
#include "integration/refine/Refine.h"
#include "python/Result.h"
#include "python/Rules.h"

namespace quadint::python {

// The counts when none are given: the window's 10 x 10, and 16 x 16 as the start of a
// tolerance run (as quadint-cli without --counts).
inline constexpr std::array<std::uint64_t, 2> kDefaultCounts{10, 10};
inline constexpr std::array<std::uint64_t, 2> kDefaultToleranceStart{kToleranceStartCount,
                                                                     kToleranceStartCount};

struct Request {
    Corners corners{};
    std::optional<std::array<std::uint64_t, 2>> counts;  // none: the defaults above
    unsigned threads = 0;                                // 0: every core
    std::optional<Rule> rule;                            // none: ChooseRule's
    std::optional<long double> tolerance;                // relative; none: one grid
    long double absoluteTolerance = 0;
    std::uint64_t maxNodes = kDefaultMaxNodes;
    Precision precision = Precision::Extended;  // how a tolerance run evaluates f
    // A proof: the corners as exact decimal texts ('.'), and its budget.
    bool prove = false;
    FieldTexts cornerTexts;
    std::optional<double> maxSeconds;
};

// Without the GIL. Raises what the engine raises; the two operations may throw to stop
// the run.
Result Run(Valfxy::ElemDrzewa* tree, const Request& request, const SetGaugeFn& setGauge,
           const ProcessMessagesFn& processMessages);

}  // namespace quadint::python
