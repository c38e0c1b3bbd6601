/*
 * Builds the text by recursion, one call for each level of the tree, so the depth it can take is
 * bounded by the call stack.
 */
#include "tests/formula/TreeShape.h"

#include <cstdio>
#include <vector>

namespace {

std::string Name(std::uint8_t kind) {
    // Indexed by the kind's code, so the order must follow the codes; a code past the end prints
    // as "?" and its number.
    static const std::vector<std::string> names = {"END", "(",    ")",     "+",   "-",   "NEG",
                                                   "*",   "/",    "LN",    "ABS", "COS", "SIN",
                                                   "EXP", "SQRT", "ARCTG", "PI",  "X",   "Y"};
    return kind < names.size() ? names[kind] : "?" + std::to_string(kind);
}

}  // namespace

std::string TreeShape(const Valfxy::ElemDrzewa* n) {
    if (n->Kind == Valfxy::kNumber) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.21Lg", n->Value);
        return buf;
    }
    std::string s = Name(n->Kind);
    if (n->Left || n->Right) {
        s += "(";
        // The comma belongs to the left operand: a node with only a right one prints as "SIN(X)".
        if (n->Left) s += TreeShape(n->Left) + ",";
        if (n->Right) s += TreeShape(n->Right);
        s += ")";
    }
    return s;
}
