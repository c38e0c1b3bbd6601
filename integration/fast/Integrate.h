// The integration as the window and the console run it: the plain algorithm's result
// computed by the fast path.
//
// The fast path keeps three promises against the plain algorithm (IntegrateReference):
//   1. the same bits: the result and every level of the nested grids;
//   2. the first fault at the same node, with the same error;
//   3. the same gauge and message-pump calls in the same order (a stretch makes its
//      pump calls together at its end, a few milliseconds late at most).
// tests/integration/fast/IntegrateDifferentialTest.cpp holds it to them.
//
// Reading order:
//   formula/program/Program.h     the formula flattened into accumulator operations
//   formula/program/RunProgram.h  their interpreter, with Unchecked.h (operations that
//                                 only raise the processor's sticky flags) and
//                                 ExactPair.h (extended values as two doubles)
//   GridKernels.h, GridKernelLoops.h  the hot loops over one stretch of a row
//                                 (ConstantForm.h: the form they read constants in)
//   FastGrid.h/.cpp               a grid prepared: hoisted row and column values,
//                                 stretches, the flag test around each
//   CheckedNodes.h/.cpp           the node-by-node redo of a flagged stretch
//   StoredTerms.h, TermWorkers.h  helper threads computing terms ahead
//   Integrate.cpp                 the walks that tie them together
#pragma once

#include <cstdint>

#include "formula/Valfxy.h"
#include "integration/Integration.h"
#include "integration/RegionIntegration.h"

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
