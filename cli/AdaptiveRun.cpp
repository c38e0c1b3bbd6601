/*
 * Runs one adaptive integration for the console and packs the outcome into a Report. The options
 * and the entered counts become a request, the formula's guard is attached to it, and the result's
 * figures are copied over beside a one-line text. That line joins the value, the error estimate
 * and the number of cells with the reason the run ended. Exceptions thrown on the way pass to the
 * caller.
 */
#include "cli/AdaptiveRun.h"

#include <string>

#include "integration/EstimateText.h"
#include "integration/adaptive/Adaptive.h"
#include "integration/adaptive/FormulaGuard.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"

namespace quadint::cli {
namespace {

using adaptive::AdaptiveResult;
using adaptive::AdaptiveStop;

// Called only when the options say that counts were given, so a zero in an unused count does not
// throw.
std::uint64_t CellsFor(std::uint64_t count) {
    // The plain algorithm's first step, hX = 2 / XCount, with its error.
    if (count == 0) throw platform::EZeroDivide();
    return adaptive::CellsForCount(count);
}

std::string Number(long double v, char decimalSeparator) {
    return platform::FloatToStr(v, decimalSeparator);
}

// The text comes with its own leading space and brackets, ready to append. Without a reason it is
// empty, even if the result holds a point.
std::string ReasonText(const AdaptiveResult& r, char decimalSeparator) {
    if (r.reason.empty()) return "";
    std::string text = " (" + r.reason;
    if (r.near) {
        // A comma as the decimal separator takes a semicolon between the coordinates.
        const char* between = decimalSeparator == ',' ? "; " : ", ";
        text += " near (" + Number((*r.near)[0], decimalSeparator) + between +
                Number((*r.near)[1], decimalSeparator) + ")";
    }
    return text + ")";
}

// Each text opens with a semicolon because it continues the line after the cell count. The
// tolerance shown is the target held in the result, not either of the two requested.
std::string StopText(const AdaptiveResult& r, char decimalSeparator) {
    const std::string target = FormatEstimate(r.target, decimalSeparator);
    const std::string nodes = std::to_string(r.nodes) + " nodes";
    const std::string notReached = "; tolerance " + target + " NOT reached: ";
    switch (r.stop) {
        case AdaptiveStop::Reached:
            return "; tolerance " + target + " reached (" + nodes + ")";
        case AdaptiveStop::Budget:
            return notReached + "the next cells would pass the budget (" + nodes + ")" +
                   ReasonText(r, decimalSeparator);
        case AdaptiveStop::RoundingFloor:
            return notReached + "the estimate is rounding alone (" + nodes +
                   "), more cells cannot lower it";
        case AdaptiveStop::SmallestCells:
            return notReached + "what is left lies in cells split as far as they go (" + nodes +
                   ")" + ReasonText(r, decimalSeparator);
        case AdaptiveStop::LargestPartition:
            return notReached + "the partition holds the most cells it can (" + nodes + ")";
        case AdaptiveStop::MayNotExist:
            // The reason is part of the sentence here, so it goes in without brackets and without
            // the point.
            return notReached + r.reason + ": the integral may not exist (" + nodes + ")";
    }
    // Reached only by a value with no case above; as the switch has no default, compilers can warn
    // of an enumerator left without a text.
    return "";
}

}  // namespace

Report RunAdaptive(const Options& options, Valfxy::ElemDrzewa* tree, const CalculationInput& input,
                   const SetGaugeFn& setGauge, char separator) {
    adaptive::AdaptiveRequest request;
    // Without given counts the request asks for a single cell along each side.
    request.XCells = options.countsGiven ? CellsFor(input.XCount) : 1;
    request.YCells = options.countsGiven ? CellsFor(input.YCount) : 1;
    // The caller must have set the tolerance, since the optional is dereferenced here.
    request.relativeTolerance = *options.tolerance;
    request.absoluteTolerance = options.absoluteTolerance;
    request.maxNodes = options.maxNodes;
    request.precision = options.precision;
    request.threads = options.threads;
    // No cell is trusted on its nodes alone: the formula's bounds over it must back it.
    adaptive::GuardWithFormula(request, tree, separator);
    // The guard works through the request, so it has to be attached before this call.
    const AdaptiveResult r = adaptive::IntegrateAdaptive(tree, input.corners, request, setGauge);

    Report report;
    report.value = r.value;
    report.estimate.error = r.error;
    report.estimate.roundingFloor = r.roundingFloor;
    report.region = r.region.kind;
    // These are the result's cells along each side, not the counts entered.
    report.XCount = r.XCells;
    report.YCount = r.YCells;
    report.nodes = r.nodes;
    report.cells = r.cells;
    report.rule = Rule::Adaptive;
    report.converged = r.converged();
    report.estimateLine = Number(r.value, separator) + " \u00b1 " +
                          FormatEstimate(r.error, separator) + " (adaptive, " +
                          std::to_string(r.cells) + (r.cells == 1 ? " cell)" : " cells)") +
                          StopText(r, separator);
    return report;
}

}  // namespace quadint::cli
