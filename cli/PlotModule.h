// The drawing module behind --plot (quadint-plot.so) and the one entry quadint-cli looks
// up in it.
#pragma once

#include <string>

#include "integration/Calculation.h"
#include "integration/CellEvidence.h"

namespace quadint::cli {

// Writes the picture to `file` (.svg or .png by its extension), its numbers with
// `decimalSeparator`; raises platform::Exception when it cannot.
void DrawRegionPlot(const std::string& file, const CalculationInput& input, char decimalSeparator,
                    const CellVerdict& cells);

}  // namespace quadint::cli

// DrawRegionPlot with its error as text: true when the file was written.
extern "C" bool quadint_plot_write(const std::string& file, const quadint::CalculationInput& input,
                                   char decimalSeparator, const quadint::CellVerdict& cells,
                                   std::string& error);

inline constexpr const char* kPlotEntryName = "quadint_plot_write";
