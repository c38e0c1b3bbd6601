/*
 * Checks the reading of decimal text into extended values: which texts the grammar takes, which
 * raise EConvertError, and that accepted ones round to the nearest value with ties to even. Tables
 * written with a point are also run with the separators swapped, and the suite is repeated under
 * the C and the comma locale. Very long inputs check that neither digits nor exponents are cut off
 * early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "tests/platform/ProcessLocale.h"

namespace {

using platform::StrToFloat;
using testing_support::SwapSeparators;

using StrToFloatTest = testing_support::UnderProcessLocale;
INSTANTIATE_UNDER_PROCESS_LOCALES(StrToFloatTest);

constexpr char kSeparators[] = {'.', ','};

// Texts written with "." as separator; the tests also read them with ",", swapped.
struct Accepted {
    const char* text;
    long double value;
};

// Spaces around the number are allowed, a lone separator reads as zero, and an exponent mark
// without digits counts as exponent 0. Values too small become zero instead of an error. The
// smallest denormal is about 3.6e-4951, so 2e-4951, above half of it, rounds up to it and 1e-4951
// rounds to 0.
const Accepted kAccepted[] = {
    {"0", 0.0L},
    {"1", 1.0L},
    {"+1", 1.0L},
    {"-1", -1.0L},
    {"1.5", 1.5L},
    {"   1.5   ", 1.5L},
    {"  -7", -7.0L},
    {".5", 0.5L},
    {"5.", 5.0L},
    {"-.25", -0.25L},
    {".", 0.0L},
    {"  .  ", 0.0L},
    {"+.", 0.0L},
    {".E5", 0.0L},
    {"1E", 1.0L},
    {"1e+", 1.0L},
    {"1E- ", 1.0L},
    {"1.5E3", 1500.0L},
    {"1.5e-3", 1.5e-3L},
    {"-2.5E+2", -250.0L},
    {"2.E2", 200.0L},
    {"0.1", 0.1L},
    {"0.2", 0.2L},
    {"3.14159265358979323846264338327950288", 3.14159265358979323846264338327950288L},
    {"00000123.4500000", 123.45L},
    {"123456789012345678901234567890", 123456789012345678901234567890.0L},
    {"1E0000000000000000000001", 10.0L},
    {"0E99999999999999999999999", 0.0L},
    {"1e-99999999999999999999999", 0.0L},
    {"1e-5000", 0.0L},
    {"1e4932", 1e4932L},
    {"1.18973149535723176505e4932", std::numeric_limits<long double>::max()},
    {"-1.18973149535723176505e4932", std::numeric_limits<long double>::lowest()},
    {"3.3621031431120935063e-4932", std::numeric_limits<long double>::min()},
    {"3.6451995318824746025e-4951", std::numeric_limits<long double>::denorm_min()},
    {"2e-4951", std::numeric_limits<long double>::denorm_min()},
    {"1e-4951", 0.0L},
};

// Overflow is refused, unlike underflow. The limit applies after rounding:
// 1.18973149535723176505e4932 still rounds down to the largest value, while a last digit of 6 puts
// it past the midpoint. Swapping keeps these texts invalid, since "1,5" becomes "1.5" read with a
// comma.
const char* const kRefused[] = {
    "",
    " ",
    "+",
    "-",
    "+ 1",
    "- 1",
    "+-1",
    "--1",
    "E5",
    "e",
    "-E5",
    "nan",
    "NAN",
    "inf",
    "-INF",
    "infinity",
    "0x10",
    "$10",
    "abc",
    "1a",
    "1d",
    "1-",
    "1,5",
    "1,000.5",
    "1 000",
    "\t1",
    "1\t",
    "1\n",
    "1.5.",
    "1..5",
    "..",
    "1E5.5",
    "1E+-5",
    "1EE5",
    "1E 5",
    "1e5e5",
    "1e4933",
    "-1e4933",
    "1.18973149535723176506e4932",
    "1E99999999999999999999999",
    "-1E99999999999999999999999",
};

TEST_P(StrToFloatTest, ReadsTheGrammarsTexts) {
    for (char separator : kSeparators) {
        for (const Accepted& c : kAccepted) {
            const std::string text = separator == '.' ? c.text : SwapSeparators(c.text);
            SCOPED_TRACE("'" + text + "' with '" + separator + "'");
            // This comparison treats -0 and 0 as equal, so the sign of zero has its own test.
            EXPECT_EQ(StrToFloat(text, separator), c.value);
        }
    }
}

TEST_P(StrToFloatTest, RefusesEverythingElse) {
    for (char separator : kSeparators) {
        for (const char* refused : kRefused) {
            const std::string text = separator == '.' ? refused : SwapSeparators(refused);
            SCOPED_TRACE("'" + text + "' with '" + separator + "'");
            EXPECT_THROW(StrToFloat(text, separator), platform::EConvertError);
        }
    }
    // The explicit length keeps the NUL in the text; it must be refused, not taken as the end.
    EXPECT_THROW(StrToFloat(std::string_view("1\0", 2), '.'), platform::EConvertError);
}

TEST_P(StrToFloatTest, MessageQuotesTheWholeText) {
    const auto messageOf = [](std::string_view text) {
        try {
            StrToFloat(text, '.');
        } catch (const platform::EConvertError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(messageOf("abc"), "'abc' is not a valid floating point value");
    // The spaces are quoted too, so the message shows the text as given, not a trimmed copy.
    EXPECT_EQ(messageOf("  1,5 "), "'  1,5 ' is not a valid floating point value");
    EXPECT_EQ(messageOf(""), "'' is not a valid floating point value");
}

TEST_P(StrToFloatTest, ZeroKeepsItsSign) {
    for (const char* text : {"-0", "-.", "-0.000E7", "-1e-5000"}) {
        SCOPED_TRACE(text);
        const long double value = StrToFloat(text, '.');
        EXPECT_EQ(value, 0.0L);
        EXPECT_TRUE(std::signbit(value));
    }
    EXPECT_FALSE(std::signbit(StrToFloat("0", '.')));
}

// 1 + 2^-64 lies exactly halfway between 1 and the next extended value 1 + 2^-63.
const std::string kHalfwayAfterOne =
    "1.0000000000000000000542101086242752217003726400434970855712890625";
const long double kAfterOne = std::nextafter(1.0L, 2.0L);

TEST_P(StrToFloatTest, RoundsToNearestAndTiesToEven) {
    EXPECT_EQ(StrToFloat(kHalfwayAfterOne, '.'), 1.0L);
    // One more nonzero digit breaks the tie upwards.
    EXPECT_EQ(StrToFloat(kHalfwayAfterOne + "1", '.'), kAfterOne);
    EXPECT_EQ(StrToFloat("1.0000000000000000000542101086242752217003726400434970855712890624", '.'),
              1.0L);
    // 1 + 3 x 2^-64 is halfway between 1 + 2^-63 (odd) and 1 + 2^-62 (even).
    EXPECT_EQ(StrToFloat("1.0000000000000000001626303258728256651011179201304912567138671875", '.'),
              std::nextafter(kAfterOne, 2.0L));
    // The same halfway value with the point moved 19 places and undone by the exponent.
    EXPECT_EQ(
        StrToFloat("10000000000000000000.542101086242752217003726400434970855712890625e-19", '.'),
        1.0L);
}

TEST_P(StrToFloatTest, DigitsFarBeyondTheTieStillDecide) {
    // A parser that kept a fixed number of digits would drop the final 1 and wrongly see a tie.
    const std::string zeros(20000, '0');
    EXPECT_EQ(StrToFloat(kHalfwayAfterOne + zeros, '.'), 1.0L);
    EXPECT_EQ(StrToFloat(kHalfwayAfterOne + zeros + "1", '.'), kAfterOne);
    EXPECT_EQ(StrToFloat(kHalfwayAfterOne + zeros + "1E0", '.'), kAfterOne);
    EXPECT_EQ(StrToFloat("-" + SwapSeparators(kHalfwayAfterOne) + zeros + "1", ','), -kAfterOne);
}

TEST_P(StrToFloatTest, HugeTextsReadOrAreRefusedCleanly) {
    const std::size_t megabyte = 1 << 20;
    // Digits and exponent cancel: 10^1048576 x 10^-1048576 is 1. Judging the range from the
    // exponent or the digit count alone would give zero or an overflow.
    EXPECT_EQ(StrToFloat("1" + std::string(megabyte, '0') + "E-1048576", '.'), 1.0L);
    EXPECT_EQ(StrToFloat("0." + std::string(megabyte, '0') + "1E1048577", '.'), 1.0L);
    EXPECT_EQ(StrToFloat("0." + std::string(megabyte, '3'), '.'), 1.0L / 3);
    EXPECT_EQ(StrToFloat(std::string(megabyte, ' ') + "." + std::string(megabyte, ' '), '.'), 0.0L);
    // 15 after 5000 zeros is 15 x 10^-5002, and E5001 brings it to 1.5.
    EXPECT_EQ(StrToFloat("0." + std::string(5000, '0') + "15E5001", '.'), 1.5L);
    EXPECT_THROW(StrToFloat(std::string(megabyte, '9'), '.'), platform::EConvertError);
    EXPECT_THROW(StrToFloat(std::string(megabyte, '9') + "x", '.'), platform::EConvertError);
    EXPECT_EQ(StrToFloat("0." + std::string(megabyte, '0') + "1", '.'), 0.0L);
}

}  // namespace
