// The values f(x, y) x J of the mapped square at any points (xi, eta), for the rules
// that choose their own nodes. The formula runs flattened and unchecked; a batch that
// raises a sticky fault flag is computed again with the checked operations (NodeTerm,
// ValFun), which raise the error the plain algorithm raises at that point.
//
// With Precision::Double the points go through the double-precision batch first, and
// only a batch that faults there is computed again in 80 bits. How much double
// precision loses on this formula is measured, not assumed: Sample computes points
// spread over a mapped square both ways, and EvaluationError() is the largest
// difference relative to the largest value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "formula/Valfxy.h"
#include "formula/program/DoubleBatch.h"
#include "formula/program/Program.h"
#include "integration/Integration.h"
#include "integration/Rule.h"

namespace quadint::refine {

class NodeValues {
  public:
    explicit NodeValues(Valfxy::ElemDrzewa* tree, Precision precision = Precision::Extended);

    // out[k] = f(map(xi, etas[k])) x J(xi, etas[k]) on the quadrilateral p. Raises the
    // evaluator's error at the first point that faults.
    void Row(const Corners& p, long double xi, std::span<const long double> etas,
             std::span<long double> out);

    // Points evaluated so far (a checked redo counts once).
    std::uint64_t Evaluated() const { return evaluated_; }

    // What to count for each term's loss, relative to the largest |f J|: sixteen times
    // the largest |double value - 80-bit value| over the sampled points relative to the
    // largest |80-bit value| there, or double's unit roundoff if more; 0 in 80 bits.
    long double EvaluationError() const;

    // Measures the loss at 4 x 4 points spread over the mapped square of p, the same for
    // any caller and thread; points that fault either way are left out. Counts no
    // evaluation. Nothing in 80 bits.
    void Sample(const Corners& p);

  private:
    void RowExtended(const Corners& p, long double xi, std::span<const long double> etas,
                     std::span<long double> out);
    void RowDouble(const Corners& p, long double xi, std::span<const long double> etas,
                   std::span<long double> out);
    void RowChecked(const Corners& p, long double xi, std::span<const long double> etas,
                    std::span<long double> out) const;

    Valfxy::ElemDrzewa* tree_;
    std::optional<Valfxy::Program> program_;
    std::vector<long double> spill_;
    std::unique_ptr<Valfxy::DoubleBatch> batch_;  // Precision::Double only
    std::uint64_t evaluated_ = 0;
    long double largestDifference_ = 0, largestValue_ = 0;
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

// A plain sum with CompensatedSum's interface.
struct PlainSum {
    long double sum = 0;

    void Add(long double x) { sum += x; }
    void Add(const PlainSum& other) { sum += other.sum; }
    long double Value() const { return sum; }
};

}  // namespace quadint::refine
