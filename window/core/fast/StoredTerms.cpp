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
        for (std::uint64_t k = from; k <= to; ++k) sum = t.wide[k] + sum;
    }
    return sum;
}

long double AddChecked(const StoredTerms& t, std::uint64_t from, std::uint64_t to,
                       long double sum) {
    for (std::uint64_t k = from; k <= to; ++k) {
        const long double term =
            t.form == Terms::Pairs ? static_cast<long double>(t.hi[k]) - t.lo[k] : t.wide[k];
        sum = Valfxy::arith::Add(term, sum);
    }
    return sum;
}

}  // namespace

long double AddStoredTerms(const StoredTerms& terms, const Stretch& s, long double sum,
                           const ProcessMessagesFn& processMessages) {
    for (std::uint64_t j = s.first;;) {
        const std::uint64_t pumpAt = j % 100 == 0 ? j : j + (100 - j % 100);
        const std::uint64_t end = std::min(pumpAt, s.last);
        const long double before = sum;
        sum = AddFast(terms, j - s.first, end - s.first, sum);
        if (!std::isfinite(sum)) sum = AddChecked(terms, j - s.first, end - s.first, before);
        if (end == pumpAt) processMessages();
        if (end == s.last) return sum;
        j = end + 1;
    }
}

}  // namespace quadint
