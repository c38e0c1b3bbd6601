#include "integration/refine/NodeValues.h"

#include <cfenv>
#include <cmath>

#include "formula/program/RunProgram.h"
#include "integration/NodeTerm.h"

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

NodeValues::NodeValues(Valfxy::ElemDrzewa* tree) : tree_(tree), program_(Valfxy::Flatten(tree)) {
    if (program_) spill_.resize(program_->spillDepth + 1);
}

void NodeValues::Row(const Corners& p, long double xi, std::span<const long double> etas,
                     std::span<long double> out) {
    evaluated_ += etas.size();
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
