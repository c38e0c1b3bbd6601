// A compiled formula flattened into a straight list of accumulator operations, for
// evaluating it at millions of points. It computes, operation for operation, what
// ValFun computes on the tree (the same extended operations on the same operands, so
// the same bits), but it reads no tree: X, Y and constants are operands of the
// operations that use them, constant subexpressions are folded, and each binary node
// evaluates its heavier side first so that at most a few values wait at a time.
//
// The layout: an accumulator `acc`, two waiting values in registers (`s1` on top, then
// `s2`) and, below them, a spill stack in memory. "Push" moves acc onto the waiting
// values; a pop operation combines the top waiting value with acc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formula/Valfxy.h"
#include "formula/program/ExactPair.h"

namespace Valfxy {

// clang-format off
// Operations that set acc from operands alone: X, Y, a constant K (an exact pair), an
// extended constant E (one that no pair holds, from Program::extendedConstants), and a
// binary operation on two of X, Y, K. Each has a twin that first pushes acc (see
// PushingLoad). Add and Mul list one order of each pair of operands only: they are
// commutative to the bit.
#define VALFXY_LOAD_OPS(M) \
    M(LoadX, x)            \
    M(LoadY, y)            \
    M(LoadK, K)            \
    M(LoadE, E)            \
    M(AddXX, x + x)        \
    M(AddXY, x + y)        \
    M(AddXK, x + K)        \
    M(AddYY, y + y)        \
    M(AddYK, y + K)        \
    M(MulXX, x * x)        \
    M(MulXY, x * y)        \
    M(MulXK, x * K)        \
    M(MulYY, y * y)        \
    M(MulYK, y * K)        \
    M(SubXX, x - x)        \
    M(SubXY, x - y)        \
    M(SubXK, x - K)        \
    M(SubYX, y - x)        \
    M(SubYY, y - y)        \
    M(SubYK, y - K)        \
    M(SubKX, K - x)        \
    M(SubKY, K - y)        \
    M(DivXX, x / x)        \
    M(DivXY, x / y)        \
    M(DivXK, x / K)        \
    M(DivYX, y / x)        \
    M(DivYY, y / y)        \
    M(DivYK, y / K)        \
    M(DivKX, K / x)        \
    M(DivKY, K / y)

// acc = acc op operand, the reversed acc = operand op acc, and the functions that need
// no library call (LN, EXP and ARCTG through their twins of the library's x87 code).
#define VALFXY_ACC_OPS(M)  \
    M(AddX, acc + x)       \
    M(AddY, acc + y)       \
    M(AddK, acc + K)       \
    M(SubX, acc - x)       \
    M(SubY, acc - y)       \
    M(SubK, acc - K)       \
    M(MulX, acc * x)       \
    M(MulY, acc * y)       \
    M(MulK, acc * K)       \
    M(DivX, acc / x)       \
    M(DivY, acc / y)       \
    M(DivK, acc / K)       \
    M(RSubX, x - acc)      \
    M(RSubY, y - acc)      \
    M(RSubK, K - acc)      \
    M(RDivX, x / acc)      \
    M(RDivY, y / acc)      \
    M(RDivK, K / acc)      \
    M(Neg, -acc)           \
    M(Abs, std::fabs(acc)) \
    M(Sqrt, Sqrt(acc))     \
    M(Ln, Ln(acc))         \
    M(Exp, Exp(acc))       \
    M(Arctg, Arctg(acc))

// acc = s1 op acc, and the reversed acc = acc op s1; s1 leaves the waiting values.
#define VALFXY_POP_OPS(M) \
    M(PopAdd, s1 + acc)   \
    M(PopSub, s1 - acc)   \
    M(PopMul, s1 * acc)   \
    M(PopDiv, s1 / acc)   \
    M(PopRSub, acc - s1)  \
    M(PopRDiv, acc / s1)

// Functions that call the mathematical library (see CallsLibrary).
#define VALFXY_CALL_OPS(M) \
    M(Cos, Cos(acc))       \
    M(Sin, Sin(acc))

#define VALFXY_ENUM_LOAD(name, expr) name, Push##name,
#define VALFXY_ENUM(name, expr) name,
enum class Op : std::uint8_t {
    VALFXY_LOAD_OPS(VALFXY_ENUM_LOAD)
    VALFXY_ACC_OPS(VALFXY_ENUM)
    VALFXY_POP_OPS(VALFXY_ENUM)
    VALFXY_CALL_OPS(VALFXY_ENUM)
    Spill,   // s2 goes to the spill stack (before a push that would drop it)
    Refill,  // s2 comes back from the spill stack (after a pop)
    End,
};
#undef VALFXY_ENUM_LOAD
#undef VALFXY_ENUM
// clang-format on

// Whether the operation calls the mathematical library: one of VALFXY_CALL_OPS.
constexpr bool CallsLibrary(Op op) {
#define VALFXY_CASE_LOAD(name, expr) \
    case Op::name:                   \
    case Op::Push##name:
#define VALFXY_CASE(name, expr) case Op::name:
    switch (op) {
        VALFXY_CALL_OPS(VALFXY_CASE)
        return true;
        VALFXY_LOAD_OPS(VALFXY_CASE_LOAD)
        VALFXY_ACC_OPS(VALFXY_CASE)
        VALFXY_POP_OPS(VALFXY_CASE)
        case Op::Spill:
        case Op::Refill:
        case Op::End:
            return false;
    }
#undef VALFXY_CASE_LOAD
#undef VALFXY_CASE
    return false;  // no operation
}

// The functions, inline or not, that cost as much as some tens of other operations.
constexpr bool Transcendental(Op op) {
    return CallsLibrary(op) || op == Op::Ln || op == Op::Exp || op == Op::Arctg;
}

// The twin of a load that first pushes acc onto the waiting values; nothing for an
// operation that is no load (a pushing one included).
constexpr std::optional<Op> PushingLoad(Op op) {
#define VALFXY_CASE_LOAD(name, expr) \
    case Op::name:                   \
        return Op::Push##name;       \
    case Op::Push##name:
#define VALFXY_CASE(name, expr) case Op::name:
    switch (op) {
        VALFXY_LOAD_OPS(VALFXY_CASE_LOAD)
        VALFXY_ACC_OPS(VALFXY_CASE)
        VALFXY_POP_OPS(VALFXY_CASE)
        VALFXY_CALL_OPS(VALFXY_CASE)
        case Op::Spill:
        case Op::Refill:
        case Op::End:
            return std::nullopt;
    }
#undef VALFXY_CASE_LOAD
#undef VALFXY_CASE
    return std::nullopt;
}

struct Instruction {
    Op op = Op::End;
    std::uint32_t extendedConstant = 0;  // LoadE: index into Program::extendedConstants
    ExactPair k;                         // the constant operand K
};

struct Program {
    std::vector<Instruction> code;               // ends with Op::End
    std::vector<long double> extendedConstants;  // the constants no exact pair holds (LoadE)
    bool usesX = false;
    bool usesY = false;
    bool callsLibrary = false;   // holds a function that calls the mathematical library
    std::size_t spillDepth = 0;  // the most values the spill stack holds at once
};

// The flattened form of a finished tree, or nothing when the tree breaks the node
// invariants (a kind outside 3..18, a missing or extra operand link), which only ValFun
// defines. Works without recursion, so any depth is fine; does not touch the tree.
std::optional<Program> Flatten(const ElemDrzewa* tree);

}  // namespace Valfxy
