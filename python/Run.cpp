#include "python/Run.h"

#include "integration/RegionIntegration.h"
#include "integration/fast/Integrate.h"

namespace quadint::python {

Result Run(Valfxy::ElemDrzewa* tree, const Request& request, const SetGaugeFn& setGauge,
           const ProcessMessagesFn& processMessages) {
    Result result;
    result.rule = request.rule;
    if (request.rule == Rule::Trapezoid && !request.tolerance) {
        const auto [XCount, YCount] = request.counts.value_or(kDefaultCounts);
        const RegionIntegral integral = IntegrateRegion(tree, XCount, YCount, request.corners,
                                                        setGauge, processMessages, request.threads);
        result.value = integral.value;
        result.estimate = EstimateRegionError(integral);
        result.error = result.estimate.error;
        result.region = integral.region.kind;
        result.XCount = XCount;
        result.YCount = YCount;
        result.nodes = integral.nodes;
        return result;
    }

    RefineRequest refine;
    refine.rule = request.rule;
    const auto [XCount, YCount] =
        request.counts.value_or(request.tolerance ? kDefaultToleranceStart : kDefaultCounts);
    refine.XCount = XCount;
    refine.YCount = YCount;
    refine.relativeTolerance = request.tolerance;
    refine.absoluteTolerance = request.absoluteTolerance;
    refine.maxNodes = request.maxNodes;
    const RefineResult r = Refine(tree, request.corners, refine, setGauge);
    result.value = r.value;
    result.error = r.valueError;
    result.estimate = r.estimate;
    result.region = r.region.kind;
    result.XCount = r.XCount;
    result.YCount = r.YCount;
    result.nodes = r.nodes;
    if (request.tolerance) result.stop = r.stop;
    return result;
}

}  // namespace quadint::python
