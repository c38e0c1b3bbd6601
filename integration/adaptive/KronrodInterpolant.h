// The polynomial through a function's values at the Kronrod nodes of [-1, 1]: whether the
// function is resolved there, and the polynomial's values at the ends, which no node
// samples.
//
// Resolved: the Legendre coefficients of the interpolant fall geometrically for a
// function analytic on the cell, and only as a power of the degree where it has a kink
// or a step (a kink's fall as k^-2 to k^-3.5, a step's as k^-1 to k^-2.5, depending on
// how the line crosses the cell). Even degrees only: an odd polynomial about the cell's
// centre integrates to zero on the cell and on the symmetric rules alike.
#pragma once

#include <span>

#include "integration/adaptive/GaussKronrod.h"

namespace quadint::adaptive {

struct LegendreTail {
    long double scale = 0;   // the largest |value|: what rounding is measured against
    long double middle = 0;  // the largest |a_k|, k even, n/4 < k <= n/2 (n = 20)
    long double last = 0;    // the largest |a_k|, k even, 3n/4 < k <= n

    // The last block at most 1 % of the middle one (a power law falls by 3 to 30
    // between them), or rounding.
    bool Resolved() const;
};

// values[k] at the Kronrod node k (ascending) of [-1, 1].
LegendreTail LegendreTailOf(std::span<const long double, kKronrodPoints> values);

// The interpolant's value at -1 (end 0) or 1 (end 1).
long double InterpolantAtEnd(std::span<const long double, kKronrodPoints> values, std::size_t end);

}  // namespace quadint::adaptive
