// --plot FILE: the picture of the region B, drawn as the window draws it.
#pragma once

#include <string>

#include "integration/Calculation.h"

namespace quadint::cli {

// Writes the picture to `file` (.svg or .png by its extension), its numbers with the
// console's decimal separator; raises platform::Exception when it cannot.
void WriteRegionPlot(const std::string& file, const CalculationInput& input, char decimalSeparator);

}  // namespace quadint::cli
