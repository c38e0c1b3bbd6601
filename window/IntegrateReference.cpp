// The plain integration: ValFun per node, every operation checked as the processor
// would trap it. Integrate must agree with it to the bit; tests compare the two.
#include "formula/Arithmetic.h"
#include "window/Integration.h"

namespace quadint {

using namespace Valfxy::arith;

long double IntegrateReference(Valfxy::ElemDrzewa* tree, std::uint64_t XCount,
                               std::uint64_t YCount, const Corners& p,
                               const SetGaugeFn& setGauge,
                               const ProcessMessagesFn& processMessages) {
    // The nodes span -1 to 1 in both directions, ends included: XCount = 4 gives hX = 0.5 and five
    // nodes.
    const long double hX = Div(2, static_cast<long double>(XCount));
    const long double hY = Div(2, static_cast<long double>(YCount));
    const bool showProgress = XCount * YCount > 10000;  // unsigned 64-bit, as specified
    long double sum = 0;

    // The exit test sits at the bottom, so the node i == XCount is still summed.
    for (std::uint64_t i = 0;; ++i) {
        // Multiplying by the index keeps rounding errors from piling up, as repeated adding of hX
        // would.
        const long double xi = Sub(Mul(hX, static_cast<long double>(i)), 1);
        for (std::uint64_t j = 0;; ++j) {
            const long double eta = Sub(Mul(hY, static_cast<long double>(j)), 1);

            // CornerMap
            const long double n1 = Mul(Sub(1, xi), Sub(1, eta));
            const long double n2 = Mul(Add(1, xi), Sub(1, eta));
            const long double n3 = Mul(Add(1, xi), Add(1, eta));
            const long double n4 = Mul(Sub(1, xi), Add(1, eta));
            // The four weights sum to 4, hence the 0.25; at xi = eta = -1 only n1 = 4 remains,
            // giving p.x1.
            const long double x =
                Mul(Add(Add(Add(Mul(p.x1, n1), Mul(p.x2, n2)), Mul(p.x3, n3)), Mul(p.x4, n4)),
                    0.25L);
            const long double y =
                Mul(Add(Add(Add(Mul(p.y1, n1), Mul(p.y2, n2)), Mul(p.y3, n3)), Mul(p.y4, n4)),
                    0.25L);

            const long double v = Valfxy::ValFun(tree, x, y);

            // Jacobian
            const long double a =
                Add(Mul(Sub(1, eta), Sub(p.x2, p.x1)), Mul(Add(1, eta), Sub(p.x3, p.x4)));
            const long double b =
                Add(Mul(Sub(1, xi), Sub(p.y4, p.y1)), Mul(Add(1, xi), Sub(p.y3, p.y2)));
            const long double c =
                Add(Mul(Sub(1, eta), Sub(p.y2, p.y1)), Mul(Add(1, eta), Sub(p.y3, p.y4)));
            const long double d =
                Add(Mul(Sub(1, xi), Sub(p.x4, p.x1)), Mul(Add(1, xi), Sub(p.x3, p.x2)));
            // a, b, c and d are each four times a partial derivative, hence 16. Abs makes the
            // corners' direction of turn irrelevant.
            const long double jacobian = Div(Abs(Sub(Mul(a, b), Mul(c, d))), 16);

            // Trapezoid weights: 1 at the grid's corners, 2 along its edges, 4 inside.
            const int interior = (i != 0 && i != XCount) + (j != 0 && j != YCount);
            const long double w = interior == 2 ? 4 : interior == 1 ? 2 : 1;

            sum = Add(Mul(Mul(v, jacobian), w), sum);

            // The callback may throw to abandon the integration; nothing here catches it.
            if (j % 100 == 0) processMessages();
            if (j == YCount) break;
        }
        if (showProgress) setGauge(i * 10000 / XCount);
        processMessages();
        if (i == XCount) break;
    }
    setGauge(0);
    // One cell on a square of side 2 with f = 1: sum 4, times 2, 2 and 0.25, is the area 4.
    return Mul(Mul(Mul(sum, hX), hY), 0.25L);
}

}  // namespace quadint
