// The exact sign of a sum of products of extended values, for geometric predicates
// that must not be flipped by rounding.
#pragma once

#include <span>

namespace quadint {

struct Product {
    long double a, b;
    bool negative;  // the product enters the sum as -(a x b)
};

// The sign (-1, 0, 1) of the exact sum of the products. Every factor must be finite;
// any finite extended values will do, however far apart their exponents.
int ExactSignOfSum(std::span<const Product> terms);

}  // namespace quadint
