// The value of a formula number: digits, optionally "." and more digits.
#pragma once

#include <string_view>

namespace Valfxy {

// The integer formed by all the digits divided by ten to the number of digits after
// the point, rounded once to the nearest extended value whatever the locale. A value
// beyond the extended range raises platform::EOverflow; one below it rounds to a
// denormal or 0.
long double NumberValue(std::string_view digits);

}  // namespace Valfxy
