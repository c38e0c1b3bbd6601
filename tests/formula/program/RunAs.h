// A flattened program run the way one grid loop runs it, for the tests and the fuzz
// target that compare every run shape with ValFun.
#pragma once

#include "formula/program/ExactPair.h"
#include "formula/program/Program.h"
#include "formula/program/RunProgram.h"

namespace program_test {

// x and y in registers, or (kInMemory) as exact pairs in memory; `scratch` holds the two
// kept values, then the spill stack.
template <Valfxy::RunShape kShape, bool kInMemory>
long double RunAs(const Valfxy::Program& p, long double x, long double y, long double* scratch) {
    if constexpr (kInMemory) {
        const Valfxy::ExactPair xy[2] = {Valfxy::Split(x), Valfxy::Split(y)};
        return Valfxy::Run<kShape>(p.code.data(), p.extendedConstants.data(),
                                   Valfxy::PairInMemory{&xy[0]}, Valfxy::PairInMemory{&xy[1]},
                                   scratch + 2, scratch);
    } else {
        return Valfxy::Run<kShape>(p.code.data(), p.extendedConstants.data(), x, y, scratch + 2,
                                   scratch);
    }
}

}  // namespace program_test
