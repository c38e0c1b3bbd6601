// Decimal texts read exactly as rationals (the corners and the formula's numbers as the
// user wrote them, not their nearest binary values), and binary bounds written back as
// decimal texts rounded outward.
#pragma once

#include <string>
#include <string_view>

#include "proof/ArbTypes.h"

namespace quadint::proof {

// The exact value of a coordinate text in the fields' syntax: spaces, an optional sign,
// digits, optionally the separator and digits, optionally E or e with an optional sign
// and digits, spaces. The text must already be valid (platform::StrToFloat accepts it);
// a value whose decimal exponent lies beyond +-kDecimalExponentLimit raises
// platform::EConvertError, as no exact reading of it is made.
Rational ReadCoordinate(std::string_view text, char decimalSeparator);

// The exact value of a formula number: digits, optionally "." and digits.
Rational ReadFormulaNumber(std::string_view text);

inline constexpr long kDecimalExponentLimit = 20000;

enum class Rounding { Down, Up, Nearest };

// x as a decimal text with at most `digits` significant digits, rounded down (toward
// minus infinity), up, or to nearest: "0.33333333333333331", "-1.5E-20", "12345". Plain
// notation for decimal exponents E (value = 0.d1d2... x 10^E) from -3 to 15, else
// "d.ddddE-n", as the result is written; '.' is the separator. x must be finite.
std::string DecimalText(arf_srcptr x, Rounding rounding, int digits);

// The value of a decimal text as DecimalText writes it, exactly.
Rational ReadDecimalText(std::string_view text);

}  // namespace quadint::proof
