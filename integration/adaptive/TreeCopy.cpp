#include "integration/adaptive/TreeCopy.h"

#include <utility>
#include <vector>

namespace quadint::adaptive {

TreeCopy::TreeCopy(const Valfxy::ElemDrzewa* tree) {
    // Each node is linked in as soon as it is made, so that UsunFun releases a partial
    // copy when an allocation fails.
    std::vector<std::pair<const Valfxy::ElemDrzewa*, Valfxy::ElemDrzewa**>> pending;
    try {
        if (tree) pending.emplace_back(tree, &root_);
        while (!pending.empty()) {
            const auto [from, to] = pending.back();
            pending.pop_back();
            *to = new Valfxy::ElemDrzewa{from->Kind, from->Value, nullptr, nullptr};
            if (from->Left) pending.emplace_back(from->Left, &(*to)->Left);
            if (from->Right) pending.emplace_back(from->Right, &(*to)->Right);
        }
    } catch (...) {
        Valfxy::UsunFun(root_);
        throw;
    }
}

TreeCopy::~TreeCopy() {
    Valfxy::UsunFun(root_);
}

}  // namespace quadint::adaptive
