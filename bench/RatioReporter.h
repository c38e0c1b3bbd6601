// The console report of Google Benchmark, followed by a table of nanoseconds per grid
// node and the ratio of each to the hand-coded loop of the same formula, taking the
// fastest repetition of each benchmark (the machine may be busy with other work).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// Benchmark names are "<formula>/<variant>"; each timed run carries a counter "nodes", the
// paired levels run a counter "levels_cost" (the fastest with over the fastest without,
// less 1, over all its runs so far).
struct Variants {
    std::string limit;         // the hand-coded loop: the ratios' denominator
    std::string oneThread;     // quadint, one thread (with the levels of the error estimate)
    std::string levelsPaired;  // quadint, one thread, without and with the levels in turns
    std::string allCores;      // quadint, every core
    std::string peer;          // muparser
    std::string plain;         // the plain algorithm, ValFun per node
};

struct FormulaRow {
    std::string text;
    bool constant;        // left out of the means
    bool arithmeticOnly;  // where quadint must beat the peer
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter(Variants variants, std::vector<FormulaRow> formulas)
        : variants_(std::move(variants)), formulas_(std::move(formulas)) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

  private:
    double Ns(const std::string& formula, const std::string& variant) const;

    Variants variants_;
    std::vector<FormulaRow> formulas_;
    std::map<std::string, double> nsPerNode_;   // fastest repetition
    std::map<std::string, double> levelsCost_;  // the last run's, which has seen every run
};

}  // namespace bench
