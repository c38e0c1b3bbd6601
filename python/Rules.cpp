#include "python/Rules.h"

#include <array>

namespace quadint::python {
namespace {

struct NamedRule {
    const char* name;
    Rule rule;
};
// The first name of each rule is the one the output gives it.
constexpr std::array kRules{
    NamedRule{"trapezoid", Rule::Trapezoid},
    NamedRule{"cc", Rule::ClenshawCurtis},
    NamedRule{"clenshaw-curtis", Rule::ClenshawCurtis},
    NamedRule{"adaptive", Rule::Adaptive},
};

}  // namespace

std::optional<Rule> RuleNamed(std::string_view name) {
    for (const NamedRule& r : kRules)
        if (name == r.name) return r.rule;
    return std::nullopt;
}

Rule ChooseRule(std::optional<Rule> named, bool /*tolerance*/) {
    // quadint-cli without --rule: the trapezoid rule, a fixed grid or refined.
    return named.value_or(Rule::Trapezoid);
}

}  // namespace quadint::python
