/*
 * Builds a formula as text by walking down the grammar: Expression joins Terms, a Term joins
 * Factors, and a Factor may wrap another Expression. Each call passes depth - 1, so one nesting
 * uses up three levels. All choices draw on one shared generator, so the order of the draws
 * decides the text.
 */
#include "tests/integration/fast/RandomFormula.h"

#include <array>

std::string RandomFormula::Next(int depth) {
    return Expression(depth);
}

// ["-"] term {("+" | "-") term}
std::string RandomFormula::Expression(int depth) {
    std::string text = Pick(5) == 0 ? "-" : "";
    text += Term(depth - 1);
    const int more = depth > 0 ? Pick(3) : 0;
    for (int n = 0; n < more; ++n) {
        text += Pick(2) ? "+" : "-";
        text += Term(depth - 1);
    }
    return text;
}

// factor {("*" | "/") factor}
std::string RandomFormula::Term(int depth) {
    std::string text = Factor(depth - 1);
    const int more = depth > 0 ? Pick(3) : 0;
    for (int n = 0; n < more; ++n) {
        text += Pick(3) ? "*" : "/";
        text += Factor(depth - 1);
    }
    return text;
}

std::string RandomFormula::Factor(int depth) {
    static constexpr std::array<const char*, 7> kFunctions = {"LN",  "ABS",  "COS",  "SIN",
                                                              "EXP", "SQRT", "ARCTG"};
    // At depth 0 or below only cases 0 to 4 can be drawn. None of them calls Expression, which is
    // what ends the recursion.
    const int choice = depth > 0 ? Pick(10) : Pick(5);
    switch (choice) {
        case 0:
        case 1:
            return "X";
        case 2:
            return "Y";
        case 3:
            return Pick(4) == 0 ? "PI" : Number();
        case 4:
            return Pick(2) ? "X" : "Y";
        case 5:
        case 6:
            return "(" + Expression(depth - 1) + ")";
        default:
            return std::string(kFunctions[Pick(7)]) + "(" + Expression(depth - 1) + ")";
    }
}

std::string RandomFormula::Number() {
    std::string text = std::to_string(Pick(4) == 0 ? Pick(1000) : Pick(10));
    // No zero is padded in: 5 gives ".5", so ".05" cannot come up.
    if (Pick(2)) text += "." + std::to_string(Pick(100));
    return text;
}
