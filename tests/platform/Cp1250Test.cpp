#include <gtest/gtest.h>

#include "platform/Cp1250.h"

namespace {

TEST(Cp1250ToUtf8, PolishLettersAndAscii) {
    EXPECT_EQ(platform::Cp1250ToUtf8("B\xB3\xB9"
                                     "d w wyra\xBF"
                                     "eniu"),
              "Błąd w wyrażeniu");
    EXPECT_EQ(platform::Cp1250ToUtf8("\x8C\x9C\xA3\xA5\xAF\xC6\xCA\xD1\xD3\xE6\xEA\xF1\xF3"),
              "ŚśŁĄŻĆĘŃÓćęńó");
    EXPECT_EQ(platform::Cp1250ToUtf8("\x80\x81"), "€\uFFFD");
    EXPECT_EQ(platform::Cp1250ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
