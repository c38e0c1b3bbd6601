// The terms (v * J) * w of one stretch, computed ahead by another thread, and their
// addition to the running sum in the plain algorithm's order.
#pragma once

#include <vector>

#include "window/core/Integration.h"
#include "window/core/LevelSums.h"
#include "window/core/fast/FastGrid.h"

namespace quadint {

struct StoredTerms {
    Terms form = Terms::Unverified;
    // Pairs: term = hi - lo.
    std::vector<double> hi = std::vector<double>(FastGrid::kMaxStretchNodes);
    std::vector<double> lo = std::vector<double>(FastGrid::kMaxStretchNodes);
    std::vector<long double> extended = std::vector<long double>(FastGrid::kMaxStretchNodes);
};

// sum = term + sum for the stretch's nodes in order (terms of Pairs or Extended form), and
// each term also to the levels its node lies on, processing messages after the nodes
// with j = 0, 100, 200, ... The sum is checked before each message processing and at
// the end: a sum that is no longer finite went through a fault or an infinity, and that
// part is added again with the checked addition, which raises the error at its node.
long double AddStoredTerms(const StoredTerms& terms, const Stretch& s, long double sum,
                           LevelSums& levels, const ProcessMessagesFn& processMessages);

}  // namespace quadint
