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

// CornerMap and Jacobian as NodeTerm computes them, unchecked: a fault leaves a flag.
template <bool kCalls>
void RowFast(const Valfxy::Program& program, long double* spill, const Corners& p, long double xi,
             std::span<const long double> etas, std::span<long double> out) {
    const long double mxi = 1 - xi, pxi = 1 + xi;
    const long double b = mxi * (p.y4 - p.y1) + pxi * (p.y3 - p.y2);
    const long double d = mxi * (p.x4 - p.x1) + pxi * (p.x3 - p.x2);
    for (std::size_t k = 0; k < etas.size(); ++k) {
        const long double meta = 1 - etas[k], peta = 1 + etas[k];
        const long double n1 = mxi * meta, n2 = pxi * meta, n3 = pxi * peta, n4 = mxi * peta;
        const long double x = (p.x1 * n1 + p.x2 * n2 + p.x3 * n3 + p.x4 * n4) * 0.25L;
        const long double y = (p.y1 * n1 + p.y2 * n2 + p.y3 * n3 + p.y4 * n4) * 0.25L;
        const long double v = Valfxy::RunProgram<kCalls>(
            program.code.data(), program.extendedConstants.data(), x, y, spill);
        const long double a = meta * (p.x2 - p.x1) + peta * (p.x3 - p.x4);
        const long double c = meta * (p.y2 - p.y1) + peta * (p.y3 - p.y4);
        out[k] = v * (std::fabs(a * b - c * d) / 16);
    }
}

}  // namespace

NodeValues::NodeValues(Valfxy::ElemDrzewa* tree, Precision precision)
    : tree_(tree), program_(Valfxy::Flatten(tree)) {
    if (program_) spill_.resize(program_->spillDepth + 1);
    if (program_ && precision == Precision::Double)
        batch_ = std::make_unique<Valfxy::DoubleBatch>(*program_);
}

NodeValues::~NodeValues() = default;
NodeValues::NodeValues(NodeValues&&) noexcept = default;

long double NodeValues::EvaluationError() const {
    if (!batch_) return 0;
    constexpr long double kDoubleRoundoff = 0x1p-53L;
    const long double measured = largestValue_ > 0 ? largestDifference_ / largestValue_ : 0;
    return std::max(measured, kDoubleRoundoff);
}

void NodeValues::Row(const Corners& p, long double xi, std::span<const long double> etas,
                     std::span<long double> out) {
    evaluated_ += etas.size();
    if (batch_)
        RowDouble(p, xi, etas, out);
    else
        RowExtended(p, xi, etas, out);
}

// The mapping and the Jacobian as RowFast has them, in doubles; a batch that faults is
// computed again in 80 bits.
void NodeValues::RowDouble(const Corners& p, long double xi, std::span<const long double> etas,
                           std::span<long double> out) {
    constexpr std::size_t kWidth = Valfxy::DoubleBatch::kWidth;
    const double x1 = static_cast<double>(p.x1), x2 = static_cast<double>(p.x2),
                 x3 = static_cast<double>(p.x3), x4 = static_cast<double>(p.x4);
    const double y1 = static_cast<double>(p.y1), y2 = static_cast<double>(p.y2),
                 y3 = static_cast<double>(p.y3), y4 = static_cast<double>(p.y4);
    const double mxi = 1 - static_cast<double>(xi), pxi = 1 + static_cast<double>(xi);
    const double b = mxi * (y4 - y1) + pxi * (y3 - y2);
    const double d = mxi * (x4 - x1) + pxi * (x3 - x2);
    double xs[kWidth], ys[kWidth], jacobians[kWidth], values[kWidth];
    for (std::size_t from = 0; from < etas.size(); from += kWidth) {
        const std::size_t n = std::min(kWidth, etas.size() - from);
        for (std::size_t k = 0; k < n; ++k) {
            const double eta = static_cast<double>(etas[from + k]);
            const double meta = 1 - eta, peta = 1 + eta;
            const double n1 = mxi * meta, n2 = pxi * meta, n3 = pxi * peta, n4 = mxi * peta;
            xs[k] = (x1 * n1 + x2 * n2 + x3 * n3 + x4 * n4) * 0.25;
            ys[k] = (y1 * n1 + y2 * n2 + y3 * n3 + y4 * n4) * 0.25;
            const double a = meta * (x2 - x1) + peta * (x3 - x4);
            const double c = meta * (y2 - y1) + peta * (y3 - y4);
            jacobians[k] = std::fabs(a * b - c * d) / 16;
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
