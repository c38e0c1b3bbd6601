// The integration as the window and the console run it: the plain algorithm's result
// computed by the fast path.
#pragma once

#include <cstdint>

#include "formula/Valfxy.h"
#include "window/core/Integration.h"

namespace quadint {

// The integral as the window and the console compute it. `threads` = 0 uses every
// core; the result, the first fault and the calls of the two operations are those of
// IntegrateReference, to the bit.
long double Integrate(Valfxy::ElemDrzewa* tree, std::uint64_t XCount, std::uint64_t YCount,
                      const Corners& p, const SetGaugeFn& setGauge,
                      const ProcessMessagesFn& processMessages, unsigned threads = 0);

}  // namespace quadint
