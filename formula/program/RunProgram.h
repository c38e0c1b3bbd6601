// Evaluates a flattened formula at one point with the unchecked operations: a fault
// only raises the processor's sticky flags (see Unchecked.h). Meant to be inlined into
// the loop over the points, where acc, the two waiting values, x and y stay in the
// floating-point registers.
#pragma once

#include <cmath>

#include "formula/program/Program.h"
#include "formula/program/Unchecked.h"

namespace Valfxy {

// With kCalls false the program must hold no library function: the loop then has no
// call in it, and nothing forces the registers out to memory.
// `extendedConstants` is Program::extendedConstants, `spill` room for Program::spillDepth values.
template <bool kCalls>
[[gnu::always_inline]] inline long double RunProgram(const Instruction* pc,
                                                     const long double* extendedConstants,
                                                     long double x, long double y,
                                                     long double* spill) {
    using namespace unchecked;
    long double acc = 0, s1 = 0, s2 = 0;
    for (;; ++pc) {
#define K pc->k.Value()
#define E extendedConstants[pc->extendedConstant]
// The default lets the compiler drop the range check of the jump table; -Wswitch-enum
// still names an operation without its case.
#pragma GCC diagnostic push
#pragma GCC diagnostic warning "-Wswitch-enum"
        switch (pc->op) {
#define VALFXY_CASE_LOAD(name, expr) \
    case Op::name:                   \
        acc = expr;                  \
        break;                       \
    case Op::Push##name:             \
        s2 = s1;                     \
        s1 = acc;                    \
        acc = expr;                  \
        break;
#define VALFXY_CASE(name, expr) \
    case Op::name:              \
        acc = expr;             \
        break;
#define VALFXY_CASE_POP(name, expr) \
    case Op::name:                  \
        acc = expr;                 \
        s1 = s2;                    \
        break;
#define VALFXY_CASE_CALL(name, expr) \
    case Op::name:                   \
        if constexpr (kCalls) {      \
            acc = expr;              \
            break;                   \
        } else {                     \
            __builtin_trap();        \
        }
            VALFXY_LOAD_OPS(VALFXY_CASE_LOAD)
            VALFXY_ACC_OPS(VALFXY_CASE)
            VALFXY_POP_OPS(VALFXY_CASE_POP)
            VALFXY_CALL_OPS(VALFXY_CASE_CALL)
            case Op::Spill:
                *spill++ = s2;
                break;
            case Op::Refill:
                s2 = *--spill;
                break;
            case Op::End:
                return acc;
            default:
                __builtin_unreachable();
        }
#pragma GCC diagnostic pop
#undef VALFXY_CASE_LOAD
#undef VALFXY_CASE
#undef VALFXY_CASE_POP
#undef VALFXY_CASE_CALL
#undef K
#undef E
    }
}

}  // namespace Valfxy
