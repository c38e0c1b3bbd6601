#include "cli/RuleChoice.h"

namespace quadint::cli {

Rule ChooseRule(const Options& options) {
    return options.ruleGiven ? options.rule : Rule::Trapezoid;
}

const char* RuleName(Rule rule) {
    switch (rule) {
        case Rule::Trapezoid:
            return "trapezoid";
        case Rule::ClenshawCurtis:
            return "cc";
        case Rule::Adaptive:
            return "adaptive";
    }
    return "trapezoid";
}

}  // namespace quadint::cli
