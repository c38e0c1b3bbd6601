// How the formula's text splits into symbols: the compiler reads it this way, and the
// proof reads its number texts again the same way.
#pragma once

#include <cstddef>

namespace Valfxy {

// A word (a function's or a constant's name) is read up to this many characters.
inline constexpr std::size_t kSymbolLength = 5;

// The characters that end a word: the end marker, a space, a bracket, an operator.
constexpr bool IsDelimiter(char c) {
    switch (c) {
        case '\0':
        case ' ':
        case '(':
        case ')':
        case '*':
        case '+':
        case '-':
        case '/':
            return true;
        default:
            return false;
    }
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace Valfxy
