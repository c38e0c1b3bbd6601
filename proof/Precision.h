// What depends on the working precision: the formula's constants, the Gauss-Legendre
// rules and the pieces' mapping coefficients as balls.
#pragma once

#include <array>
#include <vector>

#include "proof/ArbTypes.h"
#include "proof/ExactRegion.h"
#include "proof/GaussLegendre.h"
#include "proof/Program.h"
#include "proof/Series.h"

namespace quadint::proof {

struct PieceBalls {
    std::array<Ball, 4> x, y;
    std::array<Ball, 3> jacobian;
};

struct Precision {
    Precision(const FormulaProgram& program, const std::vector<Piece>& pieces, slong bits);

    slong prec;
    const std::vector<Piece>& exact;
    ConstantTable constants;
    GaussLegendre rules;
    std::vector<PieceBalls> pieces;
};

}  // namespace quadint::proof
