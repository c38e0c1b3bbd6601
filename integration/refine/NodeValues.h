// The values f(x, y) x J of the mapped square at any points (xi, eta), for the rules
// that choose their own nodes. The formula runs flattened and unchecked; a batch that
// raises a sticky fault flag is computed again with the checked operations (NodeTerm,
// ValFun), which raise the error the plain algorithm raises at that point.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formula/Valfxy.h"
#include "formula/program/Program.h"
#include "integration/Integration.h"

namespace quadint::refine {

class NodeValues {
  public:
    explicit NodeValues(Valfxy::ElemDrzewa* tree);

    // out[k] = f(map(xi, etas[k])) x J(xi, etas[k]) on the quadrilateral p. Raises the
    // evaluator's error at the first point that faults.
    void Row(const Corners& p, long double xi, std::span<const long double> etas,
             std::span<long double> out);

    // Points evaluated so far (a checked redo counts once).
    std::uint64_t Evaluated() const { return evaluated_; }

  private:
    void RowChecked(const Corners& p, long double xi, std::span<const long double> etas,
                    std::span<long double> out) const;

    Valfxy::ElemDrzewa* tree_;
    std::optional<Valfxy::Program> program_;
    std::vector<long double> spill_;
    std::uint64_t evaluated_ = 0;
};

// Adds terms without losing their low bits: compensated summation in Neumaier's form
// (A. Neumaier, ZAMM 54, 1974; Kahan's with the larger operand's low bits kept whichever
// it is). The error of the sum is then about twice the unit roundoff of the result plus
// n u^2 of the magnitude, not n u (N. J. Higham, Accuracy and Stability of Numerical
// Algorithms, 2nd ed., 2002, section 4.3): the refining runs add many terms to sums they
// keep for long.
struct CompensatedSum {
    long double sum = 0, carry = 0;

    void Add(long double x) {
        const long double t = sum + x;
        if (__builtin_fabsl(sum) >= __builtin_fabsl(x))
            carry += (sum - t) + x;
        else
            carry += (x - t) + sum;
        sum = t;
    }
    void Add(const CompensatedSum& other) {
        Add(other.sum);
        Add(other.carry);
    }
    long double Value() const { return sum + carry; }
};

}  // namespace quadint::refine
