/*
 * Carries a Request to one of three engines and copies the answer into a common Result. The rule
 * is settled first: the adaptive rule goes to its own cells, a trapezoid run without a tolerance
 * to a single grid, and what remains to the refinement. Fields an engine has no answer for keep
 * their defaults, which is how a caller tells the kinds of run apart.
 */
#include "python/Run.h"

#include "integration/RegionIntegration.h"
#include "integration/adaptive/Adaptive.h"
#include "integration/adaptive/FormulaGuard.h"
#include "integration/fast/Integrate.h"
#include "platform/Conversions.h"

namespace quadint::python {
namespace {

const char* StopName(RefineStop stop) {
    switch (stop) {
        case RefineStop::Reached:
            return "reached";
        case RefineStop::Budget:
            return "budget";
        case RefineStop::RoundingFloor:
            return "rounding floor";
        case RefineStop::LargestGrid:
            return "largest grid";
        case RefineStop::MayNotExist:
            return "may not exist";
        case RefineStop::FixedGrid:
            // Leaves the switch for the return below, which also answers for a value without a
            // case of its own.
            break;
    }
    return "fixed grid";
}

const char* StopName(adaptive::AdaptiveStop stop) {
    switch (stop) {
        case adaptive::AdaptiveStop::Reached:
            return "reached";
        case adaptive::AdaptiveStop::Budget:
            return "budget";
        case adaptive::AdaptiveStop::RoundingFloor:
            return "rounding floor";
        case adaptive::AdaptiveStop::SmallestCells:
            return "smallest cells";
        case adaptive::AdaptiveStop::MayNotExist:
            return "may not exist";
        case adaptive::AdaptiveStop::LargestPartition:
            break;
    }
    return "largest partition";
}

// Precondition: request.tolerance holds a value, as it is read without a test.
Result RunAdaptive(Valfxy::ElemDrzewa* tree, const Request& request, const SetGaugeFn& setGauge) {
    adaptive::AdaptiveRequest a;
    // Without counts the first partition stays the one AdaptiveRequest starts with.
    if (request.counts) {
        a.XCells = adaptive::CellsForCount((*request.counts)[0]);
        a.YCells = adaptive::CellsForCount((*request.counts)[1]);
    }
    a.relativeTolerance = *request.tolerance;
    a.absoluteTolerance = request.absoluteTolerance;
    a.maxNodes = request.maxNodes;
    a.threads = request.threads;
    a.precision = request.precision;
    // No cell is trusted on its nodes alone: the formula's bounds over it must back it.
    adaptive::GuardWithFormula(a, tree, '.');
    const adaptive::AdaptiveResult r =
        adaptive::IntegrateAdaptive(tree, request.corners, a, setGauge);

    Result result;
    result.rule = Rule::Adaptive;
    result.value = r.value;
    result.error = r.error;
    // Only these two parts of the estimate come from the cells; the rest keep their defaults.
    result.estimate.error = r.error;
    result.estimate.roundingFloor = r.roundingFloor;
    result.region = r.region.kind;
    // These are cells, so they can differ from request.counts, which CellsForCount converted.
    result.XCount = r.XCells;
    result.YCount = r.YCells;
    result.nodes = r.nodes;
    result.cells = r.cells;
    result.converged = r.converged();
    result.stop = StopName(r.stop);
    result.reason = r.reason;
    // The point is added only to a reason already there, never alone. The '.' keeps decimals
    // distinct from the comma between the coordinates.
    if (!r.reason.empty() && r.near) {
        result.reason += " near (" + platform::FloatToStr((*r.near)[0], '.') + ", " +
                         platform::FloatToStr((*r.near)[1], '.') + ")";
    }
    return result;
}

// Every core unless told otherwise, but one thread for a grid that one thread
// finishes in about the time it takes to start the others (tens of microseconds); the
// value is the same bits for any number of threads.
inline constexpr std::uint64_t kOneThreadBelow = 2048;  // nodes
unsigned ThreadsFor(unsigned threads, std::uint64_t XCount, std::uint64_t YCount) {
    // Returning early for a large count also keeps the product below from overflowing: both
    // factors are then at most 2048. For 10 x 10 it is 11 * 11 = 121 nodes, so one thread; 45 x 45
    // gives 46 * 46 = 2116, so 0, every core.
    if (threads != 0 || XCount >= kOneThreadBelow || YCount >= kOneThreadBelow) return threads;
    return (XCount + 1) * (YCount + 1) < kOneThreadBelow ? 1 : 0;
}

}  // namespace

Result Run(Valfxy::ElemDrzewa* tree, const Request& request, const SetGaugeFn& setGauge,
           const ProcessMessagesFn& processMessages) {
    const Rule rule =
        ChooseRule(request.rule, request.tolerance.has_value(), tree, request.corners);
    // Only the fixed trapezoid grid receives processMessages; the other engines get setGauge
    // alone, so a caller that stops them by throwing must do it there.
    if (rule == Rule::Adaptive) return RunAdaptive(tree, request, setGauge);

    Result result;
    result.rule = rule;
    if (rule == Rule::Trapezoid && !request.tolerance) {
        const auto [XCount, YCount] = request.counts.value_or(kDefaultCounts);
        const RegionIntegral integral =
            IntegrateRegion(tree, XCount, YCount, request.corners, setGauge, processMessages,
                            ThreadsFor(request.threads, XCount, YCount));
        result.value = integral.value;
        result.estimate = EstimateRegionError(integral);
        result.error = result.estimate.error;
        result.region = integral.region.kind;
        result.XCount = XCount;
        result.YCount = YCount;
        result.nodes = integral.nodes;
        // converged and stop stay empty, as there was no tolerance to meet.
        return result;
    }

    RefineRequest refine;
    refine.rule = rule;
    // Clenshaw-Curtis without a tolerance also comes this way, and then takes 10 x 10 rather than
    // 16 x 16.
    const auto [XCount, YCount] =
        request.counts.value_or(request.tolerance ? kDefaultToleranceStart : kDefaultCounts);
    refine.XCount = XCount;
    refine.YCount = YCount;
    refine.relativeTolerance = request.tolerance;
    refine.absoluteTolerance = request.absoluteTolerance;
    refine.maxNodes = request.maxNodes;
    refine.precision = request.precision;
    const RefineResult r = Refine(tree, request.corners, refine, setGauge);
    result.value = r.value;
    // This error belongs to the value returned, while the estimate describes the last grid, so the
    // two need not agree.
    result.error = r.valueError;
    result.estimate = r.estimate;
    result.region = r.region.kind;
    result.XCount = r.XCount;
    result.YCount = r.YCount;
    result.nodes = r.nodes;
    // Without a tolerance the outcome is held back, so that a single grid is not reported as
    // converged or missed.
    if (request.tolerance) {
        result.converged = r.converged();
        result.stop = StopName(r.stop);
    }
    return result;
}

}  // namespace quadint::python
