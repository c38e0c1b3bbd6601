#include "proof/Precision.h"

namespace quadint::proof {

Precision::Precision(const FormulaProgram& program, const std::vector<Piece>& exact, slong bits)
    : prec(bits), exact(exact), constants(program, bits), rules(bits), pieces(exact.size()) {
    for (std::size_t p = 0; p < exact.size(); ++p) {
        for (int k = 0; k < 4; ++k) {
            arb_set_fmpq(pieces[p].x[k].get(), exact[p].x[k].get(), bits);
            arb_set_fmpq(pieces[p].y[k].get(), exact[p].y[k].get(), bits);
        }
        for (int k = 0; k < 3; ++k)
            arb_set_fmpq(pieces[p].jacobian[k].get(), exact[p].jacobian[k].get(), bits);
    }
}

}  // namespace quadint::proof
