/*
 * Runs an integration under the rule ChooseRule settles on and turns the outcome into a Report.
 * The adaptive rule goes to RunAdaptive; the others go through a RefineRequest to Refine, whose
 * last grid, estimate and stop reason fill the report. The estimate line is put together here from
 * up to three parts: the estimate, how the refinement stopped, and notes on the rule and
 * precision.
 */
#include "cli/Refined.h"

#include <cmath>
#include <string>

#include "cli/AdaptiveRun.h"
#include "cli/RuleChoice.h"

#include "integration/ClenshawCurtis.h"
#include "integration/EstimateText.h"
#include "integration/refine/Refine.h"
#include "platform/Conversions.h"

namespace quadint::cli {
namespace {

// Each text opens with "; " because it is appended to an estimate line. A fixed grid had no
// tolerance to meet and adds nothing.
std::string StopText(const RefineResult& r, char decimalSeparator) {
    const std::string target = FormatEstimate(r.target, decimalSeparator);
    const std::string grid = std::to_string(r.XCount) + " x " + std::to_string(r.YCount);
    const std::string nodes = std::to_string(r.nodes) + " nodes";
    switch (r.stop) {
        case RefineStop::Reached:
            return "; tolerance " + target + " reached on " + grid + " (" + nodes + ")";
        case RefineStop::Budget:
            return "; tolerance " + target + " NOT reached: the next grid would pass the budget (" +
                   nodes + " on " + grid + ")";
        case RefineStop::RoundingFloor:
            return "; tolerance " + target + " NOT reached: the estimate is rounding alone on " +
                   grid + " (" + nodes + "), finer grids cannot lower it";
        case RefineStop::LargestGrid:
            return "; tolerance " + target + " NOT reached: " + grid +
                   " is the rule's largest grid (" + nodes + ")";
        case RefineStop::MayNotExist:
            return "; tolerance " + target + " NOT reached: the integral may not exist (" + nodes +
                   " on " + grid + ")";
        case RefineStop::FixedGrid:
            break;
    }
    return "";
}

}  // namespace

Report RunRefined(const Options& options, Valfxy::ElemDrzewa* tree, const CalculationInput& input,
                  const SetGaugeFn& setGauge, char separator) {
    // Stays empty when --rule named the rule or no tolerance was set, and then the line says
    // nothing of a choice.
    std::string chosen;
    const Rule rule = ChooseRule(options, tree, input.corners, &chosen);
    // A rule chosen for the formula says so, and why, at the end of its estimate line.
    // So does a run whose values are doubles: its estimate holds what they lost.
    const std::string choice =
        (chosen.empty() ? "" : std::string("; --rule ") + RuleName(rule) + " chosen: " + chosen) +
        (options.precision == Precision::Double ? "; f evaluated in double precision" : "");
    // The adaptive rule leaves here, so none of the request below, the starting counts included,
    // applies to it; only the closing notes are shared.
    if (rule == Rule::Adaptive) {
        Report report = RunAdaptive(options, tree, input, setGauge, separator);
        report.estimateLine += choice;
        return report;
    }
    RefineRequest request;
    request.rule = rule;
    // A tolerance run without --counts starts from its own start, not the window's 10 x 10.
    const bool defaultStart = options.tolerance && !options.countsGiven;
    // Both counts are replaced together. Counts the user gave, and those of a run without a
    // tolerance, pass through unchanged.
    request.XCount = defaultStart ? kToleranceStartCount : input.XCount;
    request.YCount = defaultStart ? kToleranceStartCount : input.YCount;
    request.relativeTolerance = options.tolerance;
    request.absoluteTolerance = options.absoluteTolerance;
    request.maxNodes = options.maxNodes;
    request.precision = options.precision;

    const RefineResult r = Refine(tree, input.corners, request, setGauge);
    Report report;
    report.value = r.value;
    report.estimate = r.estimate;
    report.region = r.region.kind;
    report.XCount = r.XCount;
    report.YCount = r.YCount;
    report.nodes = r.nodes;
    report.rule = rule;
    // Left empty without a tolerance, which PrintJson shows as null rather than as false.
    if (options.tolerance) report.converged = r.converged();
    // The order matters for reading: the estimate, then the stop text, then the choice. As the
    // line is filled in, PrintEstimateLine prints it as it stands and does not build its own,
    // which would lack the last two parts.
    report.estimateLine = (rule == Rule::ClenshawCurtis
                               ? ClenshawCurtisLine(r.estimate, r.XCount, r.YCount, separator)
                               : EstimateLine(r.estimate, separator)) +
                          StopText(r, separator) + choice;
    return report;
}

}  // namespace quadint::cli
