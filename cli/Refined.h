// The runs that choose their own grid: --tol (refine until the estimate meets the
// tolerance) and --rule cc (the Clenshaw-Curtis rule).
#pragma once

#include "cli/Options.h"
#include "cli/Report.h"
#include "formula/Valfxy.h"
#include "integration/Calculation.h"
#include "integration/Integration.h"

namespace quadint::cli {

// The input's counts are the start (Options::countsGiven tells whether the user gave
// them); the estimate line is written with the console's decimal separator. Raises what
// the integration raises.
Report RunRefined(const Options& options, Valfxy::ElemDrzewa* tree, const CalculationInput& input,
                  const SetGaugeFn& setGauge, char decimalSeparator);

}  // namespace quadint::cli
