// The benchmarked formulas: quadint's text, muparser's text, whether it is arithmetic
// only, and the formula written out in C++ with long double. Each native formula is its
// own lambda type, so that the hand-coded loop inlines it.
#pragma once

#include <cmath>

namespace bench {

template <class Visit>
void ForEachFormula(Visit visit) {
    visit("1", "1", true, [](long double, long double) { return 1.0L; });
    visit("X*X", "X*X", true, [](long double x, long double) { return x * x; });
    visit("X*Y+1", "X*Y+1", true, [](long double x, long double y) { return x * y + 1; });
    visit("SIN(X)*COS(Y)+EXP(-(X*X+Y*Y))", "sin(X)*cos(Y)+exp(-(X*X+Y*Y))", false,
          [](long double x, long double y) {
              return std::sin(x) * std::cos(y) + std::exp(-(x * x + y * y));
          });
    visit("SQRT(X*X+Y*Y)/(1+ABS(X-Y))*LN(2+X*X)", "sqrt(X*X+Y*Y)/(1+abs(X-Y))*ln(2+X*X)", false,
          [](long double x, long double y) {
              return std::sqrt(x * x + y * y) / (1 + std::fabs(x - y)) * std::log(2 + x * x);
          });
    visit("(X*X-Y*Y)/(1+X*X+Y*Y)+3*X*Y-(X-2*Y)*(X+0.5)",
          "(X*X-Y*Y)/(1+X*X+Y*Y)+3*X*Y-(X-2*Y)*(X+0.5)", true, [](long double x, long double y) {
              return (x * x - y * y) / (1 + x * x + y * y) + 3 * x * y - (x - 2 * y) * (x + 0.5L);
          });
}

}  // namespace bench
