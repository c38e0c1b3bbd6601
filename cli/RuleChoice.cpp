#include "cli/RuleChoice.h"

namespace quadint::cli {

Rule ChooseRule(const Options& options) {
    return options.ruleGiven ? options.rule : Rule::Trapezoid;
}

}  // namespace quadint::cli
