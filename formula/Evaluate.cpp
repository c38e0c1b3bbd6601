// ValFun and UsunFun. Both must survive trees of any depth (a formula may be a
// megabyte long) without using the call stack in proportion to it, and ValFun may not
// allocate: shallow trees take the plain recursion, deep ones a pointer-reversal walk.
#include "formula/Arithmetic.h"
#include "formula/Valfxy.h"

namespace Valfxy {
namespace {

struct Point {
    long double x;
    long double y;
};

// Recursion deeper than this hands the subtree to Walk.
constexpr unsigned kMaxRecursion = 1000;

// Marks in Kind for a node whose link points back to its parent during Walk.
constexpr std::uint8_t kLeftReversed = 0x80;
constexpr std::uint8_t kRightReversed = 0x40;
constexpr std::uint8_t kMarks = kLeftReversed | kRightReversed;

long double Leaf(const ElemDrzewa* n, const Point& p) {
    switch (n->Kind) {
        case kX:
            return p.x;
        case kY:
            return p.y;
        default:
            return n->Value;
    }
}

// Puts back the links reversed on the path from `parent` up to the root of the walk.
void RestorePath(ElemDrzewa* parent, ElemDrzewa* child) {
    while (parent) {
        ElemDrzewa* up;
        if (parent->Kind & kLeftReversed) {
            up = parent->Left;
            parent->Left = child;
        } else {
            up = parent->Right;
            parent->Right = child;
        }
        parent->Kind &= static_cast<std::uint8_t>(~kMarks);
        child = parent;
        parent = up;
    }
}

// Evaluates a tree of any depth in constant stack space (Deutsch-Schorr-Waite): on the
// way down each link is turned to point to the node's parent, on the way up it is put
// back. A binary node keeps its left result in Value while the right side runs. If an
// operation faults, the path is restored before the error leaves.
long double Walk(ElemDrzewa* root, const Point& p) {
    ElemDrzewa* parent = nullptr;
    ElemDrzewa* node = root;
    for (;;) {
        while (node->Right) {
            ElemDrzewa* child;
            if (node->Left) {
                child = node->Left;
                node->Left = parent;
                node->Kind |= kLeftReversed;
            } else {
                child = node->Right;
                node->Right = parent;
                node->Kind |= kRightReversed;
            }
            parent = node;
            node = child;
        }
        long double value = Leaf(node, p);
        for (;;) {
            if (!parent) return value;
            if (parent->Kind & kLeftReversed) {
                ElemDrzewa* up = parent->Left;
                parent->Left = node;
                parent->Kind = static_cast<std::uint8_t>((parent->Kind & ~kMarks) | kRightReversed);
                parent->Value = value;  // the left operand, until the node is computed
                node = parent->Right;
                parent->Right = up;
                break;  // descend into the right operand
            }
            ElemDrzewa* up = parent->Right;
            parent->Right = node;
            parent->Kind &= static_cast<std::uint8_t>(~kMarks);
            try {
                value = arith::Apply(parent->Kind, parent->Value, value, parent->Value);
            } catch (...) {
                RestorePath(up, parent);
                throw;
            }
            parent->Value = value;
            node = parent;
            parent = up;
        }
    }
}

long double Eval(ElemDrzewa* n, const Point& p, unsigned depth) {
    if (!n->Right) return Leaf(n, p);
    if (depth >= kMaxRecursion) return Walk(n, p);
    long double left = 0;
    if (n->Left) left = Eval(n->Left, p, depth + 1);
    const long double right = Eval(n->Right, p, depth + 1);
    return n->Value = arith::Apply(n->Kind, left, right, n->Value);
}

}  // namespace

long double ValFun(ElemDrzewa* tree, long double x, long double y) {
    const Point p{x, y};
    return Eval(tree, p, 0);
}

// Releases the nodes left to right without recursion: while a node has a left
// subtree, rotate it up; a node without one is released and its right side follows.
void UsunFun(ElemDrzewa* tree) {
    while (tree) {
        if (ElemDrzewa* left = tree->Left) {
            tree->Left = left->Right;
            left->Right = tree;
            tree = left;
        } else {
            ElemDrzewa* right = tree->Right;
            delete tree;
            tree = right;
        }
    }
}

}  // namespace Valfxy
