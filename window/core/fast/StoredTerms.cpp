/*
 * Adds a stretch's precomputed terms to the running sum in node order, since another order could
 * round differently. The stretch is cut where messages are due; each part is summed unchecked and,
 * if the sum is no longer finite, summed again with checks. The level sums get their terms only
 * after the last part.
 */
#include "window/core/fast/StoredTerms.h"

#include <algorithm>
#include <cmath>

#include "formula/Arithmetic.h"

namespace quadint {
namespace {

// Terms from..to of the stretch (inclusive offsets), plainly.
[[gnu::noinline]] long double AddFast(const StoredTerms& t, std::uint64_t from, std::uint64_t to,
                                      long double sum) {
    if (t.form == Terms::Pairs) {
        const double* hi = t.hi.data();
        const double* lo = t.lo.data();
        for (std::uint64_t k = from; k <= to; ++k)
            sum = (static_cast<long double>(hi[k]) - lo[k]) + sum;
    } else {
        for (std::uint64_t k = from; k <= to; ++k) sum = t.extended[k] + sum;
    }
    return sum;
}

// The cast comes first so that the subtraction is done in long double, not rounded to double.
long double Term(const StoredTerms& t, std::uint64_t k) {
    return t.form == Terms::Pairs ? static_cast<long double>(t.hi[k]) - t.lo[k] : t.extended[k];
}

long double AddTermsChecked(const StoredTerms& t, std::uint64_t from, std::uint64_t to,
                            long double sum) {
    for (std::uint64_t k = from; k <= to; ++k) sum = Valfxy::arith::Add(Term(t, k), sum);
    return sum;
}

// The stretch's terms to the levels of the nested grids, each level in node order (the
// levels do not depend on the running sum, so they are added after it).
[[gnu::noinline]] void AddLevels(const StoredTerms& t, const Stretch& s, LevelSums& levels) {
    const int rowLevel = levels.RowLevel(s.i);
    if (rowLevel == 0) return;
    long double level1 = levels.sum[1];
    // Only even nodes count here, so an odd start moves up one: first = 5 begins at j = 6.
    for (std::uint64_t j = s.first + (s.first & 1); j <= s.last; j += 2) {
        const long double term = Term(t, j - s.first);
        level1 = term + level1;
        if ((j & 3) == 0 && rowLevel >= 2) levels.AddFromLevel2(term, rowLevel, j);
    }
    levels.sum[1] = level1;
}

}  // namespace

long double AddStoredTerms(const StoredTerms& terms, const Stretch& s, long double sum,
                           LevelSums& levels, const ProcessMessagesFn& processMessages) {
    for (std::uint64_t j = s.first;;) {
        // With an interval of 100, nodes 0 to 250 split into 0, 1 to 100, 101 to 200 and 201 to
        // 250, the last without message processing.
        const std::uint64_t pumpAt =
            j % kPumpInterval == 0 ? j : j + (kPumpInterval - j % kPumpInterval);
        const std::uint64_t end = std::min(pumpAt, s.last);
        const long double before = sum;
        sum = AddFast(terms, j - s.first, end - s.first, sum);
        // Restarts from the sum before this part, since the spoilt one cannot tell which node
        // failed.
        if (!std::isfinite(sum)) sum = AddTermsChecked(terms, j - s.first, end - s.first, before);
        if (end == pumpAt) processMessages();
        if (end == s.last) break;
        j = end + 1;
    }
    AddLevels(terms, s, levels);
    return sum;
}

}  // namespace quadint
