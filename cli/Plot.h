// --plot FILE: the picture of the region B, drawn as the window draws it.
#pragma once

#include <string>

#include "integration/Calculation.h"
#include "integration/CellEvidence.h"

namespace quadint::cli {

// Writes the picture to `file` (.svg or .png by its extension), its numbers with the
// console's decimal separator, the cells where a fixed grid's result does not resolve f
// hatched as the window hatches them; raises platform::Exception when it cannot.
void WriteRegionPlot(const std::string& file, const CalculationInput& input, char decimalSeparator,
                     const CellVerdict& cells = {});

}  // namespace quadint::cli
