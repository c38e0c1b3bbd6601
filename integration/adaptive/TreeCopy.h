// A private copy of a compiled formula. ValFun writes each operator's result into its
// node, so one tree serves one thread: each helper thread of the adaptive rule evaluates
// its own copy (the same nodes, so the same bits and the same errors).
#pragma once

#include "formula/Valfxy.h"

namespace quadint::adaptive {

class TreeCopy {
  public:
    // Copies without recursion (a formula may be a megabyte deep). Raises std::bad_alloc,
    // with nothing kept.
    explicit TreeCopy(const Valfxy::ElemDrzewa* tree);
    ~TreeCopy();
    TreeCopy(const TreeCopy&) = delete;
    TreeCopy& operator=(const TreeCopy&) = delete;

    Valfxy::ElemDrzewa* root() const { return root_; }

  private:
    Valfxy::ElemDrzewa* root_ = nullptr;
};

}  // namespace quadint::adaptive
