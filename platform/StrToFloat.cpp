#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/LocaleObject.h"

namespace platform {
namespace {

// The exact decimal expansion of a value halfway between two neighbouring extended
// reals has at most about 11,520 significant digits. Digits beyond this many only tell
// on which side of such a point the text lies, so a single nonzero "sticky" digit
// stands for all of them and the string handed on stays short whatever the input.
constexpr std::size_t kSignificantDigits = 12000;

// Decimal exponents this far out are overflow or underflow whatever the digits.
constexpr std::int64_t kExponentLimit = 100000;

[[noreturn]] void Refuse(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The mantissa's digits as 0.d1d2... x 10^pointExponent, leading zeros dropped.
struct Mantissa {
    std::string digits;
    bool sticky = false;  // a nonzero digit was dropped after the kept ones
    std::int64_t pointExponent = 0;

    void Take(char digit, bool beforeSeparator) {
        if (digits.empty() && digit == '0') {
            if (!beforeSeparator) --pointExponent;
            return;
        }
        if (beforeSeparator) ++pointExponent;
        if (digits.size() < kSignificantDigits) {
            digits += digit;
        } else if (digit != '0') {
            sticky = true;
        }
    }
};

}  // namespace

long double StrToFloat(std::string_view text, char decimalSeparator) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ') ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    Mantissa mantissa;
    bool mantissaSeen = false;
    for (; i < n && IsDigit(text[i]); ++i) {
        mantissaSeen = true;
        mantissa.Take(text[i], true);
    }
    if (i < n && text[i] == decimalSeparator) {
        mantissaSeen = true;
        for (++i; i < n && IsDigit(text[i]); ++i) mantissa.Take(text[i], false);
    }
    if (!mantissaSeen) Refuse(text);

    // Saturates beyond anything the mantissa's own point shift could bring back
    // into range, so "1" with a million zeros and "E-1000000" still reads 1.
    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        const auto cap = static_cast<std::int64_t>(n) + kExponentLimit;
        for (; i < n && IsDigit(text[i]); ++i) {
            if (exponent <= cap) exponent = exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent) exponent = -exponent;
    }

    while (i < n && text[i] == ' ') ++i;
    if (i != n) Refuse(text);

    if (mantissa.digits.empty()) return negative ? -0.0L : 0.0L;

    std::int64_t decimalExponent = mantissa.pointExponent + exponent;
    if (decimalExponent > kExponentLimit) decimalExponent = kExponentLimit;
    if (decimalExponent < -kExponentLimit) decimalExponent = -kExponentLimit;

    std::string canonical;
    canonical.reserve(mantissa.digits.size() + 16);
    if (negative) canonical += '-';
    canonical += "0.";
    canonical += mantissa.digits;
    if (mantissa.sticky) canonical += '1';
    canonical += 'e';
    canonical += std::to_string(decimalExponent);

    // glibc's reading is correctly rounded; underflow to a denormal or to zero is
    // accepted, overflow is not.
    const long double value = strtold_l(canonical.c_str(), nullptr, CLocale());
    if (std::isinf(value)) Refuse(text);
    return value;
}

}  // namespace platform
