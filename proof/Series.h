// The formula evaluated on truncated Taylor series with ball coefficients: given the
// series of x and y in one parameter t over a cell (their coefficients enclosing the
// derivatives at every point of it), the series of f, each coefficient k enclosing
// f's k-th derivative over k! at every point. With length 1 and point balls it is a
// plain ball evaluation.
//
// Every operation checks that it is analytic on the whole range of its argument (LN
// and SQRT: positive; a divisor: without 0) before it writes derivatives, so finite
// coefficients prove f analytic on the cell. Where it is not, the series is cut:
// - ABS of an argument whose range holds 0 keeps its range and, as coefficient 1,
//   0 +- |u'| (|u| is Lipschitz and its derivative lies there wherever it exists),
//   and no more;
// - SQRT of a range that touches 0 from above keeps its range only;
// - LN of a range reaching 0, SQRT of one reaching below 0, a divisor whose range holds
//   0 (A/ABS(A) included) give no value at all, with the fault; a range entirely outside
//   the domain proves f undefined on the whole cell.
// Values that are >= 0 by their form (ABS, SQRT, EXP, squares, and sums, products and
// quotients of those) keep a range without negative points, so that exp(-a x^2) over a
// cell around 0 stays at most 1.
#pragma once

#include <vector>

#include "proof/ArbTypes.h"
#include "proof/Program.h"

namespace quadint::proof {

// Why a value is missing or cut.
enum class Fault : unsigned char {
    None,
    DivisorMayVanish,  // a divisor's range holds 0
    LnMayFail,         // LN's argument's range reaches 0 or below
    SqrtMayFail,       // SQRT's argument's range reaches below 0
    DividesByZero,     // a divisor is 0 on the whole cell: f is undefined there
    LnUndefined,       // LN's argument is <= 0 on the whole cell
    SqrtUndefined,     // SQRT's argument is < 0 on the whole cell
    NotFinite,         // a value too large for a finite ball
};

// The fault proves f undefined on the whole cell.
inline bool ProvesUndefined(Fault f) {
    return f == Fault::DividesByZero || f == Fault::LnUndefined || f == Fault::SqrtUndefined;
}

// A series exact to every order (constants, x and y on a cell) counts this many
// coefficients as holding.
inline constexpr slong kExact = slong{1} << 30;

struct Series {
    Poly poly;
    slong valid = 0;  // the coefficients that hold (beyond the polynomial's length: 0)
    Fault fault = Fault::None;

    // Coefficient k (k < valid), 0 beyond the polynomial's stored length.
    arb_srcptr Coefficient(slong k) const;
};

struct Interval;
class RangeOracle;

// One operation of the program on series truncated to `length` coefficients. Where a
// ball fails a domain check, exact ranges of the operands over the cell (Ranges.h), when
// given, may still pass it.
void ApplyOperation(NodeKind kind, bool nonnegative, const Series& a, const Series* b, Series& out,
                    slong length, slong prec, const Interval* aRange = nullptr,
                    const Interval* bRange = nullptr);

// The constants of a program at one precision: each a series of length 1, exact to
// every order, or without value (LN(0), 1/(2-2), ...).
class ConstantTable {
  public:
    ConstantTable(const FormulaProgram& program, slong prec);
    const Series& operator[](std::size_t slot) const { return values_[slot]; }

  private:
    std::vector<Series> values_;
};

// Runs a program; one per thread, as it owns the registers.
class SeriesEvaluator {
  public:
    explicit SeriesEvaluator(const FormulaProgram& program);
    // f's series from x's and y's, truncated to `length`. The reference stays valid
    // until the next call. `ranges`: the values' exact ranges over the cell, for the
    // domain checks that the balls fail.
    const Series& Evaluate(const Series& x, const Series& y, const ConstantTable& constants,
                           slong length, slong prec, const RangeOracle* ranges = nullptr);

  private:
    const FormulaProgram& program_;
    std::vector<Series> registers_;
};

}  // namespace quadint::proof
