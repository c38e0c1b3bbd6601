#include "integration/Calculation.h"

#include "platform/Conversions.h"
#include "platform/Exceptions.h"

namespace quadint {
namespace {

// A negative count would reach the integration as a huge unsigned count that no one
// could wait for; 0 goes on and fails there as a division by zero.
std::uint64_t ConvertCount(const std::string& text) {
    const std::int64_t count = platform::StrToInt64(text);
    if (count < 0) {
        throw platform::EConvertError("'" + text + "' is not a valid count: it must be at least 1");
    }
    return static_cast<std::uint64_t>(count);
}

}  // namespace

CalculationInput ConvertFields(const FieldTexts& fields, char decimalSeparator) {
    CalculationInput input{};
    Corners& p = input.corners;
    p.y4 = platform::StrToFloat(fields.y4, decimalSeparator);
    p.x4 = platform::StrToFloat(fields.x4, decimalSeparator);
    p.y3 = platform::StrToFloat(fields.y3, decimalSeparator);
    p.x3 = platform::StrToFloat(fields.x3, decimalSeparator);
    p.y2 = platform::StrToFloat(fields.y2, decimalSeparator);
    p.x2 = platform::StrToFloat(fields.x2, decimalSeparator);
    p.y1 = platform::StrToFloat(fields.y1, decimalSeparator);
    p.x1 = platform::StrToFloat(fields.x1, decimalSeparator);
    input.YCount = ConvertCount(fields.YCount);
    input.XCount = ConvertCount(fields.XCount);
    return input;
}

std::string FormatResult(long double result, char decimalSeparator) {
    return platform::FloatToStr(result, decimalSeparator);
}

}  // namespace quadint
