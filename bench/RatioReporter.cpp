/*
 * Gathers timings while the benchmarks run and prints them as a Markdown table once they are done.
 * Each batch goes to the console first and then into two maps keyed by "<formula>/<variant>";
 * Finalize looks those keys up formula by formula, prints the rows and then the means. Benchmarks
 * must therefore be registered under the same formula texts and variant names as the reporter was
 * given.
 */
#include "bench/RatioReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Aggregates such as the mean arrive in the same list as the repetitions and would distort
        // the minimum; the test for zero iterations also guards the division below.
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
            continue;
        // Taken before the look for nodes, because the paired runs carry no such counter and would
        // be skipped there.
        if (const auto cost = run.counters.find("levels_cost"); cost != run.counters.end())
            levelsCost_[run.run_name.function_name] = cost->second.value;
        const auto nodes = run.counters.find("nodes");
        if (nodes == run.counters.end()) continue;
        // The accumulated time is in seconds over all iterations: 0.4 s in 10 iterations of
        // 4,000,000 nodes gives 10 ns per node.
        const double ns = run.real_accumulated_time / static_cast<double>(run.iterations) /
                          nodes->second.value * 1e9;
        const auto [it, added] = nsPerNode_.try_emplace(run.run_name.function_name, ns);
        if (!added) it->second = std::min(it->second, ns);
    }
}

double RatioReporter::Ns(const std::string& formula, const std::string& variant) const {
    const auto it = nsPerNode_.find(formula + "/" + variant);
    // NAN stands for a variant that did not run, and prints as nan in its column.
    return it == nsPerNode_.end() ? NAN : it->second;
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    const std::vector<std::string> columns = {variants_.limit, variants_.oneThread,
                                              variants_.allCores, variants_.peer, variants_.plain};
    const auto levelsCost = [&](const std::string& formula) {
        const auto it = levelsCost_.find(formula + "/" + variants_.levelsPaired);
        return it == levelsCost_.end() ? NAN : it->second;
    };
    std::printf(
        "\nns per grid node (ratio to the hand-coded loop); fastest repetition; the levels' cost "
        "from runs without and with them in turns\n\n");
    std::printf("| formula |");
    for (const std::string& c : columns) std::printf(" %s |", c.c_str());
    std::printf(" all cores / one thread | levels' cost |\n|---|");
    for (std::size_t c = 0; c <= columns.size() + 1; ++c) std::printf("---:|");
    std::printf("\n");

    double logOne = 0, logAll = 0, logSpeedup = 0, worstOne = 0, logLevels = 0;
    int counted = 0;
    bool beatsPeer = true;
    for (const FormulaRow& f : formulas_) {
        const double limit = Ns(f.text, variants_.limit);
        if (std::isnan(limit)) continue;  // filtered out
        std::printf("| «%s» |", f.text.c_str());
        for (const std::string& c : columns) {
            const double ns = Ns(f.text, c);
            std::printf(ns >= 100 ? " %.0f (%.2f) |" : " %.1f (%.2f) |", ns, ns / limit);
        }
        const double one = Ns(f.text, variants_.oneThread), all = Ns(f.text, variants_.allCores);
        std::printf(" %.2f× | %+.1f%% |\n", one / all, levelsCost(f.text) * 100);
        const double peer = Ns(f.text, variants_.peer);
        // A tie counts against quadint, and constants are judged too, before they are left out of
        // the means.
        if (f.arithmeticOnly && !std::isnan(one) && !std::isnan(peer) && !(one < peer))
            beatsPeer = false;
        if (f.constant) continue;
        ++counted;
        // Summed logarithms give geometric means, in which ratios of 2 and 0.5 average to 1 rather
        // than 1.25.
        logOne += std::log(one / limit);
        logAll += std::log(all / limit);
        logSpeedup += std::log(one / all);
        // The cost is a factor less 1, hence log1p: +10% and -10% average to sqrt(1.1 * 0.9) - 1,
        // about -0.5%.
        logLevels += std::log1p(levelsCost(f.text));
        worstOne = std::max(worstOne, one / limit);
    }
    if (counted == 0) return;
    std::printf(
        "\nnon-constant formulas: geometric mean of the ratios %.2f on one thread (largest "
        "%.2f), %.2f on all cores; mean speed-up of all cores %.2f×; the levels cost %+.1f%% "
        "on the mean\n",
        std::exp(logOne / counted), worstOne, std::exp(logAll / counted),
        std::exp(logSpeedup / counted), (std::exp(logLevels / counted) - 1) * 100);
    std::printf("arithmetic-only formulas: quadint on one thread %s muparser on every one\n",
                beatsPeer ? "beats" : "does NOT beat");
}

}  // namespace bench
