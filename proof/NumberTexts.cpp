// A second reading of the formula's symbols that keeps the number texts. It follows
// the compiler's scanner step for step (spaces skipped, a digit starts a number, a word
// runs to a delimiter or to five characters, the end marker or the text's end stops
// it); the caller checks the texts against the tree's leaves, count and value, so a
// scanner that drifted from the compiler's fails loudly instead of reading the wrong
// numbers.
#include "proof/NumberTexts.h"

#include <cstddef>

#include "formula/Symbols.h"

namespace quadint::proof {

using Valfxy::IsDelimiter;
using Valfxy::IsDigit;
using Valfxy::kSymbolLength;

std::vector<std::string> ScanNumberTexts(std::string_view text) {
    std::vector<std::string> numbers;
    std::size_t i = 0;  // 0-based: the compiler's position - 1
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    for (;;) {
        while (at(i) == ' ') ++i;
        const char first = at(i);
        if (first == '\0') return numbers;
        if (IsDigit(first)) {
            const std::size_t start = i;
            while (IsDigit(at(i))) ++i;
            if (at(i) == '.') {
                ++i;
                while (IsDigit(at(i))) ++i;
            }
            numbers.emplace_back(text.substr(start, i - start));
            continue;
        }
        // A symbol: one delimiter, or a word up to a delimiter or five characters.
        for (std::size_t length = 1;; ++length) {
            const char c = at(i);
            ++i;
            if (IsDelimiter(c) || length == kSymbolLength || IsDelimiter(at(i))) break;
        }
    }
}

std::vector<const Valfxy::ElemDrzewa*> NumberLeaves(const Valfxy::ElemDrzewa* tree) {
    std::vector<const Valfxy::ElemDrzewa*> leaves;
    // Right first onto the stack, so that the left subtree comes out first.
    std::vector<const Valfxy::ElemDrzewa*> stack = {tree};
    while (!stack.empty()) {
        const Valfxy::ElemDrzewa* node = stack.back();
        stack.pop_back();
        if (node->Kind == Valfxy::kNumber) leaves.push_back(node);
        if (node->Right) stack.push_back(node->Right);
        if (node->Left) stack.push_back(node->Left);
    }
    return leaves;
}

}  // namespace quadint::proof
