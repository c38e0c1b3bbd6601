#include <gtest/gtest.h>

#include "platform/ErrorText.h"

namespace {

using platform::ErrorDisplayText;

// A full stop follows a last byte above '.' (0x2E), none follows one up to it.
TEST(ErrorDisplayText, FullStopOnlyAfterACharacterAboveThePoint) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"'abc' is not a valid floating point value", "'abc' is not a valid floating point value."},
        {"Floating point overflow", "Floating point overflow."},
        {"it must be at least 1", "it must be at least 1."},
        {"ends in a slash/", "ends in a slash/."},
        {"already.", "already."},
        {"ends in a hyphen-", "ends in a hyphen-"},
        {"ends in a space ", "ends in a space "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorDisplayText(c.message), c.shown) << c.message;
}

TEST(ErrorDisplayText, EngineMessageStaysAsBuiltInUtf8) {
    const char* message =
        "B\xB3\xB9"
        "d w wyra\xBF"
        "eniu funkcji: Spodziewany \")\". Lokalizacja: 4 znak. ";
    EXPECT_EQ(ErrorDisplayText(message),
              "Błąd w wyrażeniu funkcji: Spodziewany \")\". Lokalizacja: 4 znak. ");
    // A Windows-1250 letter at the end is above '.', so it gets the full stop.
    EXPECT_EQ(ErrorDisplayText("'\xBF\xF3\xB3w' is not a valid floating point value"),
              "'żółw' is not a valid floating point value.");
    EXPECT_EQ(ErrorDisplayText("\xBF"), "ż.");
}

}  // namespace
