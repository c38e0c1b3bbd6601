// Gauss-Legendre rules with 1 to kMaxOrder points on [-1, 1], as balls, and the
// factor of each rule's remainder.
//
// The n-point rule on an interval of length L integrates polynomials of degree 2n - 1
// exactly, and for g with a continuous derivative of order 2n
//     |integral - rule| <= L^(2n+1) (n!)^4 / ((2n+1) ((2n)!)^3) max |g^(2n)|
//                        = kappa_n L^(2n+1) max |g^(2n) / (2n)!|,
//     kappa_n = (n!)^4 / ((2n+1) ((2n)!)^2)
// (P. J. Davis and P. Rabinowitz, "Methods of Numerical Integration", 2nd ed., 1984,
// eq. 2.7.12), the maximum being that of g's Taylor coefficient of order 2n.
#pragma once

#include <array>
#include <vector>

#include "proof/ArbTypes.h"

namespace quadint::proof {

inline constexpr int kMaxOrder = 8;

class GaussLegendre {
  public:
    explicit GaussLegendre(slong prec);
    ~GaussLegendre() {
        for (auto& k : kappa_) mag_clear(k);
    }
    GaussLegendre(const GaussLegendre&) = delete;
    GaussLegendre& operator=(const GaussLegendre&) = delete;

    // Node k (0 <= k < n) of the n-point rule and its weight.
    arb_srcptr Node(int n, int k) const { return nodes_[Index(n, k)].get(); }
    arb_srcptr Weight(int n, int k) const { return weights_[Index(n, k)].get(); }
    // kappa_n, an upper bound.
    const mag_struct* Kappa(int n) const { return kappa_[static_cast<std::size_t>(n - 1)]; }

  private:
    static std::size_t Index(int n, int k) { return static_cast<std::size_t>((n - 1) * n / 2 + k); }

    std::vector<Ball> nodes_, weights_;
    std::array<mag_t, kMaxOrder> kappa_;
};

}  // namespace quadint::proof
