// A first estimator; the measured one replaces it.
#include "window/core/Estimate.h"

#include <cmath>

namespace quadint {

// Compares neighbouring levels, finest first, and gives what their number allows: no error from
// one, a plain difference from two, an extrapolation from three if the order fits.
ErrorEstimate EstimateError(const Levels& levels) {
    ErrorEstimate e;
    e.trapezoid = levels.value[0];
    e.levels = levels.count;
    if (levels.count < 2) {
        e.reason = "the counts do not halve evenly, so no coarser grid shares their nodes";
        return e;
    }
    const long double d0 = levels.value[0] - levels.value[1];
    e.regime = Regime::NotSmooth;
    e.error = std::fabs(d0);
    if (levels.count < 3) {
        e.reason = "two levels only: no order of convergence can be observed";
        return e;
    }
    const long double d1 = levels.value[1] - levels.value[2];
    // Doubling h multiplies an h^2 error by 4, so d1/d0 near 4 means order 2: values 1.01, 1.04,
    // 1.16 give -0.03 and -0.12.
    const double order = static_cast<double>(std::log2(std::fabs(d1 / d0)));
    e.observedOrder = order;
    if (std::fabs(order - 2) > 0.25) {
        e.reason = "the levels do not converge as h^2";
        return e;
    }
    e.regime = Regime::Smooth;
    // A third of d0 estimates the finest level's error, then doubled: 0.02 in that example, where
    // r0 and r1 both come to 1.
    e.error = std::fabs(d0) / 3 * 2;
    const long double r0 = levels.value[0] + d0 / 3;
    const long double r1 = levels.value[1] + d1 / 3;
    e.extrapolated = r0;
    e.extrapolatedError = std::fabs(r0 - r1);
    return e;
}

const char* RegimeName(Regime regime) {
    switch (regime) {
        case Regime::Smooth:
            return "smooth";
        case Regime::NotSmooth:
            return "not smooth or not resolved";
        case Regime::None:
            return "none";
    }
    return "none";
}

}  // namespace quadint
