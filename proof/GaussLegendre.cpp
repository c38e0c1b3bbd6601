// The nodes and weights from Arb's roots of the Legendre polynomials (rigorous balls);
// kappa_n from the exact rational.
#include "proof/GaussLegendre.h"

#include <arb_hypgeom.h>
#include <flint/fmpz.h>

namespace quadint::proof {

// Rule n fills the n slots from n(n-1)/2 on, so 1 + 2 + ... + 8 = 36 balls hold the rules packed
// end to end.
GaussLegendre::GaussLegendre(slong prec)
    : nodes_(kMaxOrder * (kMaxOrder + 1) / 2), weights_(kMaxOrder * (kMaxOrder + 1) / 2) {
    for (int n = 1; n <= kMaxOrder; ++n) {
        for (int k = 0; k < n; ++k) {
            arb_hypgeom_legendre_p_ui_root(nodes_[Index(n, k)].get(), weights_[Index(n, k)].get(),
                                           static_cast<ulong>(n), static_cast<ulong>(k), prec);
        }
        Rational kappa;
        Integer factorial, doubleFactorial;
        fmpz_fac_ui(factorial.get(), static_cast<ulong>(n));
        fmpz_fac_ui(doubleFactorial.get(), static_cast<ulong>(2 * n));
        // Numerator and denominator are written directly, so the fraction is in lowest terms only
        // after the canonicalise below: n = 2 gives 16/(576*5) = 16/2880, then 1/180.
        fmpz_pow_ui(fmpq_numref(kappa.get()), factorial.get(), 4);
        fmpz_mul(fmpq_denref(kappa.get()), doubleFactorial.get(), doubleFactorial.get());
        fmpz_mul_ui(fmpq_denref(kappa.get()), fmpq_denref(kappa.get()),
                    static_cast<ulong>(2 * n + 1));
        fmpq_canonicalise(kappa.get());
        Ball value;
        // 64 bits suffice at any prec, since arb_get_mag rounds the ball's magnitude upward and
        // kappa_n stays an upper bound.
        arb_set_fmpq(value.get(), kappa.get(), 64);
        mag_init(kappa_[static_cast<std::size_t>(n - 1)]);
        arb_get_mag(kappa_[static_cast<std::size_t>(n - 1)], value.get());
    }
}

}  // namespace quadint::proof
