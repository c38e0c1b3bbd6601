/*
 * Hands every integration to the plain reference loop, so the two agree bit for bit; the thread
 * count changes nothing.
 */
#include "window/Integration.h"

namespace quadint {

long double Integrate(Valfxy::ElemDrzewa* tree, std::uint64_t XCount, std::uint64_t YCount,
                      const Corners& p, const SetGaugeFn& setGauge,
                      const ProcessMessagesFn& processMessages, unsigned /*threads*/) {
    return IntegrateReference(tree, XCount, YCount, p, setGauge, processMessages);
}

}  // namespace quadint
