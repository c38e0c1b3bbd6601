// The paragraphs of --help that the window and the console share, so that both state
// the same facts in the same words.
#pragma once

#include <string>

namespace quadint {

// The formula language, as SkladniaFun reads it.
std::string FormulaLanguageHelp();

// How B is integrated or refused, as ClassifyRegion and RegionParts decide.
std::string RegionHelp();

// An "Exit status:" paragraph: status 0 as `success` says, the program's own statuses
// below and above 2 (lines laid out as the table's), and the status every quadint
// program shares, 2 for a wrong command line.
std::string ExitStatusHelp(const std::string& success, const std::string& below2,
                           const std::string& above2 = "");

}  // namespace quadint
