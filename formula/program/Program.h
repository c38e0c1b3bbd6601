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
// Operations that set acc from operands alone: X, Y, a constant K (an exact pair), a
// constant D exact in a double (the operation reads it from memory as its operand), an
// extended constant E (one that no pair holds), and a binary operation on two of X, Y,
// K, D. Each has a twin that first pushes acc (see PushingLoad). Add and Mul list one
// order of each pair of operands only: they are commutative to the bit.
#define VALFXY_LOAD_OPS(M) \
    M(LoadX, x)            \
    M(LoadY, y)            \
    M(LoadK, K)            \
    M(LoadD, D)            \
    M(LoadE, E)            \
    M(AddXX, x + x)        \
    M(AddXY, x + y)        \
    M(AddXK, x + K)        \
    M(AddXD, x + D)        \
    M(AddYY, y + y)        \
    M(AddYK, y + K)        \
    M(AddYD, y + D)        \
    M(MulXX, x * x)        \
    M(MulXY, x * y)        \
    M(MulXK, x * K)        \
    M(MulXD, x * D)        \
    M(MulYY, y * y)        \
    M(MulYK, y * K)        \
    M(MulYD, y * D)        \
    M(SubXX, x - x)        \
    M(SubXY, x - y)        \
    M(SubXK, x - K)        \
    M(SubXD, x - D)        \
    M(SubYX, y - x)        \
    M(SubYY, y - y)        \
    M(SubYK, y - K)        \
    M(SubYD, y - D)        \
    M(SubKX, K - x)        \
    M(SubKY, K - y)        \
    M(SubDX, D - x)        \
    M(SubDY, D - y)        \
    M(DivXX, x / x)        \
    M(DivXY, x / y)        \
    M(DivXK, x / K)        \
    M(DivXD, x / D)        \
    M(DivYX, y / x)        \
    M(DivYY, y / y)        \
    M(DivYK, y / K)        \
    M(DivYD, y / D)        \
    M(DivKX, K / x)        \
    M(DivKY, K / y)        \
    M(DivDX, D / x)        \
    M(DivDY, D / y)

// acc = acc op operand, the reversed acc = operand op acc, and the functions that are a
// single instruction.
#define VALFXY_ACC_OPS(M)  \
    M(AddX, acc + x)       \
    M(AddY, acc + y)       \
    M(AddK, acc + K)       \
    M(AddD, acc + D)       \
    M(SubX, acc - x)       \
    M(SubY, acc - y)       \
    M(SubK, acc - K)       \
    M(SubD, acc - D)       \
    M(MulX, acc * x)       \
    M(MulY, acc * y)       \
    M(MulK, acc * K)       \
    M(MulD, acc * D)       \
    M(DivX, acc / x)       \
    M(DivY, acc / y)       \
    M(DivK, acc / K)       \
    M(DivD, acc / D)       \
    M(RSubX, x - acc)      \
    M(RSubY, y - acc)      \
    M(RSubK, K - acc)      \
    M(RSubD, D - acc)      \
    M(RDivX, x / acc)      \
    M(RDivY, y / acc)      \
    M(RDivK, K / acc)      \
    M(RDivD, D / acc)      \
    M(Neg, -acc)           \
    M(Abs, std::fabs(acc)) \
    M(Sqrt, Sqrt(acc))

// The functions computed inline by twins of the library's x87 code (see Unchecked.h).
#define VALFXY_FUNCTION_OPS(M) \
    M(Ln, Ln(acc))             \
    M(Exp, Exp(acc))           \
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
    VALFXY_FUNCTION_OPS(VALFXY_ENUM)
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
        VALFXY_FUNCTION_OPS(VALFXY_CASE)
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

// Whether the operation is one of VALFXY_FUNCTION_OPS.
constexpr bool InlineFunction(Op op) {
    return op == Op::Ln || op == Op::Exp || op == Op::Arctg;
}

// The functions, inline or not, that cost as much as some tens of other operations.
constexpr bool Transcendental(Op op) {
    return CallsLibrary(op) || InlineFunction(op);
}

// The twin of a load that first pushes acc onto the waiting values; nothing for an
// operation that is no load (a pushing one included).
constexpr std::optional<Op> PushingLoad(Op op) {
#define VALFXY_CASE_LOAD(name, expr) \
    case Op::name:                   \
        return Op::Push##name;       \
    case Op::Push##name:             \
        return std::nullopt;
#define VALFXY_CASE(name, expr) case Op::name:
    switch (op) {
        VALFXY_LOAD_OPS(VALFXY_CASE_LOAD)
        VALFXY_ACC_OPS(VALFXY_CASE)
        VALFXY_FUNCTION_OPS(VALFXY_CASE)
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
    // A call: how many values wait in the registers s1, s2 (0 to 2), all of which the
    // program needs after it.
    std::uint8_t waiting = 0;
    // E, and K as an extended value: index into Program::extendedConstants.
    std::uint32_t extendedConstant = 0;
    ExactPair k;  // the constant operand K, or D in k.hi
};

struct Program {
    std::vector<Instruction> code;  // ends with Op::End
    // The E constants, and the K constants again, for a run that loads them as extended
    // values.
    std::vector<long double> extendedConstants;
    bool usesX = false;
    bool usesY = false;
    bool callsLibrary = false;     // holds a function that calls the mathematical library
    bool inlineFunctions = false;  // holds one of VALFXY_FUNCTION_OPS
    bool pushes = false;           // a value ever waits (s1 is used)
    std::size_t spillDepth = 0;    // the most values the spill stack holds at once
};

// The flattened form of a finished tree, or nothing when the tree breaks the node
// invariants (a kind outside 3..18, a missing or extra operand link), which only ValFun
// defines. Works without recursion, so any depth is fine; does not touch the tree.
std::optional<Program> Flatten(const ElemDrzewa* tree);

}  // namespace Valfxy
