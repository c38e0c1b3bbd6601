// A formula compiled once for the cell analysis: its tree made a directed acyclic graph
// (identical subtrees computed once, so that X*X, and (X-1)*(X-1) written twice, are
// squares that never go below 0, products and quotients of one base are its integer
// powers, 1/(t*t*t) = t^-3, and t / ABS(t) is recognised as a sign), constant parts
// folded, and the rest laid out as a flat list of register operations, the
// heavier operand of each node first, each register freed after its last use. The
// compiler walks the tree with its own stacks: a formula of any depth compiles.
#pragma once

#include <cstdint>
#include <vector>

#include "formula/Valfxy.h"
#include "integration/cells/Interval.h"

namespace quadint::cells {

// A value with its jets over a cell [u0, u1] x [v0, v1]: its range, its value at the
// cell's centre (a narrow enclosure), and enclosures of its first and second
// derivatives along u and along v; delta bounds what the rounding of the decimal
// constants can change it by.
struct Jet {
    Interval v, c, u1, u2, w1, w2;
    long double delta = 0;
};

enum class CellOp : std::uint8_t {
    Add,
    Sub,
    Neg,
    Mul,
    Power,
    Div,
    Sign,
    Ln,
    Abs,
    Cos,
    Sin,
    Exp,
    Sqrt,
    Arctg
};

struct CellInstruction {
    CellOp op;
    std::uint32_t result;       // a register
    std::uint32_t a, b;         // operands: registers, or constants with kConstantBit set
    std::int32_t exponent = 0;  // Power: a^exponent
};

// Whether a typed decimal (or PI) came out of its conversion rounded: more than 40
// significant bits. A short one, such as 2, 0.5 or 3.25, is exact.
bool RoundedDecimal(long double value);

class CellProgram {
  public:
    static constexpr std::uint32_t kConstantBit = 0x80000000u;
    static constexpr std::uint32_t kXRegister = 0, kYRegister = 1;

    // Compiles a tree SkladniaFun made. Raises only std::bad_alloc.
    static CellProgram Compile(const Valfxy::ElemDrzewa* tree);

    const std::vector<CellInstruction>& code() const { return code_; }
    const std::vector<Jet>& constants() const { return constants_; }
    std::uint32_t registers() const { return registers_; }
    std::uint32_t result() const { return result_; }
    // Flags that folded constant parts raise everywhere (LN of a negative constant...).
    unsigned constantFlags() const { return constantFlags_; }
    // Operations per cell, for budgets: at least 1.
    std::size_t cost() const { return code_.size() + 1; }

  private:
    std::vector<CellInstruction> code_;
    std::vector<Jet> constants_;
    std::uint32_t registers_ = 2;
    std::uint32_t result_ = kXRegister;
    unsigned constantFlags_ = 0;
};

}  // namespace quadint::cells
