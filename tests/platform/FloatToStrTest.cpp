/*
 * Checks how extended values are written as text: 15 significant digits, trailing zeros dropped,
 * plain or E notation by magnitude, and the separator passed by the caller. The parameterized
 * tests run once under the C locale and once under a comma locale, so a result that leaned on the
 * process locale would fail in one of them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/Conversions.h"
#include "tests/platform/ProcessLocale.h"

namespace {

using platform::FloatToStr;
using platform::StrToFloat;
using testing_support::SwapSeparators;

using FloatToStrTest = testing_support::UnderProcessLocale;
INSTANTIATE_UNDER_PROCESS_LOCALES(FloatToStrTest);

struct Case {
    long double value;
    const char* text;  // with "." as separator
};

// Plain notation covers 0.0001 up to 999999999999999; 0.00001 and 1e15 already switch to the E
// form. The choice follows the rounded value: 999999999999999.9 has 16 digits, rounds up to 10^15
// and so reads 1E15.
const Case kCases[] = {
    {4.0L, "4"},
    {1.0L / 3, "0.333333333333333"},
    {2.0L / 3, "0.666666666666667"},
    {-2.0L / 3, "-0.666666666666667"},
    {0.0001L, "0.0001"},
    {0.00001L, "1E-5"},
    {-0.00001L, "-1E-5"},
    {1e15L, "1E15"},
    {-1e15L, "-1E15"},
    {999999999999999.0L, "999999999999999"},
    {123456789012345.0L, "123456789012345"},
    {1234567890123456.0L, "1.23456789012346E15"},
    {1.5e15L, "1.5E15"},
    {123456789012345678.0L, "1.23456789012346E17"},
    {1e16L, "1E16"},
    {1e100L, "1E100"},
    {1.25e-10L, "1.25E-10"},
    {0.5L, "0.5"},
    {0.1L, "0.1"},
    {-2.5L, "-2.5"},
    {100.0L, "100"},
    {123.456L, "123.456"},
    {1234567.125L, "1234567.125"},
    {12345678901234.5L, "12345678901234.5"},
    {0.001234L, "0.001234"},
    {0.000123456789012345678L, "0.000123456789012346"},
    // Rounding to 15 digits carries into the next power of ten, which decides the notation.
    {9.999999999999999L, "10"},
    {-9.999999999999999L, "-10"},
    {999999999999999.9L, "1E15"},
    {0.000099999999999999999L, "0.0001"},
    {0.0000099999999999999999L, "1E-5"},
    {0.00099999999999999999L, "0.001"},
    {std::numeric_limits<long double>::max(), "1.18973149535723E4932"},
    {std::numeric_limits<long double>::lowest(), "-1.18973149535723E4932"},
    {std::numeric_limits<long double>::min(), "3.36210314311209E-4932"},
    {std::numeric_limits<long double>::denorm_min(), "3.64519953188247E-4951"},
    {-std::numeric_limits<long double>::denorm_min(), "-3.64519953188247E-4951"},
};

TEST_P(FloatToStrTest, WritesGeneralFormat) {
    for (char separator : {'.', ','}) {
        for (const Case& c : kCases) {
            const std::string expected = separator == '.' ? c.text : SwapSeparators(c.text);
            SCOPED_TRACE(expected);
            EXPECT_EQ(FloatToStr(c.value, separator), expected);
        }
    }
}

// Found by the fuzz target: a value just below the midpoint of two 15-digit decimals
// rounds down, and the text reads back to a value that formats the same.
TEST_P(FloatToStrTest, RoundTripJustBelowAHalfUnit) {
    // The text has 16 digits ending in 5, so rounding to 15 hinges on which side of the tie the
    // stored binary value falls.
    const long double v = StrToFloat(".1000000009551615", '.');
    EXPECT_EQ(FloatToStr(v, '.'), "0.100000000955161");
    EXPECT_EQ(FloatToStr(StrToFloat(FloatToStr(v, '.'), '.'), '.'), "0.100000000955161");
}

// The sign of negative zero is lost in the text, though StrToFloat keeps it when reading "-0".
TEST_P(FloatToStrTest, ZeroIsPlainZeroWhateverItsSign) {
    EXPECT_EQ(FloatToStr(0.0L, '.'), "0");
    EXPECT_EQ(FloatToStr(-0.0L, ','), "0");
}

TEST_P(FloatToStrTest, NonFiniteValuesAreNamed) {
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::quiet_NaN(), '.'), "NAN");
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::infinity(), '.'), "INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<long double>::infinity(), '.'), "-INF");
}

}  // namespace
