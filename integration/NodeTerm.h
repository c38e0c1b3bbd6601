// The term (v x J) x w of one grid node, every operation checked as the processor would
// trap it: CornerMap, ValFun on the tree, Jacobian and the trapezoid weight. The plain
// integration adds these terms; the fast path falls back on them node by node. The fast
// path's twins of this arithmetic, which must stay operation for operation the same:
// Term (integration/fast/GridKernels.cpp), ComputeColumns and ComputeRow
// (integration/fast/FastGrid.cpp), RowFast (integration/refine/NodeValues.cpp); the
// picture's MapCorners (picture/RegionScene.cpp) maps the same way for drawing.
#pragma once

#include <cstdint>

#include "formula/Arithmetic.h"
#include "integration/Integration.h"

namespace quadint {

inline long double NodeTerm(Valfxy::ElemDrzewa* tree, const Corners& p, long double xi,
                            long double eta, std::uint64_t i, std::uint64_t j, std::uint64_t XCount,
                            std::uint64_t YCount) {
    using namespace Valfxy::arith;

    // CornerMap
    const long double n1 = Mul(Sub(1, xi), Sub(1, eta));
    const long double n2 = Mul(Add(1, xi), Sub(1, eta));
    const long double n3 = Mul(Add(1, xi), Add(1, eta));
    const long double n4 = Mul(Sub(1, xi), Add(1, eta));
    const long double x =
        Mul(Add(Add(Add(Mul(p.x1, n1), Mul(p.x2, n2)), Mul(p.x3, n3)), Mul(p.x4, n4)), 0.25L);
    const long double y =
        Mul(Add(Add(Add(Mul(p.y1, n1), Mul(p.y2, n2)), Mul(p.y3, n3)), Mul(p.y4, n4)), 0.25L);

    const long double v = Valfxy::ValFun(tree, x, y);

    // Jacobian
    const long double a = Add(Mul(Sub(1, eta), Sub(p.x2, p.x1)), Mul(Add(1, eta), Sub(p.x3, p.x4)));
    const long double b = Add(Mul(Sub(1, xi), Sub(p.y4, p.y1)), Mul(Add(1, xi), Sub(p.y3, p.y2)));
    const long double c = Add(Mul(Sub(1, eta), Sub(p.y2, p.y1)), Mul(Add(1, eta), Sub(p.y3, p.y4)));
    const long double d = Add(Mul(Sub(1, xi), Sub(p.x4, p.x1)), Mul(Add(1, xi), Sub(p.x3, p.x2)));
    const long double jacobian = Div(Abs(Sub(Mul(a, b), Mul(c, d))), 16);

    const int interior = (i != 0 && i != XCount) + (j != 0 && j != YCount);
    const long double w = interior == 2 ? 4 : interior == 1 ? 2 : 1;

    return Mul(Mul(v, jacobian), w);
}

}  // namespace quadint
