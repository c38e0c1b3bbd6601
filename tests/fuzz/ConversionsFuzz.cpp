// Arbitrary bytes through the field conversions, and the result formatting round
// trip: a value formatted with 15 significant digits and read back lies within half a
// unit of the 15th digit of the original, and formats to the same text again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Conversions.h"
#include "platform/Exceptions.h"

namespace {

void CheckRoundTrip(long double v, char separator) {
    if (!std::isfinite(v)) return;
    const std::string text = platform::FloatToStr(v, separator);
    long double back;
    try {
        back = platform::StrToFloat(text, separator);
    } catch (const platform::EConvertError&) {
        __builtin_trap();  // what we print must read back
    }
    if (platform::FloatToStr(back, separator) != text) __builtin_trap();
    // Half a unit of the 15th digit (at most 5e-15 |v|), plus half an ulp of the value
    // read back (at most 2^-64 |v|), plus the denormal spacing where precision is gone.
    const long double bound = (5e-15L + 0x1p-62L) * std::fabs(v) + 0x1p-16445L;
    if (!(std::fabs(back - v) <= bound)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (char separator : {'.', ','}) {
        try {
            CheckRoundTrip(platform::StrToFloat(text, separator), separator);
        } catch (const platform::EConvertError&) {
        }
    }
    try {
        platform::StrToInt64(text);
    } catch (const platform::EConvertError&) {
    }
    // The first ten bytes as an extended value: any canonical encoding, that is one
    // whose explicit integer bit is set exactly when the exponent is not 0 (arithmetic
    // never makes unnormals or pseudo-denormals).
    if (size >= 10) {
        std::uint64_t mantissa;
        std::uint16_t signAndExponent;
        std::memcpy(&mantissa, data, 8);
        std::memcpy(&signAndExponent, data + 8, 2);
        const bool integerBit = mantissa >> 63;
        if (integerBit == ((signAndExponent & 0x7FFF) != 0)) {
            long double v = 0;
            std::memcpy(&v, data, 10);
            CheckRoundTrip(v, '.');
        }
    }
    return 0;
}
