// The estimate in words: one notation for every estimate, and a line that says what two
// levels cannot tell and how to get more.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "integration/Estimate.h"
#include "integration/EstimateText.h"

namespace {

struct FormatCase {
    long double error;
    char separator;
    const char* text;
};

// The expected texts are worked out by hand: two significant digits, the second one
// rounded up whenever digits are cut off.
const FormatCase kFormatCases[] = {
    {0.00045L, '.', "4.5E-4"},
    {0.000066L, '.', "6.6E-5"},
    {0.027L, '.', "2.7E-2"},
    {0.0027L, ',', "2,7E-3"},
    {5e-7L, '.', "5.0E-7"},
    {1.5L, '.', "1.5E0"},
    {1234.0L, '.', "1.3E3"},
    {0.000454L, '.', "4.6E-4"},  // rounded up, not to the nearest
    {0.00996L, '.', "1.0E-2"},   // 9.96 rounds up past 9.9
    {1.2000001e-17L, '.', "1.3E-17"},
    {std::numeric_limits<long double>::denorm_min(), '.', "3.7E-4951"},
    {std::numeric_limits<long double>::max(), '.', "1.2E4932"},
    {0.0L, '.', "0"},
    {std::numeric_limits<long double>::quiet_NaN(), '.', "NAN"},
    {std::numeric_limits<long double>::infinity(), '.', "INF"},
};

TEST(EstimateText, EveryEstimateInOneNotation) {
    for (const FormatCase& c : kFormatCases)
        EXPECT_EQ(quadint::FormatEstimate(c.error, c.separator), c.text)
            << static_cast<double>(c.error);
}

quadint::Levels LevelsOf(std::initializer_list<long double> values) {
    quadint::Levels levels;
    std::size_t k = 0;
    for (long double v : values) levels.value[k++] = v;
    levels.count = static_cast<int>(k);
    return levels;
}

// Two levels show no order, so they say nothing of smoothness: the line says so and how
// to get more levels, and calls nothing "not smooth".
TEST(EstimateText, TwoLevelsSayHowToGetMore) {
    const quadint::ErrorEstimate e = quadint::EstimateError(LevelsOf({1.36L, 1.44L}), {25});
    const std::string line = quadint::EstimateLine(e, '.');
    EXPECT_TRUE(line.starts_with("1.36 \u00b1 ")) << line;
    EXPECT_TRUE(
        line.ends_with(" (two levels only, too few to see the order of convergence: "
                       "counts divisible by 4, e.g. 16 x 16, give more levels)"))
        << line;
    EXPECT_EQ(line.find("smooth"), std::string::npos) << line;

    // Three levels that do not fall as h^2 are judged, and the line names the regime.
    const quadint::ErrorEstimate three =
        quadint::EstimateError(LevelsOf({1.36L, 1.44L, 1.2L}), {25});
    EXPECT_NE(quadint::EstimateLine(three, '.').find("(not smooth or not resolved: "),
              std::string::npos);
}

}  // namespace
