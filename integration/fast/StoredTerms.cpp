#include "integration/fast/StoredTerms.h"

#include <algorithm>
#include <cmath>

#include "formula/Arithmetic.h"

namespace quadint {
namespace {

long double Term(const StoredTerms& t, std::uint64_t k) {
    return t.form == Terms::Pairs ? static_cast<long double>(t.hi[k]) - t.lo[k] : t.extended[k];
}

// Reads the terms of one form.
struct PairTerms {
    const double* hi;
    const double* lo;
    long double operator[](std::uint64_t k) const {
        return static_cast<long double>(hi[k]) - lo[k];
    }
};
struct ExtendedTerms {
    const long double* extended;
    long double operator[](std::uint64_t k) const { return extended[k]; }
};

// Terms from..to of the stretch (inclusive offsets) to the sum, plainly, and on a row of
// the nested grids (rowLevel >= 1) each to the levels its node lies on: in one loop, so
// that the chains of dependent additions, the sum's and level 1's, run side by side
// (after one another they would cost the adding thread half as much again).
template <class Terms, bool kLevels>
[[gnu::noinline]] long double AddFast(Terms terms, const Stretch& s, std::uint64_t from,
                                      std::uint64_t to, long double sum, LevelSums& levels,
                                      int rowLevel) {
    if constexpr (!kLevels) {
        for (std::uint64_t k = from; k <= to; ++k) sum = terms[k] + sum;
    } else {
        long double level1 = levels.sum[1];
        for (std::uint64_t k = from; k <= to; ++k) {
            const long double term = terms[k];
            sum = term + sum;
            const std::uint64_t j = s.first + k;
            if ((j & 1) == 0) {
                level1 = term + level1;
                if ((j & 3) == 0 && rowLevel >= 2) levels.AddFromLevel2(term, rowLevel, j);
            }
        }
        levels.sum[1] = level1;
    }
    return sum;
}

long double AddFast(const StoredTerms& t, const Stretch& s, std::uint64_t from, std::uint64_t to,
                    long double sum, LevelSums& levels, int rowLevel) {
    const PairTerms pairs{t.hi.get(), t.lo.get()};
    const ExtendedTerms extended{t.extended.get()};
    if (rowLevel == 0)
        return t.form == Terms::Pairs
                   ? AddFast<PairTerms, false>(pairs, s, from, to, sum, levels, rowLevel)
                   : AddFast<ExtendedTerms, false>(extended, s, from, to, sum, levels, rowLevel);
    return t.form == Terms::Pairs
               ? AddFast<PairTerms, true>(pairs, s, from, to, sum, levels, rowLevel)
               : AddFast<ExtendedTerms, true>(extended, s, from, to, sum, levels, rowLevel);
}

long double AddTermsChecked(const StoredTerms& t, std::uint64_t from, std::uint64_t to,
                            long double sum) {
    for (std::uint64_t k = from; k <= to; ++k) sum = Valfxy::arith::Add(Term(t, k), sum);
    return sum;
}

}  // namespace

long double AddStoredTerms(const StoredTerms& terms, const Stretch& s, long double sum,
                           LevelSums& levels, const ProcessMessagesFn& processMessages) {
    const int rowLevel = levels.RowLevel(s.i);
    for (std::uint64_t j = s.first;;) {
        const std::uint64_t pumpAt =
            j % kPumpInterval == 0 ? j : j + (kPumpInterval - j % kPumpInterval);
        const std::uint64_t end = std::min(pumpAt, s.last);
        const long double before = sum;
        sum = AddFast(terms, s, j - s.first, end - s.first, sum, levels, rowLevel);
        // Not finite: the sum met a fault, which the checked additions raise at its node
        // (the levels no longer matter then).
        if (!std::isfinite(sum)) sum = AddTermsChecked(terms, j - s.first, end - s.first, before);
        if (end == pumpAt) processMessages();
        if (end == s.last) break;
        j = end + 1;
    }
    return sum;
}

}  // namespace quadint
