// The rules that integrate over B, one type for the console, the refinement and the
// Python module, with the names --rule and --json use.
#pragma once

namespace quadint {

// Trapezoid: the composite trapezoid rule (the window's, on a fixed grid or refined);
// ClenshawCurtis: its tensor product on the same mapped square; Adaptive: the cells'
// rule, which needs a tolerance.
enum class Rule { Trapezoid, ClenshawCurtis, Adaptive };

// "trapezoid", "cc", "adaptive".
const char* RuleName(Rule rule);

}  // namespace quadint
