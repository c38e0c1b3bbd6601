/*
 * Settles the rule of a run, analysing the formula and region only when a tolerance is set and no
 * rule was named.
 */
#include "cli/RuleChoice.h"

#include "integration/adaptive/RuleForTolerance.h"

namespace quadint::cli {

Rule ChooseRule(const Options& options, const Valfxy::ElemDrzewa* tree, const Corners& corners,
                std::string* chosen) {
    if (options.ruleGiven || !options.tolerance) return options.rule;
    const adaptive::RuleForTolerance choice = adaptive::ChooseRuleForTolerance(tree, corners);
    if (chosen) *chosen = choice.why;
    return choice.rule;
}

}  // namespace quadint::cli
