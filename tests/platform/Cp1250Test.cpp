/*
 * Checks the conversion between Windows-1250 bytes and UTF-8 in both directions. Known letters are
 * compared with literal text, then the defined bytes are sent there and back, and finally
 * malformed or unmappable UTF-8 must degrade to question marks.
 */
#include <gtest/gtest.h>

#include "platform/Cp1250.h"

namespace {

TEST(Cp1250ToUtf8, PolishLettersAndAscii) {
    // The literal is split because a hex escape swallows any hex digits after it: the "d" and "e"
    // that follow would otherwise join the escape.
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

namespace {

TEST(Utf8ToCp1250, RoundTripsEveryCharacterTheCodePageHas) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        // These bytes have no character, so they could not survive the round trip.
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) continue;  // undefined
        all += static_cast<char>(b);
    }
    EXPECT_EQ(platform::Utf8ToCp1250(platform::Cp1250ToUtf8(all)), all);
    EXPECT_EQ(platform::Utf8ToCp1250("żółw"), "\xBF\xF3\xB3w");
}

TEST(Utf8ToCp1250, OtherAndMalformedCharactersBecomeQuestionMarks) {
    // An unmappable character costs one mark, malformed input one per byte.
    const struct {
        std::string utf8;
        std::string cp1250;
    } cases[] = {
        {"x\u2192y", "x?y"},           // an arrow: not in the code page
        {"\U0001F600", "?"},           // four bytes, one character
        {"\xC3", "?"},                 // cut short at the end
        {"\xE2\x82x", "??x"},          // cut short before ASCII
        {"\xC0\xAF", "??"},            // overlong "/"
        {"\xED\xA0\x80", "???"},       // a surrogate
        {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
        {"\x80", "?"},                 // a lone continuation byte
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::Utf8ToCp1250(c.utf8), c.cp1250);
}

}  // namespace
