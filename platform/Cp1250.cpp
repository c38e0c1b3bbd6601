/*
 * Converts text between UTF-8 and Windows-1250 through one table for the upper 128 byte values.
 * Towards UTF-8 the byte indexes the table and the code point found there is encoded. The other
 * way, a decoder yields one code point at a time and the table is searched for it. Values below
 * 0x80 are the same in both encodings and skip the table. U+FFFD stands both for an undefined byte
 * in the table and for malformed input from the decoder, so the search has to leave it out.
 */
#include "platform/Cp1250.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {
namespace {

// Code points of the bytes 0x80..0xFF.
constexpr std::array<std::uint16_t, 128> kHighHalf = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Has no four-byte form: the caller passes ASCII bytes or 16-bit table entries, so cp never
// exceeds 0xFFFF. For example, 0x0141 becomes 0xC5 0x81.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point of the well-formed UTF-8 sequence at text[pos], advancing pos past
// it; a malformed sequence yields U+FFFD and advances by one byte.
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    // Unsigned, because where char is signed a byte from 0x80 up would be negative and fail the
    // range tests.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t cp = 0, minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    }
    // Length is still 0 for a stray continuation byte and for leads no valid sequence has (0xC0,
    // 0xC1, 0xF5 and up). The size test must precede the loop, which reads up to length - 1 bytes
    // ahead.
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            // Skipping the lead alone keeps what follows: 0xE2 0x41 gives U+FFFD, then "A".
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    // The minimum refuses overlong forms: 0xE0 0x80 0x80 decodes to 0, below 0x800. Surrogates are
    // refused too.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return cp;
}

}  // namespace

std::string Utf8ToCp1250(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // No increment here: DecodeUtf8 advances pos by at least one.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t cp = DecodeUtf8(text, pos);
        char c = '?';
        if (cp < 0x80) {
            c = static_cast<char>(cp);
        } else if (cp != 0xFFFD) {
            for (std::size_t k = 0; k < kHighHalf.size(); ++k) {
                if (kHighHalf[k] == cp) {
                    c = static_cast<char>(0x80 + k);
                    break;
                }
            }
        }
        out += c;
    }
    return out;
}

std::string Cp1250ToUtf8(std::string_view text) {
    std::string out;
    // Only an estimate, since one byte can grow to three; the string still grows on demand.
    out.reserve(text.size() + text.size() / 4);
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        AppendUtf8(out, c < 0x80 ? c : kHighHalf[c - 0x80]);
    }
    return out;
}

}  // namespace platform
