// The adaptive rule's time to a tolerance, on one thread and on every core, beside the
// Clenshaw-Curtis tolerance run on the same formulas (f in 80 bits and in double
// precision), and the trapezoid tolerance run in both on the first: wall time per run, and the
// evaluations, cells and time per evaluation as counters. What the bookkeeping (the
// queue, the sides' comparisons) costs shows in the time per evaluation of the cheap
// formulas.
#include <cstdint>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "formula/OwnedTree.h"
#include "integration/Integration.h"
#include "integration/adaptive/Adaptive.h"
#include "integration/refine/Refine.h"

namespace {

struct Case {
    const char* name;
    const char* formula;
    quadint::Corners corners;
    long double tolerance;
    bool ccToo;  // the Clenshaw-Curtis rule reaches it: timed beside
};

// Smooth (a dart, a Gaussian, a product peak), oscillating, with a kink across the cells.
const Case kCases[] = {
    {"dart exp(-xy) 1e-10", "EXP(-X*Y)", {0, 0, 2, 1, 0, 2, 0.5L, 1}, 1e-10L, true},
    {"gaussian 1e-13",
     "EXP(-(12*(X-0.3)*(X-0.3)+8*(Y-0.6)*(Y-0.6)))",
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     1e-13L,
     true},
    {"product peak 1e-10",
     "1/((0.0928+(X-0.711005345)*(X-0.711005345))*(0.0728+(Y-0.406719731)*(Y-0.406719731)))",
     {0, 0, 1, 0, 1, 1, 0, 1},
     1e-10L,
     true},
    {"sin(100x) 1e-10", "SIN(100*X)", {0, 0, 2, 0, 2, 2, 0, 2}, 1e-10L, false},
    {"kink |x-0.3|e^y 1e-8",
     "ABS(X-0.3)*EXP(Y)+SIN(7*X*Y)",
     {0.1L, 0.05L, 1.1L, 0.2L, 0.95L, 1.0L, 0.0L, 0.7L},
     1e-8L,
     false},
};

void Counters(benchmark::State& state, std::uint64_t nodes, std::uint64_t cells) {
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["per_node"] = benchmark::Counter(
        static_cast<double>(nodes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Adaptive(benchmark::State& state, const Case& c, unsigned threads,
              quadint::Precision precision) {
    const Valfxy::OwnedTree tree(c.formula);
    quadint::adaptive::AdaptiveRequest request;
    request.relativeTolerance = c.tolerance;
    request.threads = threads;
    request.precision = precision;
    quadint::adaptive::AdaptiveResult r;
    for (auto _ : state) {
        r = quadint::adaptive::IntegrateAdaptive(tree.root(), c.corners, request,
                                                 [](std::uint64_t) {});
        benchmark::DoNotOptimize(r.value);
    }
    if (!r.converged()) state.SkipWithError("the tolerance was not reached");
    Counters(state, r.nodes, r.cells);
}

void Grid(benchmark::State& state, const Case& c, quadint::Rule rule,
          quadint::Precision precision) {
    const Valfxy::OwnedTree tree(c.formula);
    quadint::RefineRequest request;
    request.rule = rule;
    request.precision = precision;
    request.relativeTolerance = c.tolerance;
    quadint::RefineResult r;
    for (auto _ : state) {
        r = quadint::Refine(tree.root(), c.corners, request, [](std::uint64_t) {});
        benchmark::DoNotOptimize(r.value);
    }
    if (!r.converged()) state.SkipWithError("the tolerance was not reached");
    Counters(state, r.nodes, 1);
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (const Case& c : kCases) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark((name + "/adaptive, 1 thread").c_str(), Adaptive, c, 1u,
                                     quadint::Precision::Extended)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "/adaptive, all cores").c_str(), Adaptive, c, cores,
                                     quadint::Precision::Extended)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "/adaptive double, 1 thread").c_str(), Adaptive, c, 1u,
                                     quadint::Precision::Double)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (const quadint::Precision precision :
             {quadint::Precision::Extended, quadint::Precision::Double}) {
            const std::string in = precision == quadint::Precision::Double ? " double" : "";
            if (c.ccToo)
                benchmark::RegisterBenchmark((name + "/cc" + in + ", 1 thread").c_str(), Grid, c,
                                             quadint::Rule::ClenshawCurtis, precision)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            if (&c == &kCases[0])
                benchmark::RegisterBenchmark((name + "/trapezoid" + in + ", 1 thread").c_str(),
                                             Grid, c, quadint::Rule::Trapezoid, precision)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
