// The GUI-free steps of a calculation that the window and the console share: the
// fields converted in the window's order, and the result formatted as the window
// shows it.
#pragma once

#include <cstdint>
#include <string>

#include "integration/Integration.h"

namespace quadint {

// The texts of the ten input fields.
struct FieldTexts {
    std::string x1 = "1", y1 = "1", x2 = "1", y2 = "-1", x3 = "-1", y3 = "-1", x4 = "-1", y4 = "1";
    std::string XCount = "10", YCount = "10";
};

struct CalculationInput {
    Corners corners;
    std::uint64_t XCount;
    std::uint64_t YCount;
};

// Converts y4, x4, y3, x3, y2, x2, y1, x1 (StrToFloat), then YCount and XCount
// (StrToInt64), raising the first conversion error met. A count below 1 other than 0
// is refused with EConvertError "'<text>' is not a valid count: it must be at least 1";
// a count of 0 goes on to the integration, which raises the division by zero.
CalculationInput ConvertFields(const FieldTexts& fields, char decimalSeparator);

// The result as the window shows it.
std::string FormatResult(long double result, char decimalSeparator);

}  // namespace quadint
