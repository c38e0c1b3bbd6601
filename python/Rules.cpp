/*
 * Looks a rule's name up in a constant table and settles a run's rule in order of cost: the
 * formula is examined only when no rule is named and a tolerance is given.
 */
#include "python/Rules.h"

#include <array>

#include "integration/adaptive/RuleForTolerance.h"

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
    // The match is exact and case-sensitive, so "CC" finds nothing.
    for (const NamedRule& r : kRules)
        if (name == r.name) return r.rule;
    return std::nullopt;
}

Rule ChooseRule(std::optional<Rule> named, bool tolerance, const Valfxy::ElemDrzewa* tree,
                const Corners& corners) {
    if (named) return *named;
    if (!tolerance) return Rule::Trapezoid;
    return adaptive::ChooseRuleForTolerance(tree, corners).rule;
}

}  // namespace quadint::python
