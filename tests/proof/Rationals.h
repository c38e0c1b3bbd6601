// Exact rationals for the proof tests (FLINT): decimal texts and "p/q" read exactly,
// and whether a proven interval holds a value (EXPECT_HOLDS for tests with GoogleTest).
#pragma once

#include <flint/fmpq.h>

#include <array>
#include <string>
#include <string_view>

#include "proof/ArbTypes.h"
#include "proof/Prove.h"

namespace proof_test {

using quadint::proof::Rational;

// "-12.5E-3", "0.1", "7", "355/113", exactly.
inline Rational Exact(std::string_view text) {
    Rational q;
    const std::size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
        fmpq_set_str(q.get(), std::string(text).c_str(), 10);
        return q;
    }
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Digits are gathered without sign or point, and the scale is kept apart: "-12.5E-3" gives
    // digits "125", fraction 1 and exponent -3, so power is -4 and the value -125/10^4, reduced to
    // -1/80.
    std::string digits;
    long fraction = 0, exponent = 0;
    bool point = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i) {
        // A comma counts as the point too, so bounds printed with a decimal comma read the same.
        if (text[i] == '.' || text[i] == ',') {
            point = true;
        } else {
            digits += text[i];
            if (point) ++fraction;
        }
    }
    if (i < text.size()) exponent = std::stol(std::string(text.substr(i + 1)));
    fmpz_set_str(fmpq_numref(q.get()), digits.c_str(), 10);
    if (negative) fmpz_neg(fmpq_numref(q.get()), fmpq_numref(q.get()));
    const long power = exponent - fraction;
    fmpz_t ten;
    fmpz_init_set_ui(ten, 10);
    // The power is unsigned here; its sign decides below between multiplying and dividing.
    fmpz_pow_ui(ten, ten, static_cast<ulong>(power < 0 ? -power : power));
    if (power >= 0) {
        fmpz_mul(fmpq_numref(q.get()), fmpq_numref(q.get()), ten);
    } else {
        fmpz_set(fmpq_denref(q.get()), ten);
        // The denominator was set directly, and FLINT expects lowest terms: 5/10 must become 1/2
        // before it is compared.
        fmpq_canonicalise(q.get());
    }
    fmpz_clear(ten);
    return q;
}

// A double's exact value.
inline Rational FromDouble(double v) {
    Rational q;
    quadint::proof::Arf a;
    // A finite double is a binary fraction, so nothing is rounded: 0.1 gives its binary neighbour,
    // not 1/10.
    arf_set_d(a.get(), v);
    arf_get_fmpq(q.get(), a.get());
    return q;
}

inline std::string Text(const Rational& q) {
    // Given no buffer, FLINT allocates the string, which is copied before flint_free releases it.
    char* s = fmpq_get_str(nullptr, 10, q.get());
    std::string out(s);
    flint_free(s);
    return out;
}

// lower <= value <= upper, exactly.
inline bool Holds(const quadint::proof::ProofResult& r, const Rational& value) {
    // Testing finite first keeps the bounds' texts from being read when there is no enclosure.
    return r.finite && fmpq_cmp(Exact(r.lower).get(), value.get()) <= 0 &&
           fmpq_cmp(value.get(), Exact(r.upper).get()) <= 0;
}

// The printed interval holds the value.
#define EXPECT_HOLDS(result, value)                                              \
    EXPECT_TRUE(::proof_test::Holds(result, value))                              \
        << "[" << (result).lower << ", " << (result).upper << "] does not hold " \
        << ::proof_test::Text(value) << " (" << (result).reason << ")"

inline quadint::FieldTexts Corners(const std::array<std::string, 8>& c) {
    quadint::FieldTexts f;
    f.x1 = c[0], f.y1 = c[1], f.x2 = c[2], f.y2 = c[3];
    f.x3 = c[4], f.y3 = c[5], f.x4 = c[6], f.y4 = c[7];
    return f;
}

// Area 4, centred on the origin and listed clockwise; integrals odd in X or in Y vanish over it.
inline const std::array<std::string, 8> kSquare = {"1", "1", "1", "-1", "-1", "-1", "-1", "1"};

// upper - lower, exactly.
inline Rational Width(const quadint::proof::ProofResult& r) {
    // Does not look at finite, so the result must have both bounds.
    Rational w;
    fmpq_sub(w.get(), Exact(r.upper).get(), Exact(r.lower).get());
    return w;
}

}  // namespace proof_test
