// The rules that integrate over B, one type for the console, the refinement and the
// Python module, with the names --rule and --json use.
#pragma once

namespace quadint {

// Trapezoid: the composite trapezoid rule (the window's, on a fixed grid or refined);
// ClenshawCurtis: its tensor product on the same mapped square; Adaptive: the cells'
// rule, which needs a tolerance.
enum class Rule { Trapezoid, ClenshawCurtis, Adaptive };

// How a tolerance run evaluates f: in 80 bits as everything else does, or in double
// precision, many points at once (formula/program/DoubleBatch.h), for speed.
enum class Precision { Extended, Double };

// "extended", "double".
const char* PrecisionName(Precision precision);

// "trapezoid", "cc", "adaptive".
const char* RuleName(Rule rule);

}  // namespace quadint
