// The grid loop of the plain algorithm with the formula computed three ways: written
// out in C++ (the limit), and by muparser in double. Same nodes, mapping, Jacobian,
// weights and summation order as quadint's integration; no message pump.
#pragma once

#include <cmath>
#include <cstdint>

#include <muParser.h>

#include "integration/Integration.h"

namespace bench {

template <class Formula>
long double HandCodedLoop(std::uint64_t XCount, std::uint64_t YCount, const quadint::Corners& p,
                          Formula f) {
    const long double hX = 2.0L / XCount, hY = 2.0L / YCount;
    long double sum = 0;
    for (std::uint64_t i = 0; i <= XCount; ++i) {
        const long double xi = hX * i - 1;
        for (std::uint64_t j = 0; j <= YCount; ++j) {
            const long double eta = hY * j - 1;
            const long double n1 = (1 - xi) * (1 - eta), n2 = (1 + xi) * (1 - eta);
            const long double n3 = (1 + xi) * (1 + eta), n4 = (1 - xi) * (1 + eta);
            const long double x = (p.x1 * n1 + p.x2 * n2 + p.x3 * n3 + p.x4 * n4) * 0.25L;
            const long double y = (p.y1 * n1 + p.y2 * n2 + p.y3 * n3 + p.y4 * n4) * 0.25L;
            const long double v = f(x, y);
            const long double a = (1 - eta) * (p.x2 - p.x1) + (1 + eta) * (p.x3 - p.x4);
            const long double b = (1 - xi) * (p.y4 - p.y1) + (1 + xi) * (p.y3 - p.y2);
            const long double c = (1 - eta) * (p.y2 - p.y1) + (1 + eta) * (p.y3 - p.y4);
            const long double d = (1 - xi) * (p.x4 - p.x1) + (1 + xi) * (p.x3 - p.x2);
            const long double jacobian = std::fabs(a * b - c * d) / 16;
            const int interior = (i != 0 && i != XCount) + (j != 0 && j != YCount);
            const long double w = interior == 2 ? 4 : interior == 1 ? 2 : 1;
            sum = v * jacobian * w + sum;
        }
    }
    return sum * hX * hY * 0.25L;
}

// The formula as muparser evaluates it: x and y rounded to double, Eval per node.
inline long double MuparserLoop(std::uint64_t XCount, std::uint64_t YCount,
                                const quadint::Corners& p, const char* formula) {
    double xd = 0, yd = 0;
    mu::Parser parser;
    parser.DefineVar("X", &xd);
    parser.DefineVar("Y", &yd);
    parser.SetExpr(formula);
    return HandCodedLoop(XCount, YCount, p, [&](long double x, long double y) {
        xd = static_cast<double>(x);
        yd = static_cast<double>(y);
        return static_cast<long double>(parser.Eval());
    });
}

}  // namespace bench
