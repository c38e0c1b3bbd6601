/*
 * Adds one run of grid nodes, with i fixed and j going from s.first to s.last, to a running sum
 * for an integral over a quadrilateral. Each node is mapped from the reference square to the
 * corners in g.p, and the formula's value there is multiplied by an area factor and a weight. The
 * step sizes are not multiplied into the sum here.
 */
#include "window/CheckedNodes.h"

#include "formula/Arithmetic.h"

namespace quadint {

using namespace Valfxy::arith;

// The inner loop of IntegrateReference, node for node.
long double AddNodesChecked(Valfxy::ElemDrzewa* tree, const GridShape& g, const Stretch& s,
                            long double sum, const ProcessMessagesFn& processMessages) {
    const Corners& p = g.p;
    const long double xi = Sub(Mul(g.hX, static_cast<long double>(s.i)), 1);
    // The end is tested after a node is added, so s.first must not exceed s.last.
    for (std::uint64_t j = s.first;; ++j) {
        const long double eta = Sub(Mul(g.hY, static_cast<long double>(j)), 1);

        const long double n1 = Mul(Sub(1, xi), Sub(1, eta));
        const long double n2 = Mul(Add(1, xi), Sub(1, eta));
        const long double n3 = Mul(Add(1, xi), Add(1, eta));
        const long double n4 = Mul(Sub(1, xi), Add(1, eta));
        const long double x =
            Mul(Add(Add(Add(Mul(p.x1, n1), Mul(p.x2, n2)), Mul(p.x3, n3)), Mul(p.x4, n4)), 0.25L);
        const long double y =
            Mul(Add(Add(Add(Mul(p.y1, n1), Mul(p.y2, n2)), Mul(p.y3, n3)), Mul(p.y4, n4)), 0.25L);

        const long double v = Valfxy::ValFun(tree, x, y);

        const long double a =
            Add(Mul(Sub(1, eta), Sub(p.x2, p.x1)), Mul(Add(1, eta), Sub(p.x3, p.x4)));
        const long double b =
            Add(Mul(Sub(1, xi), Sub(p.y4, p.y1)), Mul(Add(1, xi), Sub(p.y3, p.y2)));
        const long double c =
            Add(Mul(Sub(1, eta), Sub(p.y2, p.y1)), Mul(Add(1, eta), Sub(p.y3, p.y4)));
        const long double d =
            Add(Mul(Sub(1, xi), Sub(p.x4, p.x1)), Mul(Add(1, xi), Sub(p.x3, p.x2)));
        // a to d are four times the partial derivatives, hence 16: corners at -1 and 1 give a = b
        // = 4, c = d = 0 and a factor of 1.
        const long double jacobian = Div(Abs(Sub(Mul(a, b), Mul(c, d))), 16);

        // On a 10 x 10 grid node (0, 0) weighs 1, (0, 5) weighs 2 and (5, 5) weighs 4.
        const int interior = (s.i != 0 && s.i != g.XCount) + (j != 0 && j != g.YCount);
        const long double w = interior == 2 ? 4 : interior == 1 ? 2 : 1;

        sum = Add(Mul(Mul(v, jacobian), w), sum);

        if (j % 100 == 0) processMessages();
        if (j == s.last) return sum;
    }
}

}  // namespace quadint
