/*
 * Checks that the decimal separator is taken from the environment variables and that asking for it
 * neither depends on nor changes the C locale of the process. Scoped helpers set each variable and
 * restore it afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/Conversions.h"
#include "tests/platform/ProcessLocale.h"

namespace {

using platform::LocaleDecimalSeparator;
using testing_support::kCommaLocale;
using testing_support::ScopedEnvironmentVariable;

TEST(LocaleDecimalSeparator, FollowsTheEnvironmentNotTheProcessLocale) {
    const std::string processLocale = std::setlocale(LC_ALL, nullptr);
    {
        ScopedEnvironmentVariable all("LC_ALL", kCommaLocale);
        EXPECT_EQ(LocaleDecimalSeparator(), ',') << kCommaLocale << ": run scripts/setup.sh";
    }
    {
        ScopedEnvironmentVariable all("LC_ALL", "C");
        EXPECT_EQ(LocaleDecimalSeparator(), '.');
    }
    {
        // LC_ALL overrides LC_NUMERIC, which overrides LANG, so LC_ALL must be unset for the comma
        // to come through.
        ScopedEnvironmentVariable all("LC_ALL", nullptr);
        ScopedEnvironmentVariable numeric("LC_NUMERIC", kCommaLocale);
        ScopedEnvironmentVariable lang("LANG", "C");
        EXPECT_EQ(LocaleDecimalSeparator(), ',');
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), processLocale);
}

TEST(LocaleDecimalSeparator, UnknownLocaleGivesPoint) {
    ScopedEnvironmentVariable all("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
}

TEST(LocaleDecimalSeparator, IgnoresACommaProcessLocale) {
    testing_support::ScopedProcessLocale comma(kCommaLocale);
    // Without the locale installed, the process would keep its point and the test would prove
    // nothing.
    ASSERT_TRUE(comma.Applied()) << kCommaLocale << ": run scripts/setup.sh";
    ScopedEnvironmentVariable all("LC_ALL", "C");
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
}

}  // namespace
