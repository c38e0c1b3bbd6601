// Which rule a run takes: the one --rule names, or, for a tolerance run without --rule,
// the one chosen for it. The choice is made here and nowhere else.
#pragma once

#include "cli/Options.h"

namespace quadint::cli {

// The rule --rule names; without it, the trapezoid rule.
Rule ChooseRule(const Options& options);

}  // namespace quadint::cli
