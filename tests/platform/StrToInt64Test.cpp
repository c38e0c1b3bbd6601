/*
 * Runs the text-to-integer conversion over two tables, one of texts with the values they must give
 * and one of texts that must raise EConvertError. The tests are parameterised through the
 * UnderProcessLocale fixture, so each body runs again for every parameter that fixture supplies.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "tests/platform/ProcessLocale.h"

namespace {

using platform::StrToInt64;

using StrToInt64Test = testing_support::UnderProcessLocale;
INSTANTIATE_UNDER_PROCESS_LOCALES(StrToInt64Test);

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct Accepted {
    const char* text;
    std::int64_t value;
};

// Hexadecimal digits give the 64-bit pattern and decimal digits a magnitude, so $8000000000000000
// is kMin while 9223372036854775808 is refused. A minus negates modulo 2^64: -$FFFFFFFFFFFFFFFF is
// 1, and -$8000000000000000 is kMin again.
const Accepted kAccepted[] = {
    {"0", 0},
    {"10", 10},
    {" 10", 10},
    {"    -10", -10},
    {"+5", 5},
    {"-0", 0},
    {"007", 7},
    {"9223372036854775807", kMax},
    {"-9223372036854775808", kMin},
    {"00000000000000000000009223372036854775807", kMax},
    {"$10", 16},
    {"0x1f", 31},
    {"0X1F", 31},
    {"$aBc", 0xABC},
    {"-$10", -16},
    {"+0x10", 16},
    {"  -0X10", -16},
    {"$7FFFFFFFFFFFFFFF", kMax},
    {"$8000000000000000", kMin},
    {"-$8000000000000000", kMin},
    {"$FFFFFFFFFFFFFFFF", -1},
    {"-$FFFFFFFFFFFFFFFF", 1},
    {"$00000000000000000000FFFFFFFFFFFFFFFF", -1},
};

// Spaces may lead but not follow, and a tab is no space here. A sign comes before the hexadecimal
// prefix, not after it.
const char* const kRefused[] = {
    "",
    " ",
    "+",
    "-",
    "$",
    "0x",
    "-0X",
    "10 ",
    "\t10",
    "1 0",
    "- 1",
    "+-1",
    "--1",
    "1.0",
    "1,0",
    "1e3",
    "abc",
    "x10",
    "0x1g",
    "$$1",
    "0x$1",
    "$-1",
    "00x1",
    "9223372036854775808",
    "-9223372036854775809",
    "18446744073709551616",
    "99999999999999999999999999999",
    "$10000000000000000",
    "0x10000000000000000",
    "-$10000000000000000",
};

TEST_P(StrToInt64Test, ReadsDecimalAndHexadecimal) {
    for (const Accepted& c : kAccepted) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt64(c.text), c.value);
    }
}

TEST_P(StrToInt64Test, RefusesEverythingElse) {
    for (const char* text : kRefused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(StrToInt64(text), platform::EConvertError);
    }
    // The explicit length keeps the NUL in the view; without it the text would be the valid "1".
    EXPECT_THROW(StrToInt64(std::string_view("1\0", 2)), platform::EConvertError);
    // Length alone is no reason to refuse: a million nines overflow, but as many zeros before 42
    // change nothing.
    EXPECT_THROW(StrToInt64(std::string(1 << 20, '9')), platform::EConvertError);
    EXPECT_EQ(StrToInt64(std::string(1 << 20, '0') + "42"), 42);
}

TEST_P(StrToInt64Test, MessageQuotesTheWholeText) {
    try {
        StrToInt64(" 10 ");
        FAIL() << "no error";
    } catch (const platform::EConvertError& e) {
        EXPECT_STREQ(e.what(), "' 10 ' is not a valid integer value");
    }
}

}  // namespace
