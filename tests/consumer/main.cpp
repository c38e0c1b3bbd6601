// Uses the engine's interface as outside code would; exits 0 when it works.
#include <exception>
#include <string>

#include "formula/Valfxy.h"

int main() {
    Valfxy::ElemDrzewa* tree = nullptr;
    Valfxy::SkladniaFun("sin(x)*y+PI", tree);
    const long double v = Valfxy::ValFun(tree, 0, 2);
    Valfxy::UsunFun(tree);
    tree = nullptr;
    try {
        Valfxy::SkladniaFun("(x", tree);
        return 1;
    } catch (const std::exception& e) {
        if (std::string(e.what()).find("Lokalizacja: 4 znak. ") == std::string::npos) return 1;
    }
    return v > 3.14L && v < 3.15L && tree == nullptr ? 0 : 1;
}
