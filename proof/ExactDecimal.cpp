// Exact decimal reading: the digits make an integer M, the point and the exponent a
// power of ten P, and the value is M x 10^P as a FLINT rational. Writing a bound: the
// exact binary value m 2^e is scaled by a power of ten and rounded to an integer in the
// wanted direction by exact integer division, so the text is a true outer bound.
#include "proof/ExactDecimal.h"

#include <cmath>
#include <cstdint>

#include "platform/Exceptions.h"

namespace quadint::proof {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void PowerOfTen(fmpz* result, long power) {
    fmpz_set_ui(result, 10);
    fmpz_pow_ui(result, result, static_cast<ulong>(power));
}

// M x 10^power exactly, M the decimal digits (leading zeros already dropped).
Rational Scaled(const std::string& digits, bool negative, long power) {
    Rational value;
    if (digits.empty()) return value;
    fmpz* numerator = fmpq_numref(value.get());
    fmpz* denominator = fmpq_denref(value.get());
    fmpz_set_str(numerator, digits.c_str(), 10);
    if (negative) fmpz_neg(numerator, numerator);
    Integer scale;
    PowerOfTen(scale.get(), power < 0 ? -power : power);
    if (power >= 0) {
        fmpz_mul(numerator, numerator, scale.get());
    } else {
        fmpz_set(denominator, scale.get());
        fmpq_canonicalise(value.get());
    }
    return value;
}

// The digits with their leading zeros dropped.
struct Digits {
    std::string text;
    std::int64_t fraction = 0;  // digits after the point, leading zeros of the value included

    void Take(char c, bool afterPoint) {
        if (afterPoint) ++fraction;
        if (text.empty() && c == '0') return;
        text += c;
    }
};

}  // namespace

Rational ReadCoordinate(std::string_view text, char decimalSeparator) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    Digits digits;
    for (; i < n && IsDigit(text[i]); ++i) digits.Take(text[i], false);
    if (i < n && text[i] == decimalSeparator) {
        for (++i; i < n && IsDigit(text[i]); ++i) digits.Take(text[i], true);
    }
    // The exponent saturates far beyond anything the limit lets through.
    constexpr std::int64_t kSaturated = std::int64_t{1} << 50;
    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        for (; i < n && IsDigit(text[i]); ++i) {
            if (exponent < kSaturated) exponent = exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (digits.text.empty()) return Rational();

    // value = 0.d1d2... x 10^magnitude
    const std::int64_t power = exponent - digits.fraction;
    const std::int64_t magnitude = power + static_cast<std::int64_t>(digits.text.size());
    if (magnitude > kDecimalExponentLimit || magnitude < -kDecimalExponentLimit) {
        throw platform::EConvertError("'" + std::string(text) +
                                      "' lies beyond the range --prove reads exactly");
    }
    return Scaled(digits.text, negative, static_cast<long>(power));
}

Rational ReadFormulaNumber(std::string_view text) {
    Digits digits;
    bool afterPoint = false;
    for (const char c : text) {
        if (c == '.') {
            afterPoint = true;
        } else {
            digits.Take(c, afterPoint);
        }
    }
    return Scaled(digits.text, false, -static_cast<long>(digits.fraction));
}

Rational ReadDecimalText(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    Digits digits;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            afterPoint = true;
        } else {
            digits.Take(text[i], afterPoint);
        }
    }
    long exponent = 0;
    if (i < text.size()) exponent = std::stol(std::string(text.substr(i + 1)));
    return Scaled(digits.text, negative, exponent - static_cast<long>(digits.fraction));
}

std::string DecimalText(arf_srcptr x, Rounding rounding, int digits) {
    if (arf_is_zero(x)) return "0";
    const bool negative = arf_sgn(x) < 0;
    // |x| is rounded away from zero for an upper bound of a positive value or a lower
    // bound of a negative one.
    const bool away = (rounding == Rounding::Up) != negative;

    Integer mantissa, exponent2;
    arf_get_fmpz_2exp(mantissa.get(), exponent2.get(), x);
    fmpz_abs(mantissa.get(), mantissa.get());
    const slong e2 = fmpz_get_si(exponent2.get());
    const slong bits =
        static_cast<slong>(fmpz_bits(mantissa.get())) + e2;  // 2^(bits-1) <= |x| < 2^bits

    // |x| = 0.d1d2... x 10^E with E near bits log10(2); corrected below.
    long decimalExponent =
        static_cast<long>(std::floor(static_cast<double>(bits) * 0.30102999566398120));
    Integer scaled, numerator, denominator, low, high;
    for (;;) {
        // scaled = |x| x 10^(digits - E), rounded
        const long power = digits - decimalExponent;
        fmpz_set(numerator.get(), mantissa.get());
        fmpz_one(denominator.get());
        Integer ten;
        PowerOfTen(ten.get(), power < 0 ? -power : power);
        if (power >= 0) {
            fmpz_mul(numerator.get(), numerator.get(), ten.get());
        } else {
            fmpz_mul(denominator.get(), denominator.get(), ten.get());
        }
        if (e2 >= 0) {
            fmpz_mul_2exp(numerator.get(), numerator.get(), static_cast<ulong>(e2));
        } else {
            fmpz_mul_2exp(denominator.get(), denominator.get(), static_cast<ulong>(-e2));
        }
        if (rounding == Rounding::Nearest) {
            // floor((2 n + d) / 2 d)
            fmpz_mul_2exp(numerator.get(), numerator.get(), 1);
            fmpz_add(numerator.get(), numerator.get(), denominator.get());
            fmpz_mul_2exp(denominator.get(), denominator.get(), 1);
            fmpz_fdiv_q(scaled.get(), numerator.get(), denominator.get());
        } else if (away) {
            fmpz_cdiv_q(scaled.get(), numerator.get(), denominator.get());
        } else {
            fmpz_fdiv_q(scaled.get(), numerator.get(), denominator.get());
        }
        // 10^(digits - 1) <= scaled <= 10^digits, else E was off by one.
        PowerOfTen(low.get(), digits - 1);
        PowerOfTen(high.get(), digits);
        if (fmpz_cmp(scaled.get(), high.get()) > 0) {
            ++decimalExponent;
        } else if (fmpz_cmp(scaled.get(), low.get()) < 0 && !fmpz_is_zero(scaled.get())) {
            --decimalExponent;
        } else {
            break;
        }
    }
    if (fmpz_is_zero(scaled.get())) return "0";

    char* raw = fmpz_get_str(nullptr, 10, scaled.get());
    std::string text(raw);
    flint_free(raw);
    // scaled may have reached 10^digits exactly: one digit more, E one up.
    if (static_cast<long>(text.size()) > digits) ++decimalExponent;
    while (text.size() > 1 && text.back() == '0') text.pop_back();

    std::string out = negative ? "-" : "";
    const long shown = static_cast<long>(text.size());
    if (decimalExponent >= -3 && decimalExponent <= 15) {
        if (decimalExponent > 0) {
            out.append(text, 0, static_cast<std::size_t>(std::min(decimalExponent, shown)));
            if (shown < decimalExponent)
                out.append(static_cast<std::size_t>(decimalExponent - shown), '0');
            if (shown > decimalExponent) {
                out += '.';
                out.append(text, static_cast<std::size_t>(decimalExponent));
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-decimalExponent), '0');
            out += text;
        }
    } else {
        out += text[0];
        if (shown > 1) {
            out += '.';
            out.append(text, 1);
        }
        out += 'E';
        out += std::to_string(decimalExponent - 1);
    }
    return out;
}

}  // namespace quadint::proof
