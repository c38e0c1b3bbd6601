/*
 * Reads optional leading spaces, a sign and then decimal or hexadecimal digits into an unsigned
 * magnitude, and applies the sign last. Both digit loops test before they multiply, so the
 * magnitude never wraps. Whatever is left after the digits, even a space, makes the text invalid.
 */
#include <cstdint>
#include <string>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"

namespace platform {
namespace {

[[noreturn]] void Refuse(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::int64_t StrToInt64(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ') ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    bool hexadecimal = false;
    if (i < n && text[i] == '$') {
        hexadecimal = true;
        i += 1;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hexadecimal = true;
        i += 2;
    }

    const std::size_t firstDigit = i;
    std::uint64_t magnitude = 0;
    if (hexadecimal) {
        // Any 64-bit pattern, read as two's complement.
        for (int d; i < n && (d = HexDigitValue(text[i])) >= 0; ++i) {
            // A set bit in the top four would be shifted out. Leading zeros cost nothing, so only
            // the significant digits are limited, to 16.
            if (magnitude >> 60 != 0) Refuse(text);
            magnitude = magnitude << 4 | static_cast<std::uint64_t>(d);
        }
    } else {
        constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;  // |INT64_MIN|
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            const auto d = static_cast<std::uint64_t>(text[i] - '0');
            // The limit is 9223372036854775808. With 922337203685477580 read so far, a next digit
            // 8 still passes, while 9 lowers the quotient to ...579 and is refused.
            if (magnitude > (kLimit - d) / 10) Refuse(text);
            magnitude = magnitude * 10 + d;
        }
        // 2^63 fits only as a negative number.
        if (!negative && magnitude == kLimit) Refuse(text);
    }
    // The first test catches a prefix or sign without digits, such as "-", "$" or "0x".
    if (i == firstDigit || i != n) Refuse(text);

    // Negation wraps like the processor's, so "-$8000000000000000" is INT64_MIN.
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace platform
