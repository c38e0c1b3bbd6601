// A compact prefix rendering of a formula tree for comparisons in tests, e.g.
// "+(*(X,X),Y)"; numbers print with up to 21 significant digits.
#pragma once

#include <string>

#include "formula/OwnedTree.h"
#include "formula/Valfxy.h"

std::string TreeShape(const Valfxy::ElemDrzewa* node);

// Owns a compiled tree for the length of a test.
using Tree = Valfxy::OwnedTree;
