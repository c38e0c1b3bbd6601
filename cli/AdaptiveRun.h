// --rule adaptive: the adaptive rule run to the tolerance, and its report.
#pragma once

#include "cli/Options.h"
#include "cli/Report.h"
#include "formula/Valfxy.h"
#include "integration/Calculation.h"
#include "integration/Integration.h"

namespace quadint::cli {

// The input's counts give the first partition when the user gave them
// (adaptive::CellsForCount); one cell otherwise. Raises what the integration raises.
Report RunAdaptive(const Options& options, Valfxy::ElemDrzewa* tree, const CalculationInput& input,
                   const SetGaugeFn& setGauge, char separator);

}  // namespace quadint::cli
