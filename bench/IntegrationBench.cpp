// Time per grid node of the integration, side by side for each formula: the hand-coded
// loop (the limit), quadint as the window and the console run it (one thread, every
// core; with the levels of the error estimate, and their cost measured in pairs of runs),
// muparser called per node, and the plain algorithm. Options: --grid=N for an
// N x N grid (default 2000), then Google Benchmark's own.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Formulas.h"
#include "bench/Loops.h"
#include "bench/RatioReporter.h"
#include "formula/OwnedTree.h"
#include "formula/Valfxy.h"
#include "integration/Integration.h"
#include "integration/fast/ConstantForm.h"
#include "integration/fast/Integrate.h"

namespace {

// A non-square quadrilateral, corners counter-clockwise.
constexpr quadint::Corners kRegion{0.1L, -0.2L, 2.3L, 0.1L, 1.9L, 1.7L, -0.3L, 1.2L};

const bench::Variants kVariants{"hand-coded",         "quadint, 1 thread", "levels, paired",
                                "quadint, all cores", "muparser (double)", "plain ValFun"};

using Tree = Valfxy::OwnedTree;

template <class Loop>
void Register(const std::string& formula, const std::string& variant, std::uint64_t n, Loop loop) {
    benchmark::RegisterBenchmark((formula + "/" + variant).c_str(),
                                 [n, loop](benchmark::State& state) {
                                     for (auto _ : state) benchmark::DoNotOptimize(loop(n));
                                     state.counters["nodes"] =
                                         static_cast<double>(n + 1) * static_cast<double>(n + 1);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.2)
        ->Repetitions(5)
        ->ReportAggregatesOnly(false);
}

// What the level sums add to a one-thread run, measured in pairs: every iteration runs
// the grid without them and then with them, back to back, so that a slow spell of a
// shared machine falls on both; the fastest of each over all the repetitions makes the
// counter "levels_cost".
void RegisterLevelsCost(const std::string& formula, const Valfxy::OwnedTree* tree,
                        std::uint64_t n) {
    auto best = std::make_shared<std::array<double, 2>>();
    best->fill(std::numeric_limits<double>::infinity());
    benchmark::RegisterBenchmark((formula + "/" + kVariants.levelsPaired).c_str(),
                                 [n, tree, best](benchmark::State& state) {
                                     for (auto _ : state) {
                                         for (const bool withLevels : {false, true}) {
                                             quadint::Levels levels;
                                             const auto start = std::chrono::steady_clock::now();
                                             benchmark::DoNotOptimize(quadint::Integrate(
                                                 tree->root(), n, n, kRegion, [](std::uint64_t) {},
                                                 [] {}, 1, withLevels ? &levels : nullptr));
                                             const std::chrono::duration<double> took =
                                                 std::chrono::steady_clock::now() - start;
                                             (*best)[withLevels] =
                                                 std::min((*best)[withLevels], took.count());
                                         }
                                     }
                                     state.counters["levels_cost"] = (*best)[1] / (*best)[0] - 1;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.2)
        ->Repetitions(5)
        ->ReportAggregatesOnly(false);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t n = 2000;
    std::vector<char*> args;
    for (int a = 0; a < argc; ++a) {
        if (std::strncmp(argv[a], "--grid=", 7) == 0)
            n = std::strtoull(argv[a] + 7, nullptr, 10);
        else
            args.push_back(argv[a]);
    }
    // The repetitions of all the benchmarks in a random order, so that a slow spell of a
    // shared machine costs one repetition of several rather than every one of a few: the
    // table takes the fastest.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    std::vector<bench::FormulaRow> rows;
    std::vector<std::unique_ptr<Tree>> trees;
    const auto pump = [] {};
    const auto gauge = [](std::uint64_t) {};
    bench::ForEachFormula([&](const char* text, const char* muparser, bool arithmeticOnly,
                              auto native) {
        rows.push_back({text, std::strcmp(text, "1") == 0, arithmeticOnly});
        const Tree* tree = trees.emplace_back(std::make_unique<Tree>(text)).get();
        Register(text, kVariants.limit, n,
                 [native](std::uint64_t m) { return bench::HandCodedLoop(m, m, kRegion, native); });
        // As the window and the console run it: with the levels of the error estimate.
        for (unsigned threads : {1u, 0u})
            Register(text, threads == 1 ? kVariants.oneThread : kVariants.allCores, n,
                     [tree, threads, pump, gauge](std::uint64_t m) {
                         quadint::Levels levels;
                         return quadint::Integrate(tree->root(), m, m, kRegion, gauge, pump,
                                                   threads, &levels);
                     });
        RegisterLevelsCost(text, tree, n);
        Register(text, kVariants.peer, n, [muparser](std::uint64_t m) {
            return bench::MuparserLoop(m, m, kRegion, muparser);
        });
        Register(text, kVariants.plain, n, [tree, pump, gauge](std::uint64_t m) {
            return quadint::IntegrateReference(tree->root(), m, m, kRegion, gauge, pump);
        });
    });

    std::printf("grid %llu x %llu, %u cores\n", static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(n), std::thread::hardware_concurrency());
    const quadint::ConstantFormChoice& form = quadint::MeasuredConstantForm();
    std::printf("constants read as %s (measured per node: pairs %.2f ns, extended %.2f ns)\n",
                quadint::Describe(form.form), form.pairsNs, form.extendedNs);
    bench::RatioReporter reporter(kVariants, rows);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
