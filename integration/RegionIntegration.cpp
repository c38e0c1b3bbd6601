#include "integration/RegionIntegration.h"

#include <cmath>

#include "formula/Arithmetic.h"

namespace quadint {
namespace {

// Triangle `half` (0 or 1) moves the gauge over its half of the range; the reset to 0
// that ends a walk is dropped after the first triangle and kept after the second.
class HalfGauge {
  public:
    HalfGauge(const SetGaugeFn& gauge, int half, std::uint64_t XCount, std::uint64_t YCount)
        : gauge_(gauge), half_(half), finalCall_(MovesGauge(XCount, YCount) ? XCount + 1 : 0) {}

    void operator()(std::uint64_t position) {
        if (calls_++ == finalCall_) {
            if (half_ == 1) gauge_(0);
            return;
        }
        gauge_(static_cast<std::uint64_t>(half_) * (kGaugeEnd / 2) + position / 2);
    }

  private:
    const SetGaugeFn& gauge_;
    int half_;
    std::uint64_t finalCall_;
    std::uint64_t calls_ = 0;
};

}  // namespace

ErrorEstimate EstimateRegionError(const RegionIntegral& integral) {
    // The fixed grid's loop sums no |f J|: the cells' bound on it stands in, so that a
    // rounding floor is not measured against a value its terms cancel down to.
    const long double magnitude = integral.cells.checked && std::isfinite(integral.cells.magnitude)
                                      ? integral.cells.magnitude
                                      : 0;
    return EstimateError(integral.levels, {integral.nodes, magnitude}, integral.cells);
}

RegionIntegral IntegrateOverRegion(const Corners& p, std::uint64_t XCount, std::uint64_t YCount,
                                   const SetGaugeFn& setGauge, const QuadrilateralRule& rule) {
    RegionIntegral out;
    out.region = ClassifyRegion(p);
    const std::vector<Corners> parts = PartsToIntegrate(p, out.region);
    if (parts.size() == 1) {
        out.value = rule(parts[0], setGauge, &out.levels);
        out.nodes = SaturatingNodes(XCount, YCount, 1);
        return out;
    }
    const std::vector<Corners>& triangles = parts;
    Levels first, second;
    HalfGauge firstGauge(setGauge, 0, XCount, YCount), secondGauge(setGauge, 1, XCount, YCount);
    const long double a = rule(triangles[0], std::ref(firstGauge), &first);
    const long double b = rule(triangles[1], std::ref(secondGauge), &second);
    out.value = Valfxy::arith::Add(a, b);
    out.levels.count = first.count;
    for (std::size_t k = 0; k < LevelIndex(first.count); ++k)
        out.levels.value[k] = first.value[k] + second.value[k];
    out.levels.value[0] = out.value;
    out.nodes = SaturatingNodes(XCount, YCount, 2);
    return out;
}

}  // namespace quadint
