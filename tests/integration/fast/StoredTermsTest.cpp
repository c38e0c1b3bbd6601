// Adding stored terms: the plain sum, the message processing at j = 0, 100, ..., and a
// sum that overflows or meets opposite infinities raising the plain algorithm's error
// after exactly the message processings that came before it.
#include <limits>

#include <gtest/gtest.h>

#include "formula/program/ExactPair.h"
#include "integration/fast/StoredTerms.h"
#include "platform/Exceptions.h"

namespace {

using quadint::StoredTerms;
using quadint::Terms;

TEST(AddStoredTerms, AddsInOrderAndProcessesMessagesAtTheHundreds) {
    StoredTerms terms;
    terms.form = Terms::Pairs;
    // Row 4 lies on levels 1 and 2 of three: its even nodes on level 1, every fourth on 2.
    const quadint::Stretch s{4, 95, 401};
    long double expected = 0.5L, level1 = 0.25L, level2 = 0.125L;
    for (std::uint64_t j = s.first; j <= s.last; ++j) {
        const long double term = 1.0L / static_cast<long double>(j);
        Valfxy::ExactPair pair;
        ASSERT_TRUE(Valfxy::SplitExactly(term, pair));
        terms.hi[j - s.first] = pair.hi;
        terms.lo[j - s.first] = pair.lo;
        expected = term + expected;
        if (j % 2 == 0) level1 = term + level1;
        if (j % 4 == 0) level2 = term + level2;
    }
    quadint::LevelSums levels{3};
    levels.sum[1] = 0.25L;
    levels.sum[2] = 0.125L;
    int pumps = 0;
    const long double sum = quadint::AddStoredTerms(terms, s, 0.5L, levels, [&pumps] { ++pumps; });
    EXPECT_TRUE(Valfxy::SameBits(sum, expected));
    EXPECT_TRUE(Valfxy::SameBits(levels.sum[1], level1));
    EXPECT_TRUE(Valfxy::SameBits(levels.sum[2], level2));
    EXPECT_EQ(pumps, 4);  // after 100, 200, 300 and 400
}

struct SumFault {
    long double first, rest;  // the term at j = 110, and those after it
    const char* message;
};

void PrintTo(const SumFault& f, std::ostream* os) {
    *os << f.message;
}

class AddStoredTermsFaults : public testing::TestWithParam<SumFault> {};

TEST_P(AddStoredTermsFaults, RaiseAtTheirNode) {
    StoredTerms terms;
    terms.form = Terms::Extended;
    const quadint::Stretch s{0, 95, 401};
    for (std::uint64_t j = s.first; j <= s.last; ++j)
        terms.extended[j - s.first] = j < 110 ? 1 : j == 110 ? GetParam().first : GetParam().rest;
    int pumps = 0;
    try {
        quadint::LevelSums levels{1};
        quadint::AddStoredTerms(terms, s, 0, levels, [&pumps] { ++pumps; });
        FAIL() << "no error";
    } catch (const platform::EMathError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    EXPECT_EQ(pumps, 1);  // the one after j = 100; the fault comes before j = 200
}

constexpr long double kInf = std::numeric_limits<long double>::infinity();

INSTANTIATE_TEST_SUITE_P(Sums, AddStoredTermsFaults,
                         testing::Values(SumFault{1e4931L, 1e4931L, "Floating point overflow"},
                                         SumFault{kInf, -kInf,
                                                  "Invalid floating point operation"}));

}  // namespace
