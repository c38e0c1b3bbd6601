// The time of a proof, side by side with the tolerance runs that estimate instead of
// proving (trapezoid, Clenshaw-Curtis and the adaptive rule, --tol), on the same
// formulas and tolerances: smooth integrands, peaks, kinks along a grid line and across
// it, a root that vanishes on B's edge, and integrable singularities on a line and at a
// point. Counters: the proof's cells and the width reached against the tolerance asked;
// the tolerance runs' nodes and whether they claim to have reached it.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "formula/OwnedTree.h"
#include "integration/Calculation.h"
#include "integration/adaptive/Adaptive.h"
#include "integration/adaptive/FormulaGuard.h"
#include "integration/refine/Refine.h"
#include "proof/Prove.h"

namespace {

struct Case {
    const char* name;
    const char* formula;
    double tolerance;
};

const std::vector<Case> kCases = {
    {"smooth", "EXP(-X*X-Y*Y)", 1e-10},
    {"oscillatory", "COS(2*PI*0.3+0.7*X+0.4*Y)", 1e-10},
    {"product peak", "1/((1+25*(X-0.2)*(X-0.2))*(1+25*(Y+0.1)*(Y+0.1)))", 1e-10},
    {"narrow peak", "EXP(-20000*(X*X+Y*Y))", 1e-10},
    {"edge root", "SQRT(1-X*X)", 1e-10},
    {"aligned kink", "ABS(X-0.3)*EXP(Y)", 1e-8},
    {"oblique kink", "ABS(X-Y)*EXP(X)", 1e-8},
    {"log line", "LN(ABS(X-0.3))", 1e-10},
    {"log point", "LN(X*X+Y*Y)", 1e-10},
    {"inverse distance", "1/SQRT(X*X+Y*Y)", 1e-8},
};

void Prove(benchmark::State& state, const Case& c, unsigned threads) {
    quadint::proof::ProofOptions o;
    o.relativeTolerance = c.tolerance;
    o.maxSeconds = 60;
    o.threads = threads;
    quadint::proof::ProofResult r;
    for (auto _ : state) r = quadint::proof::Prove(c.formula, quadint::FieldTexts{}, '.', o);
    state.counters["cells"] = static_cast<double>(r.cells);
    state.counters["proven"] = r.status == quadint::proof::ProofStatus::Proven;
}

void Refine(benchmark::State& state, const Case& c, quadint::Rule rule) {
    const Valfxy::OwnedTree tree(c.formula);
    const quadint::Corners square{1, 1, 1, -1, -1, -1, -1, 1};
    quadint::RefineRequest request;
    request.rule = rule;
    request.relativeTolerance = c.tolerance;
    quadint::RefineResult r;
    try {
        for (auto _ : state)
            r = quadint::Refine(tree.root(), square, request, [](std::uint64_t) {});
    } catch (const std::exception& e) {  // a node on a pole
        state.SkipWithError(e.what());
        return;
    }
    state.counters["nodes"] = static_cast<double>(r.nodes);
    state.counters["reached"] = r.converged();
}

void Adaptive(benchmark::State& state, const Case& c) {
    const Valfxy::OwnedTree tree(c.formula);
    const quadint::Corners square{1, 1, 1, -1, -1, -1, -1, 1};
    quadint::adaptive::AdaptiveRequest request;
    request.relativeTolerance = c.tolerance;
    request.threads = 1;
    quadint::adaptive::GuardWithFormula(request, tree.root(), '.');
    quadint::adaptive::AdaptiveResult r;
    try {
        for (auto _ : state)
            r = quadint::adaptive::IntegrateAdaptive(tree.root(), square, request,
                                                     [](std::uint64_t) {});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["nodes"] = static_cast<double>(r.nodes);
    state.counters["reached"] = r.converged();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const Case& c : kCases) {
        const auto add = [&](const std::string& variant, auto run) {
            benchmark::RegisterBenchmark((std::string(c.name) + "/" + variant).c_str(), run)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.3)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        };
        add("prove, 1 thread", [&c](benchmark::State& s) { Prove(s, c, 1); });
        add("prove, all cores", [&c](benchmark::State& s) { Prove(s, c, 0); });
        add("--tol trapezoid",
            [&c](benchmark::State& s) { Refine(s, c, quadint::Rule::Trapezoid); });
        add("--tol cc", [&c](benchmark::State& s) { Refine(s, c, quadint::Rule::ClenshawCurtis); });
        add("--tol adaptive, 1 thread", [&c](benchmark::State& s) { Adaptive(s, c); });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
