// A flattened formula run at many points at once in double precision. Each operation
// is one loop over the points, so the dispatch is paid once per batch rather than once
// per point and the loops vectorise; LN, EXP, ARCTG, SIN and COS come from the vector
// math library where the build found it. For tolerance runs that ask for speed
// (`--precision double`): fixed grids and the plain algorithm never use it.
//
// The values differ from the 80-bit program's in their last bits and, where f cancels,
// in more: whoever sums them must measure that difference (NodeValues does) rather than
// assume it.
#pragma once

#include <cstddef>
#include <vector>

#include "formula/program/Program.h"

namespace Valfxy {

class DoubleBatch {
  public:
    static constexpr std::size_t kWidth = 64;  // points per Run

    explicit DoubleBatch(const Program& program);

    // out[k] = f(x[k], y[k]) for k < n <= kWidth. False when an operation raised a fault
    // flag (invalid, division by zero, overflow, underflow) or a value is not finite:
    // then out is not to be used, and the points must be computed in 80 bits, which
    // raises the plain algorithm's error or gives what double precision lost.
    bool Run(const double* x, const double* y, std::size_t n, double* out);

  private:
    struct Step {
        Op op;
        double constant;  // K, D or E, whichever the operation reads
    };
    std::vector<Step> code_;
    std::vector<double> buffers_;  // the waiting values and acc, kWidth each
    std::vector<double> x_, y_;    // the points, padded to an even count
};

}  // namespace Valfxy
