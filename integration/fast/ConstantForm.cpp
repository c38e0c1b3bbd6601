#include "integration/fast/ConstantForm.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>

#include "formula/OwnedTree.h"
#include "integration/fast/FastGrid.h"

namespace quadint {
namespace {

// No form forced: the measured one.
constexpr int kMeasured = -1;
std::atomic<int> forced{kMeasured};

// One grid row of a formula with a constant no double holds, over a quadrilateral whose
// corners no double holds either: every value the forms read differently is read.
constexpr char kFormula[] = "(X-0.3)*Y+0.7*X";
constexpr Corners kRegion{0.1L, -0.2L, 2.3L, 0.1L, 1.9L, 1.7L, -0.3L, 1.2L};
constexpr std::uint64_t kColumns = 2000;
constexpr int kRounds = 7;

// The best time per node of one row, in nanoseconds, in each form, the forms taking
// turns so that a busy moment of the machine costs both.
ConstantFormChoice Measure() {
    const Valfxy::OwnedTree tree(kFormula);
    const GridShape shape{4, kColumns, 0.5L, 2.0L / kColumns, kRegion};
    std::unique_ptr<FastGrid> grids[2];
    double best[2] = {std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity()};
    for (int f = 0; f < 2; ++f) {
        grids[f] = FastGrid::Prepare(tree.root(), shape, static_cast<ConstantForm>(f));
        if (!grids[f]) return {ConstantForm::Pairs, 0, 0};
    }
    FastGrid::Scratch scratch[2] = {grids[0]->MakeScratch(), grids[1]->MakeScratch()};
    for (int round = 0; round < kRounds; ++round) {
        for (int f = 0; f < 2; ++f) {
            long double sum = 0;
            LevelSums levels;
            const auto start = std::chrono::steady_clock::now();
            for (std::uint64_t index = 0; index < grids[f]->StretchesPerRow(); ++index)
                grids[f]->AddStretch(grids[f]->StretchOf(1, index), sum, levels, scratch[f]);
            const std::chrono::duration<double, std::nano> took =
                std::chrono::steady_clock::now() - start;
            best[f] = std::min(best[f], took.count() / (kColumns + 1));
        }
    }
    const ConstantForm faster = best[1] < best[0] ? ConstantForm::Extended : ConstantForm::Pairs;
    return {faster, best[0], best[1]};
}

std::atomic<bool> measured{false};

// The forms differ by some nanoseconds a node (14 against 22 on a 2-core AMD EPYC, bench/IntegrationBench.cpp): below
// this many nodes the slower one costs about what measuring would.
constexpr std::uint64_t kNodesWorthMeasuring = 1'000'000;

}  // namespace

const ConstantFormChoice& MeasuredConstantForm() {
    static const ConstantFormChoice choice = [] {
        const ConstantFormChoice c = Measure();
        measured.store(true, std::memory_order_release);
        return c;
    }();
    return choice;
}

ConstantForm CurrentConstantForm(std::uint64_t nodes) {
    const int f = forced.load(std::memory_order_relaxed);
    if (f != kMeasured) return static_cast<ConstantForm>(f);
    if (nodes < kNodesWorthMeasuring && !measured.load(std::memory_order_acquire))
        return ConstantForm::Pairs;
    return MeasuredConstantForm().form;
}

void ForceConstantForm(std::optional<ConstantForm> form) {
    forced.store(form ? static_cast<int>(*form) : kMeasured, std::memory_order_relaxed);
}

const char* Describe(ConstantForm form) {
    return form == ConstantForm::Pairs ? "exact pairs of doubles" : "80-bit extended values";
}

}  // namespace quadint
