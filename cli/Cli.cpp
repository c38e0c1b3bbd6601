#include "cli/Cli.h"

#include <memory>
#include <new>
#include <optional>

#include "cli/Options.h"
#include "cli/Plot.h"
#include "cli/ProgressBar.h"
#include "cli/Proven.h"
#include "cli/Refined.h"
#include "cli/Report.h"
#include "formula/OwnedTree.h"
#include "integration/Calculation.h"
#include "integration/Estimate.h"
#include "integration/Integration.h"
#include "integration/fast/Integrate.h"
#include "platform/Cp1250.h"
#include "platform/ErrorText.h"
#include "platform/Exceptions.h"

namespace quadint::cli {
namespace {

// The engine and its messages speak Windows-1250, as the window's text fields do;
// what the user typed arrives here in UTF-8.
FieldTexts ToCp1250(const FieldTexts& f) {
    FieldTexts c;
    for (auto member : {&FieldTexts::x1, &FieldTexts::y1, &FieldTexts::x2, &FieldTexts::y2,
                        &FieldTexts::x3, &FieldTexts::y3, &FieldTexts::x4, &FieldTexts::y4,
                        &FieldTexts::XCount, &FieldTexts::YCount}) {
        c.*member = platform::Utf8ToCp1250(f.*member);
    }
    return c;
}

std::string ReadFormula(const Console& console) {
    std::string text;
    // Piped input echoes nothing, so end the prompt's line here whatever the read
    // gives: the result, or nothing at all on standard output, follows on its own line.
    struct EndPromptLine {
        const Console& console;
        ~EndPromptLine() {
            if (!console.stdinIsTerminal) console.out << '\n' << std::flush;
        }
    } endPromptLine{console};
    console.readFormula(text);
    return text;
}

Report Calculate(const Options& options, const Console& console) {
    const std::string formula = options.formula ? *options.formula : ReadFormula(console);
    // The window's order: the formula first, then the fields, then the integration.
    const Valfxy::OwnedTree tree(platform::Utf8ToCp1250(formula));
    CalculationInput input = ConvertFields(ToCp1250(options.fields), console.decimalSeparator);
    if (options.plotFile) WriteRegionPlot(*options.plotFile, input, console.decimalSeparator);

    // The gauge moves only for grids of more than 10000 cells (unsigned 64-bit product);
    // a tolerance run chooses its grids, so its budget decides.
    const bool moves =
        options.tolerance ? options.maxNodes > kGaugeCells : MovesGauge(input.XCount, input.YCount);
    std::optional<ProgressBar> bar;
    if (console.stderrIsTerminal && moves) bar.emplace(console.err);
    const SetGaugeFn gauge = [&bar](std::uint64_t position) {
        if (bar) bar->Set(position);
    };
    if (options.tolerance || options.rule != Rule::Trapezoid)
        return RunRefined(options, tree.root(), input, gauge, console.decimalSeparator);

    const RegionIntegral integral = IntegrateRegion(
        tree.root(), input.XCount, input.YCount, input.corners, gauge, [] {}, options.threads);
    Report report;
    report.value = integral.value;
    report.region = integral.region.kind;
    report.XCount = input.XCount;
    report.YCount = input.YCount;
    report.nodes = integral.nodes;
    report.estimate = EstimateRegionError(integral);
    // Drawn before the integration, so that a name it cannot take fails at once; drawn
    // again with the marks where the grid turned out not to resolve f.
    if (options.plotFile && !report.estimate.cells.resolved)
        WriteRegionPlot(*options.plotFile, input, console.decimalSeparator, report.estimate.cells);
    return report;
}

void ShowError(const Console& console, std::string_view message) {
    console.err << platform::ErrorDisplayText(message) << '\n' << std::flush;
}

}  // namespace

int RunCli(std::span<const std::string> args, const Console& console) {
    Options options;
    try {
        options = ParseOptions(args);
    } catch (const UsageError& e) {
        console.err << "quadint-cli: " << e.what() << "\nTry 'quadint-cli --help'.\n" << std::flush;
        return kUsageError;
    }

    int status = kSuccess;
    if (options.help) {
        console.out << HelpText();
    } else if (options.version) {
        console.out << VersionLine() << '\n';
    } else {
        try {
            if (options.prove) {
                const std::string formula =
                    options.formula ? *options.formula : ReadFormula(console);
                status = RunProven(options, platform::Utf8ToCp1250(formula),
                                   ToCp1250(options.fields), console);
            } else {
                const Report report = Calculate(options, console);
                if (options.json) {
                    PrintJson(console.out, report);
                } else {
                    PrintPlain(console.out, report, console.decimalSeparator);
                    if (options.estimate)
                        PrintEstimateLine(console.out, report, console.decimalSeparator);
                }
                if (report.converged == false) {
                    status = kToleranceNotReached;
                    // Standard output keeps its one line for scripts; why the status is 3,
                    // with the estimate reached, goes where the user sees it.
                    if (!options.json && !options.estimate) {
                        console.err << "quadint-cli: ";
                        PrintEstimateLine(console.err, report, console.decimalSeparator);
                        console.err << std::flush;
                    }
                }
            }
        } catch (const platform::Exception& e) {
            ShowError(console, e.Message());
            return kCalculationFailed;
        } catch (const std::bad_alloc&) {
            ShowError(console, "Out of memory");
            return kCalculationFailed;
        } catch (const std::exception& e) {
            ShowError(console, e.what());
            return kCalculationFailed;
        }
    }

    if (!console.out.flush()) {
        ShowError(console, "quadint-cli: cannot write to standard output");
        return kCalculationFailed;
    }
    return status;
}

}  // namespace quadint::cli
