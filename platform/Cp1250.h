// Windows-1250 is the encoding of the formula engine's messages; screens and
// terminals want UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every byte maps to its Windows-1250 character; the five bytes that code page leaves
// undefined become U+FFFD.
std::string Cp1250ToUtf8(std::string_view text);

// The other way, for text the user typed: every character Windows-1250 has becomes
// its byte, any other character (and every byte of malformed UTF-8) becomes '?'.
std::string Utf8ToCp1250(std::string_view text);

}  // namespace platform
