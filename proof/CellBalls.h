// The cell and the piece's mapping as balls: the cell's extent, the bilinear mapping and
// its Jacobian over it.
#pragma once

#include <array>

#include "proof/ArbTypes.h"

namespace quadint::proof {

// [centre +- 2^-level], exactly.
inline void CellBall(arb_ptr out, double centre, int level) {
    arb_set_d(out, centre);
    mag_set_ui_2exp_si(arb_radref(out), 1, -level);
}

// k0 + k1 xi + k2 eta + k3 xi eta, written (k0 + k2 eta) + (k1 + k3 eta) xi.
inline void Bilinear(arb_ptr out, const std::array<Ball, 4>& k, arb_srcptr xi, arb_srcptr eta,
                     slong prec) {
    Ball slope;
    arb_mul(slope.get(), k[3].get(), eta, prec);
    arb_add(slope.get(), slope.get(), k[1].get(), prec);
    arb_mul(out, k[2].get(), eta, prec);
    arb_add(out, out, k[0].get(), prec);
    arb_addmul(out, slope.get(), xi, prec);
}

// The derivative of the mapping k along xi (direction 0) or eta: k1 + k3 eta, k2 + k3 xi.
inline void BilinearSlope(arb_ptr out, const std::array<Ball, 4>& k, int direction, arb_srcptr xi,
                          arb_srcptr eta, slong prec) {
    arb_mul(out, k[3].get(), direction == 0 ? eta : xi, prec);
    arb_add(out, out, k[direction == 0 ? 1 : 2].get(), prec);
}

// j0 + j1 xi + j2 eta, without its negative part (J >= 0 on the piece).
inline void Jacobian(arb_ptr out, const std::array<Ball, 3>& j, arb_srcptr xi, arb_srcptr eta,
                     slong prec) {
    arb_mul(out, j[1].get(), xi, prec);
    arb_addmul(out, j[2].get(), eta, prec);
    arb_add(out, out, j[0].get(), prec);
    arb_nonnegative_part(out, out);
}

}  // namespace quadint::proof
