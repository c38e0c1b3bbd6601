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
// before the exponent (a lone separator reads 0, ".E5" reads 0, "E5" is refused;
// missing exponent digits read 0). Only the space counts as a space. Correctly rounded
// to the nearest extended value, however many digits the mantissa or the exponent
// has. A value that underflows reads as a denormal or a zero of its sign ("-0" is
// negative zero). Anything else, including "nan", "inf" and values beyond the extended
// range, raises EConvertError "'<text>' is not a valid floating point value".
long double StrToFloat(std::string_view text, char decimalSeparator);

// Leading spaces, optional sign, decimal digits or hexadecimal after "$", "0x" or
// "0X", nothing after; at least one digit. Decimal values must lie in the signed
// 64-bit range. A hexadecimal number is any 64-bit pattern read as two's complement
// ("$FFFFFFFFFFFFFFFF" is -1, "$10000000000000000" is refused) and a minus negates
// it ("-$10" is -16). Otherwise EConvertError "'<text>' is not a valid integer value".
std::int64_t StrToInt64(std::string_view text);

// General format: 15 significant digits, trailing zeros dropped; plain notation for a
// decimal exponent E (value = 0.d1d2... x 10^E) with -3 <= E <= 15, else scientific
// "d.dddE-n" / "dE15". Zero of either sign is "0"; NaN and infinities, which a
// checked calculation never yields, are "NAN", "INF" and "-INF".
std::string FloatToStr(long double value, char decimalSeparator);

// The decimal separator of the user's numeric locale as the environment names it
// (LC_ALL, else LC_NUMERIC, else LANG), read without touching the process locale;
// "." when it cannot be told or is not a single byte.
char LocaleDecimalSeparator();

}  // namespace platform
