// Owns a compiled formula: compiles on construction, releases with UsunFun on
// destruction. For callers that hold a tree for a scope; the window keeps its tree in a
// plain link, as it replaces it by hand.
#pragma once

#include <string_view>

#include "formula/Valfxy.h"

namespace Valfxy {

class OwnedTree {
  public:
    // Raises what SkladniaFun raises; nothing is then owned.
    explicit OwnedTree(std::string_view text) { SkladniaFun(text, root_); }
    ~OwnedTree() {
        if (root_) UsunFun(root_);
    }
    OwnedTree(const OwnedTree&) = delete;
    OwnedTree& operator=(const OwnedTree&) = delete;

    ElemDrzewa* root() const { return root_; }

  private:
    ElemDrzewa* root_ = nullptr;
};

}  // namespace Valfxy
