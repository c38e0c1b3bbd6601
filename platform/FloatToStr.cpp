/*
 * Formats an extended value by having to_chars round it to scientific text, then splitting that
 * into sign, digits and exponent and laying these out afresh. Rounding comes first, so the choice
 * between plain and scientific notation goes by the rounded exponent. NaN, infinities and zeros
 * return early, which leaves only finite nonzero values to take apart.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "platform/Conversions.h"

namespace platform {
namespace {

constexpr int kSignificantDigits = 15;

// Decimal exponents E (value = 0.d1d2... x 10^E) written in plain notation.
constexpr int kPlainLowest = -3;
// 1e14 has E = 15 and prints in full; 1e15 has E = 16 and prints as "1E15".
constexpr int kPlainHighest = 15;

}  // namespace

std::string FloatToStr(long double value, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // negative zero included

    // "-d.ddddddddddddddde+ddddd" at most; to_chars rounds the exact binary value
    // correctly and ignores the process locale.
    char buffer[40];
    // The precision counts digits after the point, hence one less.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                            std::chars_format::scientific, kSignificantDigits - 1);
    if (error != std::errc{}) return "NAN";  // cannot happen: the buffer is large enough
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));

    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t e = text.find('e');
    std::string digits;
    digits += text[0];
    // Starts at 2 to skip the point after the first digit.
    digits.append(text.substr(2, e - 2));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string_view exponentText = text.substr(e + 1);
    // from_chars does not accept a leading plus.
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    int scientificExponent = 0;  // value = d.ddd x 10^scientificExponent
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(),
                    scientificExponent);
    // Moves the point before the first digit: 123.45 is 1.2345 x 10^2, so E is 3.
    const int exponent = scientificExponent + 1;
    const auto count = static_cast<int>(digits.size());

    std::string out;
    if (negative) out += '-';
    if (exponent >= kPlainLowest && exponent <= kPlainHighest) {
        if (exponent > 0) {
            // With E = 3, "12345" splits into "123" and "45"; with E = 4, "12" is padded to
            // "1200".
            out.append(digits, 0, static_cast<std::size_t>(std::min(exponent, count)));
            if (count < exponent) out.append(static_cast<std::size_t>(exponent - count), '0');
            if (count > exponent) {
                out += decimalSeparator;
                out.append(digits, static_cast<std::size_t>(exponent));
            }
        } else {
            out += '0';
            out += decimalSeparator;
            // 0.00125 has E = -2, so two zeros precede "125".
            out.append(static_cast<std::size_t>(-exponent), '0');
            out += digits;
        }
    } else {
        out += digits[0];
        if (count > 1) {
            out += decimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(scientificExponent);
    }
    return out;
}

}  // namespace platform
