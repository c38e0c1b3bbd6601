// The plain integration: ValFun per node, every operation checked as the processor
// would trap it. Integrate must agree with it to the bit; tests compare the two.
#include "formula/Arithmetic.h"
#include "integration/Integration.h"
#include "integration/LevelSums.h"
#include "integration/NodeTerm.h"

namespace quadint {

using namespace Valfxy::arith;

long double IntegrateReference(Valfxy::ElemDrzewa* tree, std::uint64_t XCount, std::uint64_t YCount,
                               const Corners& p, const SetGaugeFn& setGauge,
                               const ProcessMessagesFn& processMessages, Levels* levels) {
    // The grid covers the square from -1 to 1 in xi and eta: XCount = 4 gives hX = 0.5 and xi =
    // -1, -0.5, 0, 0.5, 1.
    const long double hX = Div(2, static_cast<long double>(XCount));
    const long double hY = Div(2, static_cast<long double>(YCount));
    const bool showProgress = MovesGauge(XCount, YCount);
    long double sum = 0;
    // With a count of 1 every row level is 0, so nested.Add returns without summing.
    LevelSums nested{levels ? LevelCount(XCount, YCount) : 1};

    // The exit test stands at the end of the body so that the last line i == XCount is included
    // and i never steps past it, even at 2^64 - 1.
    for (std::uint64_t i = 0;; ++i) {
        const long double xi = Sub(Mul(hX, static_cast<long double>(i)), 1);
        const int rowLevel = nested.RowLevel(i);
        for (std::uint64_t j = 0;; ++j) {
            const long double eta = Sub(Mul(hY, static_cast<long double>(j)), 1);

            const long double term = NodeTerm(tree, p, xi, eta, i, j, XCount, YCount);
            // Rounding depends on the order of the additions, so changing it can change the last
            // bits.
            sum = Add(term, sum);
            nested.Add(term, rowLevel, j);

            if (j % kPumpInterval == 0) processMessages();
            if (j == YCount) break;
        }
        if (showProgress) setGauge(GaugeAfterRow(i, XCount));
        processMessages();
        if (i == XCount) break;
    }
    setGauge(0);
    // The weights 4, 2, 1 are four times the trapezoid ones, hence 0.25: for f = 1 on the unit
    // square with one cell, four terms of 0.25 give 1 x 2 x 2 x 0.25 = 1.
    const long double result = Mul(Mul(Mul(sum, hX), hY), 0.25L);
    if (levels) FinishLevels(nested, result, hX, hY, *levels);
    return result;
}

}  // namespace quadint
