#include "integration/refine/NodeValues.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "formula/program/RunProgram.h"
#include "integration/NodeTerm.h"
#include "platform/Exceptions.h"

namespace quadint::refine {
namespace {

constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// CornerMap and Jacobian as NodeTerm computes them, along the line xi of the mapped
// square, in T: long double, or double for the batch.
template <class T>
class LineMap {
  public:
    LineMap(const Corners& p, long double xi)
        : x1_(static_cast<T>(p.x1)),
          x2_(static_cast<T>(p.x2)),
          x3_(static_cast<T>(p.x3)),
          x4_(static_cast<T>(p.x4)),
          y1_(static_cast<T>(p.y1)),
          y2_(static_cast<T>(p.y2)),
          y3_(static_cast<T>(p.y3)),
          y4_(static_cast<T>(p.y4)),
          mxi_(1 - static_cast<T>(xi)),
          pxi_(1 + static_cast<T>(xi)),
          b_(mxi_ * (y4_ - y1_) + pxi_ * (y3_ - y2_)),
          d_(mxi_ * (x4_ - x1_) + pxi_ * (x3_ - x2_)) {}

    void Point(T eta, T* x, T* y) const {
        const T meta = 1 - eta, peta = 1 + eta;
        const T n1 = mxi_ * meta, n2 = pxi_ * meta, n3 = pxi_ * peta, n4 = mxi_ * peta;
        *x = (x1_ * n1 + x2_ * n2 + x3_ * n3 + x4_ * n4) * T(0.25);
        *y = (y1_ * n1 + y2_ * n2 + y3_ * n3 + y4_ * n4) * T(0.25);
    }
    // |J|, asked for after f so that the loop keeps fewer values across the program.
    T Jacobian(T eta) const {
        const T meta = 1 - eta, peta = 1 + eta;
        const T a = meta * (x2_ - x1_) + peta * (x3_ - x4_);
        const T c = meta * (y2_ - y1_) + peta * (y3_ - y4_);
        return std::fabs(a * b_ - c * d_) / 16;
    }

  private:
    T x1_, x2_, x3_, x4_, y1_, y2_, y3_, y4_, mxi_, pxi_, b_, d_;
};

// Unchecked: a fault leaves a flag.
template <bool kCalls>
void RowFast(const Valfxy::Program& program, long double* spill, const Corners& p, long double xi,
             std::span<const long double> etas, std::span<long double> out) {
    const LineMap<long double> line(p, xi);
    for (std::size_t k = 0; k < etas.size(); ++k) {
        long double x, y;
        line.Point(etas[k], &x, &y);
        const long double v = Valfxy::RunProgram<kCalls>(
            program.code.data(), program.extendedConstants.data(), x, y, spill);
        out[k] = v * line.Jacobian(etas[k]);
    }
}

}  // namespace

NodeValues::NodeValues(Valfxy::ElemDrzewa* tree, Precision precision)
    : tree_(tree), program_(Valfxy::Flatten(tree)) {
    if (program_) spill_.resize(program_->spillDepth + 1);
    if (program_ && precision == Precision::Double)
        batch_ = std::make_unique<Valfxy::DoubleBatch>(*program_);
}

long double NodeValues::EvaluationError() const {
    if (!batch_) return 0;
    constexpr long double kDoubleRoundoff = 0x1p-53L;
    // The sample is a few points: the others may lose more where f cancels more.
    constexpr long double kSafety = 16;
    const long double measured = largestValue_ > 0 ? largestDifference_ / largestValue_ : 0;
    return kSafety * std::max(measured, kDoubleRoundoff);
}

void NodeValues::Row(const Corners& p, long double xi, std::span<const long double> etas,
                     std::span<long double> out) {
    evaluated_ += etas.size();
    if (batch_)
        RowDouble(p, xi, etas, out);
    else
        RowExtended(p, xi, etas, out);
}

// The mapping and the Jacobian in doubles; a batch that faults is computed again in 80
// bits.
void NodeValues::RowDouble(const Corners& p, long double xi, std::span<const long double> etas,
                           std::span<long double> out) {
    constexpr std::size_t kWidth = Valfxy::DoubleBatch::kWidth;
    const LineMap<double> line(p, xi);
    double xs[kWidth], ys[kWidth], jacobians[kWidth], values[kWidth];
    for (std::size_t from = 0; from < etas.size(); from += kWidth) {
        const std::size_t n = std::min(kWidth, etas.size() - from);
        for (std::size_t k = 0; k < n; ++k) {
            const double eta = static_cast<double>(etas[from + k]);
            line.Point(eta, &xs[k], &ys[k]);
            jacobians[k] = line.Jacobian(eta);
        }
        const std::span<const long double> part = etas.subspan(from, n);
        const std::span<long double> into = out.subspan(from, n);
        if (!batch_->Run(xs, ys, n, values)) {
            RowExtended(p, xi, part, into);
            continue;
        }
        for (std::size_t k = 0; k < n; ++k) into[k] = values[k] * jacobians[k];
    }
}

void NodeValues::Sample(const Corners& p) {
    if (!batch_) return;
    // The 4-point Gauss-Legendre nodes: no dyadic fraction, where a coordinate or f may
    // be exact in doubles by chance.
    static constexpr long double kAt[] = {-0.861136311594052575224L, -0.339981043584856264803L,
                                          0.339981043584856264803L, 0.861136311594052575224L};
    for (const long double xi : kAt)
        for (const long double eta : kAt) {
            long double fast = 0, extended = 0;
            try {
                RowDouble(p, xi, {&eta, 1}, {&fast, 1});
                RowExtended(p, xi, {&eta, 1}, {&extended, 1});
            } catch (const platform::Exception&) {
                continue;
            }
            largestDifference_ = std::max(largestDifference_, std::fabs(fast - extended));
            largestValue_ = std::max(largestValue_, std::fabs(extended));
        }
}

void NodeValues::RowExtended(const Corners& p, long double xi, std::span<const long double> etas,
                             std::span<long double> out) {
    if (program_) {
        std::feclearexcept(kFaultFlags);
        if (program_->callsLibrary)
            RowFast<true>(*program_, spill_.data(), p, xi, etas, out);
        else
            RowFast<false>(*program_, spill_.data(), p, xi, etas, out);
        if (!std::fetestexcept(kFaultFlags)) return;
    }
    RowChecked(p, xi, etas, out);
}

void NodeValues::RowChecked(const Corners& p, long double xi, std::span<const long double> etas,
                            std::span<long double> out) const {
    // A corner node of a 1 x 1 grid has the weight 1: the term is v x J itself.
    for (std::size_t k = 0; k < etas.size(); ++k)
        out[k] = NodeTerm(tree_, p, xi, etas[k], 0, 0, 1, 1);
}

}  // namespace quadint::refine
