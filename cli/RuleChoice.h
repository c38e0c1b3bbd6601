// Which rule a run takes: the one --rule names, or, for a tolerance run without --rule,
// the one chosen for the formula (integration/adaptive/RuleForTolerance.h). The console
// makes the choice here and nowhere else.
#pragma once

#include <string>

#include "cli/Options.h"
#include "formula/Valfxy.h"
#include "integration/Integration.h"

namespace quadint::cli {

// The rule --rule names; without it, for a tolerance run, cc or adaptive as chosen for f
// on B (why in *chosen, which stays empty when the rule was named), else the trapezoid
// rule.
Rule ChooseRule(const Options& options, const Valfxy::ElemDrzewa* tree, const Corners& corners,
                std::string* chosen = nullptr);

}  // namespace quadint::cli
