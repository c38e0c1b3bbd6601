// The texts of a formula's numbers, in the order of the text, which is the order of the
// compiled tree's number leaves from left to right: the tree keeps only their nearest
// extended values, --prove takes them as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formula/Valfxy.h"

namespace quadint::proof {

// The number texts of a formula that compiles (SkladniaFun accepted `text`), read with
// the compiler's own reading of symbols and numbers.
std::vector<std::string> ScanNumberTexts(std::string_view text);

// The number leaves of the tree from left to right.
std::vector<const Valfxy::ElemDrzewa*> NumberLeaves(const Valfxy::ElemDrzewa* tree);

}  // namespace quadint::proof
