// The double integral of a compiled formula over the quadrilateral P1..P4 by the
// composite trapezoidal rule on a bilinearly mapped XCount x YCount grid. No GUI: the
// window (and the console) supply the gauge and the message pump as operations.
#pragma once

#include <cstdint>
#include <functional>

#include "formula/Valfxy.h"

namespace quadint {

// Sets the progress gauge to a position 0..10000.
using SetGaugeFn = std::function<void(std::uint64_t position)>;
// Processes pending window messages once.
using ProcessMessagesFn = std::function<void()>;

struct Corners {
    long double x1, y1, x2, y2, x3, y3, x4, y4;
};

// The plain algorithm: ValFun per node, i outer, j inner, sum = (v * J) * w + sum.
long double IntegrateReference(Valfxy::ElemDrzewa* tree, std::uint64_t XCount, std::uint64_t YCount,
                               const Corners& p, const SetGaugeFn& setGauge,
                               const ProcessMessagesFn& processMessages);

}  // namespace quadint
