// The formula as a program for ball evaluation: the compiled tree with its numbers
// taken as written (exact rationals), equal subtrees made one node (so that X*X, and
// C*X*X, hold a square, whose range never goes below 0, A-A is exactly 0 wherever A
// is defined, and A/ABS(A) is the step +-1, not a ratio of two ranges),
// the parts without X and Y set apart as constants, and the rest ordered for a small
// set of registers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "formula/Valfxy.h"
#include "proof/ArbTypes.h"

namespace quadint::proof {

enum class NodeKind : std::uint8_t {
    X,
    Y,
    Pi,
    Number,  // leaves
    Add,
    Sub,
    Neg,
    Mul,
    Div,
    Ln,
    Abs,
    Cos,
    Sin,
    Exp,
    Sqrt,
    Arctg,
    Square,  // A*A
    Zero,    // A-A: 0 where A is defined
    Sign,    // A/ABS(A) (or ABS(A)/A): a step, +-1 where A != 0
};

inline bool IsBinaryKind(NodeKind k) {
    return k == NodeKind::Add || k == NodeKind::Sub || k == NodeKind::Mul || k == NodeKind::Div;
}

// Where an instruction reads an operand.
struct Operand {
    enum class Source : std::uint8_t { Register, Constant, X, Y };
    Source source = Source::X;
    std::uint32_t index = 0;        // the register or the constant's slot
    std::uint32_t instruction = 0;  // Register: the instruction that wrote it
};

struct Instruction {
    NodeKind kind;
    bool nonnegative;   // the value is >= 0 by its form (ABS, SQRT, EXP, squares, ...)
    Operand a, b;       // b for the binary kinds only
    std::uint32_t out;  // the register written
};

// One constant: a leaf, or an operation on earlier constants (slots).
struct ConstantStep {
    NodeKind kind;
    bool nonnegative;
    std::uint32_t a = 0, b = 0;  // slots of the operands
    std::uint32_t number = 0;    // NodeKind::Number: the index into numbers
};

class FormulaProgram {
  public:
    // `text` is the formula the tree was compiled from; its numbers are read again
    // from it. Raises std::logic_error when the texts and the leaves disagree.
    FormulaProgram(const Valfxy::ElemDrzewa* tree, std::string_view text);

    const std::vector<Rational>& numbers() const { return numbers_; }
    const std::vector<ConstantStep>& constants() const { return constants_; }
    const std::vector<Instruction>& instructions() const { return instructions_; }
    std::uint32_t registers() const { return registers_; }
    Operand result() const { return result_; }
    bool usesX() const { return usesX_; }
    bool usesY() const { return usesY_; }

  private:
    std::vector<Rational> numbers_;
    std::vector<ConstantStep> constants_;
    std::vector<Instruction> instructions_;
    std::uint32_t registers_ = 0;
    Operand result_;
    bool usesX_ = false, usesY_ = false;
};

}  // namespace quadint::proof
