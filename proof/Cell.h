// A cell of a piece's square [-1, 1]^2: a dyadic rectangle, so that its centre and
// half-widths are exact doubles and halving it adds no rounding.
#pragma once

#include <cmath>
#include <cstdint>

namespace quadint::proof {

struct Cell {
    double xi = 0, eta = 0;                  // the centre, in the piece's square
    std::int16_t levelXi = 0, levelEta = 0;  // half-widths 2^-level
    std::uint8_t piece = 0;
};

inline double HalfWidth(int level) {
    return std::ldexp(1.0, -level);
}

}  // namespace quadint::proof
