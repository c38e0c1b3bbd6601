/*
 * Spells enumerators as string literals, which callers may keep and must not free.
 */
#include "integration/Rule.h"

namespace quadint {

const char* RuleName(Rule rule) {
    switch (rule) {
        case Rule::Trapezoid:
            return "trapezoid";
        case Rule::ClenshawCurtis:
            return "cc";
        case Rule::Adaptive:
            return "adaptive";
    }
    // Reached only for a value outside the enumerators, as each case returns.
    return "trapezoid";
}

const char* PrecisionName(Precision precision) {
    return precision == Precision::Double ? "double" : "extended";
}

}  // namespace quadint
