/*
 * Turns the formula's constants, the quadrature rules and the exact pieces' coefficients into
 * balls, all at one bit count fixed at construction.
 */
#include "proof/Precision.h"

namespace quadint::proof {

// `exact` keeps a reference to the caller's vector, which must outlive this object.
Precision::Precision(const FormulaProgram& program, const std::vector<Piece>& exactPieces,
                     slong bits)
    : prec(bits),
      exact(exactPieces),
      constants(program, bits),
      rules(bits),
      pieces(exactPieces.size()) {
    for (std::size_t p = 0; p < exact.size(); ++p) {
        for (std::size_t k = 0; k < 4; ++k) {
            arb_set_fmpq(pieces[p].x[k].get(), exact[p].x[k].get(), bits);
            arb_set_fmpq(pieces[p].y[k].get(), exact[p].y[k].get(), bits);
        }
        for (std::size_t k = 0; k < 3; ++k)
            arb_set_fmpq(pieces[p].jacobian[k].get(), exact[p].jacobian[k].get(), bits);
    }
}

}  // namespace quadint::proof
