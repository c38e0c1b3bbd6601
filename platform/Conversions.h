// Text <-> number conversions of the input fields and the result. They never consult
// the process-wide C locale (the GUI toolkit sets it from the environment); the
// decimal separator is an explicit parameter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Spaces, optional sign, digits, optionally the separator and digits, optionally E or
// e with an optional sign and digits, spaces; at least one digit or the separator
// before the exponent (a lone separator reads 0). Correctly rounded to the nearest
// extended value. Anything else, and values beyond the extended range, raise
// EConvertError "'<text>' is not a valid floating point value".
long double StrToFloat(std::string_view text, char decimalSeparator);

// Leading spaces, optional sign, decimal digits or hexadecimal after "$", "0x" or
// "0X", nothing after; within the signed 64-bit range. Otherwise EConvertError
// "'<text>' is not a valid integer value".
std::int64_t StrToInt64(std::string_view text);

// General format: 15 significant digits, trailing zeros dropped; plain notation for a
// decimal exponent E (value = 0.d1d2... x 10^E) with -3 <= E <= 15, else scientific
// "d.dddE-n" / "dE15".
std::string FloatToStr(long double value, char decimalSeparator);

// The decimal separator of the user's numeric locale (LC_NUMERIC, LC_ALL, LANG from
// the environment), "." when it cannot be told or is not a single byte.
char LocaleDecimalSeparator();

}  // namespace platform
