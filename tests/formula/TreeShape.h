// A compact prefix rendering of a formula tree for comparisons in tests, e.g.
// "+(*(X,X),Y)"; numbers print with up to 21 significant digits.
#pragma once

#include <string>

#include "formula/Valfxy.h"

std::string TreeShape(const Valfxy::ElemDrzewa* node);

// Owns a compiled tree for the length of a test.
struct Tree {
    Valfxy::ElemDrzewa* root = nullptr;
    Tree() = default;
    explicit Tree(std::string_view text) { Valfxy::SkladniaFun(text, root); }
    ~Tree() {
        if (root) Valfxy::UsunFun(root);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
};
