// Truncated power series arithmetic on the program (Arb's arb_poly series functions);
// see Series.h for the rules at the edges of each function's domain. References:
// F. Johansson, "Arb: efficient arbitrary-precision midpoint-radius interval
// arithmetic", IEEE Trans. Computers 66 (2017); for the Lipschitz rule of ABS,
// F. H. Clarke, "Optimization and Nonsmooth Analysis" (1983), ch. 2 (the generalised
// gradient of |u| lies in [-1, 1] u', and the chain rule holds as an inclusion).
#include "proof/Series.h"

#include <algorithm>

#include "proof/Ranges.h"

namespace quadint::proof {
namespace {

// The zero every missing coefficient reads as.
const arb_struct* ZeroBall() {
    static const Ball zero;
    return zero.get();
}

void Fail(Series& out, Fault fault) {
    out.valid = 0;
    out.fault = fault;
}

void SetConstant(Series& out, arb_srcptr value) {
    arb_poly_set_coeff_arb(out.poly.get(), 0, value);
    arb_poly_truncate(out.poly.get(), 1);
}

// The series with its constant term narrowed to the exact range, when the range is
// known; false when it is not, or the narrowed term still fails `holds`.
template <class Holds>
bool Narrowed(const arb_poly_struct* p, arb_srcptr c0, const Interval* range, Holds holds,
              Poly& out, slong prec) {
    if (!range || !range->valid) return false;
    Ball t;
    IntervalBall(t.get(), *range, prec);
    if (!arb_intersection(t.get(), t.get(), c0, prec) || !holds(t.get())) return false;
    arb_poly_set(out.get(), p);
    arb_poly_set_coeff_arb(out.get(), 0, t.get());
    return true;
}

}  // namespace

arb_srcptr Series::Coefficient(slong k) const {
    return k < arb_poly_length(poly.get()) ? arb_poly_get_coeff_ptr(poly.get(), k) : ZeroBall();
}

void ApplyOperation(NodeKind kind, bool nonnegative, const Series& a, const Series* b, Series& out,
                    slong length, slong prec, const Interval* aRange, const Interval* bRange) {
    if (a.valid == 0) return Fail(out, a.fault);
    if (b && b->valid == 0) return Fail(out, b->fault);
    slong n = std::min(length, b ? std::min(a.valid, b->valid) : a.valid);
    arb_poly_struct* o = out.poly.get();
    const arb_poly_struct* pa = a.poly.get();
    const arb_poly_struct* pb = b ? b->poly.get() : nullptr;
    arb_srcptr a0 = a.Coefficient(0);
    out.fault = Fault::None;

    switch (kind) {
        case NodeKind::Add:
            arb_poly_add(o, pa, pb, prec);
            break;
        case NodeKind::Sub:
            arb_poly_sub(o, pa, pb, prec);
            break;
        case NodeKind::Neg:
            arb_poly_neg(o, pa);
            break;
        case NodeKind::Mul:
            arb_poly_mullow(o, pa, pb, n, prec);
            break;
        case NodeKind::Square:
            arb_poly_mullow(o, pa, pa, n, prec);
            break;
        case NodeKind::Div: {
            arb_srcptr b0 = b->Coefficient(0);
            if (arb_contains_zero(b0)) {
                if (arb_is_zero(b0)) return Fail(out, Fault::DividesByZero);
                Poly narrowed;
                if (!Narrowed(pb, b0, bRange, arb_is_nonzero, narrowed, prec))
                    return Fail(out, Fault::DivisorMayVanish);
                arb_poly_div_series(o, pa, narrowed.get(), n, prec);
                break;
            }
            arb_poly_div_series(o, pa, pb, n, prec);
            break;
        }
        case NodeKind::Ln:
            if (!arb_is_positive(a0)) {
                if (arb_is_nonpositive(a0)) return Fail(out, Fault::LnUndefined);
                Poly narrowed;
                if (!Narrowed(pa, a0, aRange, arb_is_positive, narrowed, prec))
                    return Fail(out, Fault::LnMayFail);
                arb_poly_log_series(o, narrowed.get(), n, prec);
                break;
            }
            arb_poly_log_series(o, pa, n, prec);
            break;
        case NodeKind::Sqrt:
            if (arb_is_positive(a0)) {
                arb_poly_sqrt_series(o, pa, n, prec);
            } else if (Poly narrowed; Narrowed(pa, a0, aRange, arb_is_positive, narrowed, prec)) {
                arb_poly_sqrt_series(o, narrowed.get(), n, prec);
            } else if (arb_is_nonnegative(a0) ||
                       (aRange && aRange->valid && fmpq_sgn(aRange->low.get()) >= 0)) {
                // >= 0 on the cell: sqrt has no derivative bound at 0, so the range only,
                // unless the argument does not change along t (nor then does the root).
                Ball root;
                arb_sqrtpos(root.get(), a0, prec);
                SetConstant(out, root.get());
                if (arb_poly_length(pa) > 1) n = 1;
            } else {
                return Fail(out, arb_is_negative(a0) ? Fault::SqrtUndefined : Fault::SqrtMayFail);
            }
            break;
        case NodeKind::Abs:
            if (arb_is_positive(a0)) {
                arb_poly_set(o, pa);
            } else if (arb_is_negative(a0)) {
                arb_poly_neg(o, pa);
            } else if (arb_poly_length(pa) <= 1) {
                // u does not change along t, nor then does |u|.
                Ball range;
                arb_abs(range.get(), a0);
                SetConstant(out, range.get());
            } else {
                // |u| where u's range holds 0: the range, and 0 +- |u'| (Lipschitz).
                n = std::min<slong>(n, 2);
                Ball range, slope;
                arb_abs(range.get(), a0);
                if (n == 2) arb_add_error(slope.get(), a.Coefficient(1));
                arb_poly_set_coeff_arb(o, 0, range.get());
                arb_poly_set_coeff_arb(o, 1, slope.get());
                arb_poly_truncate(o, n);
            }
            break;
        case NodeKind::Cos:
            arb_poly_cos_series(o, pa, n, prec);
            break;
        case NodeKind::Sin:
            arb_poly_sin_series(o, pa, n, prec);
            break;
        case NodeKind::Exp:
            arb_poly_exp_series(o, pa, n, prec);
            break;
        case NodeKind::Arctg:
            arb_poly_atan_series(o, pa, n, prec);
            break;
        case NodeKind::Zero:
            arb_poly_zero(o);
            n = length;
            break;
        case NodeKind::Sign: {
            // +-1, every derivative 0, where A keeps one sign over the cell.
            int sign = arb_is_positive(a0) ? 1 : arb_is_negative(a0) ? -1 : 0;
            if (sign == 0 && aRange && aRange->valid) {
                if (fmpq_sgn(aRange->low.get()) > 0) sign = 1;
                if (fmpq_sgn(aRange->high.get()) < 0) sign = -1;
            }
            if (sign == 0)
                return Fail(out, arb_is_zero(a0) ? Fault::DividesByZero : Fault::DivisorMayVanish);
            arb_poly_set_si(o, sign);
            n = length;
            break;
        }
        default:
            break;  // leaves are not operations
    }
    arb_poly_truncate(o, n);
    out.valid = n;
    if (nonnegative && arb_poly_length(o) > 0) {
        arb_ptr c0 = arb_poly_get_coeff_ptr(o, 0);
        arb_nonnegative_part(c0, c0);
    }
}

ConstantTable::ConstantTable(const FormulaProgram& program, slong prec) {
    const std::vector<ConstantStep>& steps = program.constants();
    values_.resize(steps.size());
    Ball value;
    // Exact ranges for the checks a ball fails, as in 1/(0.1+0.2-0.30000000000000000001).
    const RangeOracle ranges(program);
    const auto range = [&](std::uint32_t slot) {
        return &ranges.Range({Operand::Source::Constant, slot, 0});
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ConstantStep& s = steps[i];
        Series& out = values_[i];
        if (s.kind == NodeKind::Pi) {
            arb_const_pi(value.get(), prec);
            SetConstant(out, value.get());
            out.valid = kExact;
        } else if (s.kind == NodeKind::Number) {
            arb_set_fmpq(value.get(), program.numbers()[s.number].get(), prec);
            SetConstant(out, value.get());
            out.valid = kExact;
        } else {
            const bool binary = IsBinaryKind(s.kind);
            ApplyOperation(s.kind, s.nonnegative, values_[s.a], binary ? &values_[s.b] : nullptr,
                           out, 1, prec, range(s.a), binary ? range(s.b) : nullptr);
            if (out.valid > 0) out.valid = kExact;
        }
        if (out.valid > 0 && !arb_is_finite(out.Coefficient(0))) {
            out.valid = 0;
            out.fault = Fault::NotFinite;
        }
    }
}

SeriesEvaluator::SeriesEvaluator(const FormulaProgram& program)
    : program_(program), registers_(program.registers()) {}

const Series& SeriesEvaluator::Evaluate(const Series& x, const Series& y,
                                        const ConstantTable& constants, slong length, slong prec,
                                        const RangeOracle* ranges) {
    const auto read = [&](const Operand& o) -> const Series& {
        switch (o.source) {
            case Operand::Source::Register:
                return registers_[o.index];
            case Operand::Source::Constant:
                return constants[o.index];
            case Operand::Source::X:
                return x;
            case Operand::Source::Y:
                break;
        }
        return y;
    };
    for (const Instruction& ins : program_.instructions()) {
        const bool binary = IsBinaryKind(ins.kind);
        ApplyOperation(ins.kind, ins.nonnegative, read(ins.a), binary ? &read(ins.b) : nullptr,
                       registers_[ins.out], length, prec, ranges ? &ranges->Range(ins.a) : nullptr,
                       ranges && binary ? &ranges->Range(ins.b) : nullptr);
    }
    return read(program_.result());
}

}  // namespace quadint::proof
