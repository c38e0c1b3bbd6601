// The paragraphs of --help that the window and the console share, so that both state
// the same facts in the same words.
#pragma once

#include <string>

namespace quadint {

// The formula language, as SkladniaFun reads it.
std::string FormulaLanguageHelp();

// How B is integrated or refused, as ClassifyRegion and RegionParts decide.
std::string RegionHelp();

}  // namespace quadint
