// Which rule a tolerance run takes when none is named: the one that, on what the cell
// analysis says of the formula over B, reaches a tolerance with the fewer evaluations.
// Measured at 1e-10 (bench/accuracy, README): on the smooth accuracy families the nested
// Clenshaw-Curtis grids need fewer evaluations than the adaptive rule in 44 of 80 cases
// (289 or 1,089 where the adaptive rule needs 960 to 1,600), the adaptive rule in the
// others; on kinks, steps, narrow peaks, aliasing waves and poles only the adaptive rule
// reaches the tolerance, or says why not, with fewer evaluations. So: Clenshaw-Curtis
// where f is smooth across B and a kChoiceCount x kChoiceCount Clenshaw-Curtis grid
// resolves it (the cells' resolution test) on bounds tight enough to judge (their
// input-rounding term at most 2^-30 of |f J| at five points), the adaptive rule
// otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "formula/Valfxy.h"
#include "integration/Integration.h"
#include "integration/Rule.h"

namespace quadint::adaptive {

inline constexpr std::uint64_t kChoiceCount = 16;

struct RuleForTolerance {
    Rule rule = Rule::Adaptive;  // or Rule::ClenshawCurtis
    std::string why;             // "f is smooth and resolved across B", "f has a kink"...
};

// Raises only std::bad_alloc; a crossed B (which either rule refuses) gets the adaptive
// rule.
RuleForTolerance ChooseRuleForTolerance(const Valfxy::ElemDrzewa* tree, const Corners& p);

}  // namespace quadint::adaptive
