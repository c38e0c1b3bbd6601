// The terms (v * J) * w of one stretch, computed ahead by another thread, and their
// addition to the running sum in the plain algorithm's order.
#pragma once

#include <cstddef>
#include <memory>

#include "integration/Integration.h"
#include "integration/LevelSums.h"
#include "integration/fast/FastGrid.h"

namespace quadint {

struct StoredTerms {
    // Room for `nodes` terms in either form, not cleared: a stretch writes every term
    // before it is read, and an integration of a small grid should not pay for clearing
    // (and faulting in) the room of its longest possible stretches.
    explicit StoredTerms(std::size_t nodes = FastGrid::kMaxStretchNodes)
        : hi(new double[nodes]), lo(new double[nodes]), extended(new long double[nodes]) {}

    Terms form = Terms::Unverified;
    // Pairs: term = hi - lo.
    std::unique_ptr<double[]> hi, lo;
    std::unique_ptr<long double[]> extended;
};

// sum = term + sum for the stretch's nodes in order (terms of Pairs or Extended form), and
// each term also to the levels its node lies on, processing messages after the nodes
// with j = 0, 100, 200, ... The sum is checked before each message processing and at
// the end: a sum that is no longer finite went through a fault or an infinity, and that
// part is added again with the checked addition, which raises the error at its node.
long double AddStoredTerms(const StoredTerms& terms, const Stretch& s, long double sum,
                           LevelSums& levels, const ProcessMessagesFn& processMessages);

}  // namespace quadint
