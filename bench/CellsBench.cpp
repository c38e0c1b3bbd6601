// What the cell check adds to a fixed-grid calculation: for each benchmarked formula on
// N x N grids of the benchmark's quadrilateral, the one-thread integration with the
// levels (what IntegrateRegion computes before the check) and the check
// (cells::CheckFixedGrid) run back to back in every iteration, the fastest of each kept;
// the counter "cells_share" is the check's time over the integration's. A second set
// times one cell analysis against one node of the integration, for the budget's
// constants (integration/cells/GridCheck.cpp). Options: --grids=100,300,1000,2000, then
// Google Benchmark's own.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Formulas.h"
#include "formula/OwnedTree.h"
#include "integration/Integration.h"
#include "integration/Region.h"
#include "integration/cells/AnalyseCell.h"
#include "integration/cells/GridCheck.h"
#include "integration/fast/Integrate.h"

namespace {

// The integration benchmark's quadrilateral.
constexpr quadint::Corners kRegion{0.1L, -0.2L, 2.3L, 0.1L, 1.9L, 1.7L, -0.3L, 1.2L};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void RegisterShare(const std::string& formula, std::uint64_t n) {
    auto tree = std::make_shared<Valfxy::OwnedTree>(formula);
    benchmark::RegisterBenchmark(
        (formula + "/" + std::to_string(n)).c_str(),
        [tree, n](benchmark::State& state) {
            const quadint::Region region = quadint::ClassifyRegion(kRegion);
            double integration = std::numeric_limits<double>::infinity(), check = integration;
            quadint::CellEvidence evidence;
            for (auto _ : state) {
                quadint::Levels levels;
                auto start = Clock::now();
                benchmark::DoNotOptimize(quadint::Integrate(
                    tree->root(), n, n, kRegion, [](std::uint64_t) {}, [] {}, 1, &levels));
                integration = std::min(integration, Seconds(start));
                start = Clock::now();
                evidence =
                    quadint::cells::CheckFixedGrid(tree->root(), kRegion, region, n, n);
                check = std::min(check, Seconds(start));
            }
            const quadint::cells::CellProgram program =
                quadint::cells::CellProgram::Compile(tree->root());
            state.counters["cells"] = static_cast<double>(
                quadint::cells::FixedGridBudget((n + 1) * (n + 1), program));
            state.counters["check_ms"] = check * 1e3;
            state.counters["integration_ms"] = integration * 1e3;
            state.counters["cells_share"] = check / integration;
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.2);
}

// One cell analysis over a cell of a hundredth of the square, against one node of a
// 1000 x 1000 integration: the ratio the budget's constants stand for.
void RegisterCellCost(const std::string& formula) {
    auto tree = std::make_shared<Valfxy::OwnedTree>(formula);
    benchmark::RegisterBenchmark(
        (formula + "/cell_vs_node").c_str(),
        [tree](benchmark::State& state) {
            const quadint::cells::CellProgram program =
                quadint::cells::CellProgram::Compile(tree->root());
            double cell = std::numeric_limits<double>::infinity(), node = cell;
            constexpr int kCells = 2000;
            constexpr std::uint64_t kCount = 1000;
            for (auto _ : state) {
                auto start = Clock::now();
                for (int k = 0; k < kCells; ++k) {
                    const long double u = -1 + 0.02L * (k % 100), v = -1 + 0.02L * (k / 100);
                    benchmark::DoNotOptimize(
                        quadint::cells::AnalyseCell(program, kRegion, u, u + 0.02L, v, v + 0.02L));
                }
                cell = std::min(cell, Seconds(start) / kCells);
                start = Clock::now();
                benchmark::DoNotOptimize(quadint::Integrate(tree->root(), kCount, kCount, kRegion,
                                                            [](std::uint64_t) {}, [] {}, 1));
                node = std::min(node, Seconds(start) / ((kCount + 1) * (kCount + 1)));
            }
            state.counters["operations"] = static_cast<double>(program.code().size());
            state.counters["ns_per_cell"] = cell * 1e9;
            state.counters["ns_per_node"] = node * 1e9;
            state.counters["nodes_per_cell"] = cell / node;
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::uint64_t> grids = {100, 300, 1000, 2000};
    std::vector<char*> args;
    for (int a = 0; a < argc; ++a) {
        if (std::strncmp(argv[a], "--grids=", 8) == 0) {
            grids.clear();
            std::stringstream list(argv[a] + 8);
            for (std::string item; std::getline(list, item, ',');)
                grids.push_back(std::strtoull(item.c_str(), nullptr, 10));
            continue;
        }
        args.push_back(argv[a]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    bench::ForEachFormula([&](const char* formula, const char*, bool, auto) {
        RegisterCellCost(formula);
        for (std::uint64_t n : grids) RegisterShare(formula, n);
    });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
