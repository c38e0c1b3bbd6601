// Evaluates a flattened formula at one point with the unchecked operations: a fault
// only raises the processor's sticky flags (see Unchecked.h). Meant to be inlined into
// the loop over the points, where acc, the waiting values, x and y stay in the
// floating-point registers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "formula/program/Program.h"
#include "formula/program/Unchecked.h"

namespace Valfxy {

// How a loop reads the constants it does not keep in registers: K and the values of the
// grid mapping. On some processors loading an extended value costs several times more
// than loading two doubles and subtracting them; on others the subtraction competes with
// the arithmetic for the one port that adds. Both give the same bits.
enum class ConstantForm : std::uint8_t { Pairs, Extended };

// What a loop that runs the program may assume, chosen when it is compiled.
struct RunShape {
    bool calls = true;      // the program may call the library (SIN, COS)
    bool functions = true;  // it may hold LN, EXP, ARCTG (their code needs registers)
    bool pushes = true;     // values may wait (s1, s2 and the spill stack are used)
    // Across a call only the waiting values the program still needs go to memory, each
    // into the slot `kept` points to (two of them), rather than every live register.
    bool keepLiveOnly = false;
    ConstantForm form = ConstantForm::Pairs;
};

// A coordinate kept as an exact pair in memory and read at each use, for loops with
// calls: around a call every extended value in a register is stored and loaded again,
// which costs more than loading two doubles where it is used.
struct PairInMemory {
    const ExactPair* pair;
    operator long double() const { return pair->Value(); }
};

// `Coordinate` is long double (x and y in registers) or PairInMemory.
// `extendedConstants` is Program::extendedConstants, `spill` room for Program::spillDepth
// values, `kept` room for two (read with keepLiveOnly only).
template <RunShape kShape, class Coordinate>
[[gnu::always_inline]] inline long double Run(const Instruction* pc,
                                              const long double* extendedConstants,
                                              const Coordinate x, const Coordinate y,
                                              long double* spill, long double* kept) {
    using namespace unchecked;
    long double acc = 0, s1 = 0, s2 = 0;
    for (;;) {
#define K \
    (kShape.form == ConstantForm::Pairs ? pc->k.Value() : extendedConstants[pc->extendedConstant])
#define D static_cast<long double>(pc->k.hi)
#define E extendedConstants[pc->extendedConstant]
// Each operation steps on and goes straight back to the dispatch. A step shared by all
// of them would be one block whose register order all operations shuffle their values
// into, and then out of again into the dispatch's: two shuffles an operation instead of
// one. (The compiler merges such identical tails unless told not to: the kernels are
// compiled with -fno-crossjumping -fno-tree-tail-merge.)
#define VALFXY_NEXT \
    ++pc;           \
    continue;
// The default lets the compiler drop the range check of the jump table; -Wswitch-enum
// still names an operation without its case.
#pragma GCC diagnostic push
#pragma GCC diagnostic warning "-Wswitch-enum"
        switch (pc->op) {
#define VALFXY_CASE_LOAD(name, expr)   \
    case Op::name:                     \
        acc = expr;                    \
        VALFXY_NEXT                    \
    case Op::Push##name:               \
        if constexpr (kShape.pushes) { \
            s2 = s1;                   \
            s1 = acc;                  \
            acc = expr;                \
            VALFXY_NEXT                \
        } else {                       \
            __builtin_unreachable();   \
        }
#define VALFXY_CASE(name, expr) \
    case Op::name:              \
        acc = expr;             \
        VALFXY_NEXT
#define VALFXY_CASE_FUNCTION(name, expr)  \
    case Op::name:                        \
        if constexpr (kShape.functions) { \
            acc = expr;                   \
            VALFXY_NEXT                   \
        } else {                          \
            __builtin_trap();             \
        }
#define VALFXY_CASE_POP(name, expr)    \
    case Op::name:                     \
        if constexpr (kShape.pushes) { \
            acc = expr;                \
            s1 = s2;                   \
            VALFXY_NEXT                \
        } else {                       \
            __builtin_unreachable();   \
        }
// With keepLiveOnly, s1 and s2 are given new values after the call on every path, so
// the compiler keeps nothing of them across it.
#define VALFXY_CASE_CALL(name, expr)                \
    case Op::name:                                  \
        if constexpr (!kShape.calls) {              \
            __builtin_trap();                       \
        } else if constexpr (kShape.keepLiveOnly) { \
            const unsigned waiting = pc->waiting;   \
            if (waiting >= 1) kept[0] = s1;         \
            if (waiting >= 2) kept[1] = s2;         \
            acc = expr;                             \
            s1 = waiting >= 1 ? kept[0] : 0.0L;     \
            s2 = waiting >= 2 ? kept[1] : 0.0L;     \
            VALFXY_NEXT                             \
        } else {                                    \
            acc = expr;                             \
            VALFXY_NEXT                             \
        }
            VALFXY_LOAD_OPS(VALFXY_CASE_LOAD)
            VALFXY_ACC_OPS(VALFXY_CASE)
            VALFXY_FUNCTION_OPS(VALFXY_CASE_FUNCTION)
            VALFXY_POP_OPS(VALFXY_CASE_POP)
            VALFXY_CALL_OPS(VALFXY_CASE_CALL)
            case Op::Spill:
                if constexpr (kShape.pushes) {
                    *spill++ = s2;
                    VALFXY_NEXT
                } else {
                    __builtin_unreachable();
                }
            case Op::Refill:
                if constexpr (kShape.pushes) {
                    s2 = *--spill;
                    VALFXY_NEXT
                } else {
                    __builtin_unreachable();
                }
            case Op::End:
                return acc;
            default:
                __builtin_unreachable();
        }
#pragma GCC diagnostic pop
#undef VALFXY_CASE_LOAD
#undef VALFXY_CASE
#undef VALFXY_CASE_FUNCTION
#undef VALFXY_CASE_POP
#undef VALFXY_CASE_CALL
#undef K
#undef D
#undef E
#undef VALFXY_NEXT
    }
}

// The program at (x, y), every operation possible, constants as pairs. With kCalls
// false the program must hold no library function: the loop then has no call in it,
// and nothing forces the registers out to memory.
template <bool kCalls>
[[gnu::always_inline]] inline long double RunProgram(const Instruction* pc,
                                                     const long double* extendedConstants,
                                                     long double x, long double y,
                                                     long double* spill) {
    return Run<RunShape{.calls = kCalls}>(pc, extendedConstants, x, y, spill, nullptr);
}

}  // namespace Valfxy
