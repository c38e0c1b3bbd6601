// The integration as the window and the console run it: the plain algorithm's result
// computed by the fast path.
#pragma once

#include <cstdint>

#include "formula/Valfxy.h"
#include "window/core/Integration.h"
#include "window/core/RegionIntegration.h"

namespace quadint {

// The integral over the quadrilateral P1..P4 by the four-corner mapping. `threads` = 0
// uses every core; the result, the levels, the first fault and the calls of the two
// operations are those of IntegrateReference, to the bit.
long double Integrate(Valfxy::ElemDrzewa* tree, std::uint64_t XCount, std::uint64_t YCount,
                      const Corners& p, const SetGaugeFn& setGauge,
                      const ProcessMessagesFn& processMessages, unsigned threads = 0,
                      Levels* levels = nullptr);

// The integral over the region B the corners describe, as the window and the console
// compute it (see RegionIntegration.h): a crossed B is refused, a non-convex one split
// into two triangles, any other integrated by Integrate.
RegionIntegral IntegrateRegion(Valfxy::ElemDrzewa* tree, std::uint64_t XCount, std::uint64_t YCount,
                               const Corners& p, const SetGaugeFn& setGauge,
                               const ProcessMessagesFn& processMessages, unsigned threads = 0);

}  // namespace quadint
