// The rules an integration can take, by the names quadint-cli's --rule gives them, and
// the rule a run takes when none is named.
#pragma once

#include <optional>
#include <string_view>

#include "formula/Valfxy.h"
#include "integration/Integration.h"
#include "integration/Rule.h"

namespace quadint::python {

// The rule of a name --rule takes ("trapezoid", "cc", "clenshaw-curtis", "adaptive");
// none for any other text.
std::optional<Rule> RuleNamed(std::string_view name);

// The rule of a run: the one named, or the one quadint-cli takes without --rule: for a
// tolerance run the rule chosen for f on B (adaptive::ChooseRuleForTolerance), else the
// trapezoid rule. The choice is made here and nowhere else in the module.
Rule ChooseRule(std::optional<Rule> named, bool tolerance, const Valfxy::ElemDrzewa* tree,
                const Corners& corners);

}  // namespace quadint::python
