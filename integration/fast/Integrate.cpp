// The integration as the window and the console run it: the plain algorithm's result,
// errors and window operations, computed by the fast path (FastGrid) stretch by stretch
// and, on large grids, with helper threads computing terms ahead (TermWorkers). What
// the fast path cannot vouch for is redone with the checked operations
// (AddNodesChecked), and what it does not cover at all goes to IntegrateReference.
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "formula/Arithmetic.h"
#include "integration/Integration.h"
#include "integration/cells/GridCheck.h"
#include "integration/fast/CheckedNodes.h"
#include "integration/fast/ConstantForm.h"
#include "integration/fast/FastGrid.h"
#include "integration/fast/Integrate.h"
#include "integration/fast/StoredTerms.h"
#include "integration/fast/TermWorkers.h"

namespace quadint {
namespace {

using Valfxy::arith::Div;
using Valfxy::arith::Mul;

// Below this many nodes starting threads costs more than it saves.
constexpr std::uint64_t kMinNodesForThreads = 50000;

unsigned ThreadCount(unsigned threads) {
    if (threads != 0) return threads;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores != 0 ? cores : 1;
}

// The running sum, the levels and the window operations, in the plain algorithm's order.
class Summation {
  public:
    Summation(Valfxy::ElemDrzewa* tree, const GridShape& g, int levelCount,
              const SetGaugeFn& setGauge, const ProcessMessagesFn& processMessages)
        : tree_(tree), g_(g), setGauge_(setGauge), processMessages_(processMessages) {
        levels_.count = levelCount;
    }

    long double& sum() { return sum_; }
    LevelSums& levels() { return levels_; }

    // The calls after the nodes of s, which the fast kernels added without a fault: the
    // message processing at j = 0, 100, 200, ..., and at the end of a row the gauge and
    // the messages once more.
    void CallsAfter(const Stretch& s) const {
        const std::uint64_t count =
            s.last / kPumpInterval + 1 - (s.first + kPumpInterval - 1) / kPumpInterval;
        for (std::uint64_t n = 0; n < count; ++n) processMessages_();
        RowEnd(s);
    }

    // The stretch node by node with the checked operations, which raise any fault at
    // the plain algorithm's node.
    void RedoChecked(const Stretch& s) {
        sum_ = AddNodesChecked(tree_, g_, s, sum_, levels_, processMessages_);
        RowEnd(s);
    }

    void AddStored(const StoredTerms& terms, const Stretch& s) {
        if (terms.form == Terms::Unverified) return RedoChecked(s);
        sum_ = AddStoredTerms(terms, s, sum_, levels_, processMessages_);
        RowEnd(s);
    }

    long double Result(Levels* levels) const {
        setGauge_(0);
        const long double result = Mul(Mul(Mul(sum_, g_.hX), g_.hY), 0.25L);
        if (levels) FinishLevels(levels_, result, g_.hX, g_.hY, *levels);
        return result;
    }

  private:
    void RowEnd(const Stretch& s) const {
        if (s.last != g_.YCount) return;
        if (MovesGauge(g_.XCount, g_.YCount)) setGauge_(GaugeAfterRow(s.i, g_.XCount));
        processMessages_();
    }

    Valfxy::ElemDrzewa* tree_;
    const GridShape& g_;
    const SetGaugeFn& setGauge_;
    const ProcessMessagesFn& processMessages_;
    long double sum_ = 0;
    LevelSums levels_;
};

// One stretch after another on the calling thread, adding as it computes.
long double WalkAlone(const FastGrid& grid, Summation& total, Levels* levels) {
    const GridShape& g = grid.shape();
    FastGrid::Scratch scratch = grid.MakeScratch();
    const std::uint64_t perRow = grid.StretchesPerRow();
    for (std::uint64_t i = 0;; ++i) {
        for (std::uint64_t index = 0; index < perRow; ++index) {
            const Stretch s = grid.StretchOf(i, index);
            if (grid.AddStretch(s, total.sum(), total.levels(), scratch))
                total.CallsAfter(s);
            else
                total.RedoChecked(s);
        }
        if (i == g.XCount) return total.Result(levels);
    }
}

// With helpers: the caller adds the terms they stored and computes (adding as it goes)
// its own stretches and any that no helper has started. The first stretch it computes
// alone, and its time per node sets the caller's share of the others.
long double WalkWithHelpers(const FastGrid& grid, unsigned helpers, Summation& total,
                            Levels* levels) {
    FastGrid::Scratch scratch = grid.MakeScratch();
    const std::uint64_t perRow = grid.StretchesPerRow();
    const std::uint64_t count = (grid.shape().XCount + 1) * perRow;
    const Stretch first = grid.StretchOf(0, 0);
    const auto start = std::chrono::steady_clock::now();
    const bool fast = grid.AddStretch(first, total.sum(), total.levels(), scratch);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    if (fast)
        total.CallsAfter(first);
    else
        total.RedoChecked(first);
    const double termNs = took.count() / static_cast<double>(first.last - first.first + 1);
    TermWorkers workers(grid, helpers, 1, CallerShare(termNs, helpers));
    for (std::uint64_t k = 1; k < count; ++k) {
        const Stretch s = grid.StretchOf(k / perRow, k % perRow);
        if (const StoredTerms* terms = workers.Next(k, scratch))
            total.AddStored(*terms, s);
        else if (grid.AddStretch(s, total.sum(), total.levels(), scratch))
            total.CallsAfter(s);
        else
            total.RedoChecked(s);
        workers.Done(k);
    }
    return total.Result(levels);
}

}  // namespace

long double Integrate(Valfxy::ElemDrzewa* tree, std::uint64_t XCount, std::uint64_t YCount,
                      const Corners& p, const SetGaugeFn& setGauge,
                      const ProcessMessagesFn& processMessages, unsigned threads, Levels* levels) {
    // The plain algorithm's first steps, with their error for a count of 0.
    const long double hX = Div(2, static_cast<long double>(XCount));
    const long double hY = Div(2, static_cast<long double>(YCount));
    const std::uint64_t nodes = SaturatingNodes(XCount, YCount);
    const std::unique_ptr<FastGrid> grid =
        FastGrid::Prepare(tree, {XCount, YCount, hX, hY, p}, CurrentConstantForm(nodes));
    if (!grid)
        return IntegrateReference(tree, XCount, YCount, p, setGauge, processMessages, levels);

    Summation total(tree, grid->shape(), levels ? LevelCount(XCount, YCount) : 1, setGauge,
                    processMessages);
    const unsigned count = ThreadCount(threads);
    if (count < 2 || nodes < kMinNodesForThreads || grid->Constant() ||
        XCount >= (std::uint64_t{1} << 62) / grid->StretchesPerRow())
        return WalkAlone(*grid, total, levels);
    return WalkWithHelpers(*grid, count - 1, total, levels);
}

RegionIntegral IntegrateRegion(Valfxy::ElemDrzewa* tree, std::uint64_t XCount, std::uint64_t YCount,
                               const Corners& p, const SetGaugeFn& setGauge,
                               const ProcessMessagesFn& processMessages, unsigned threads) {
    RegionIntegral out =
        IntegrateOverRegion(p, XCount, YCount, setGauge,
                            [&](const Corners& corners, const SetGaugeFn& gauge, Levels* levels) {
                                return Integrate(tree, XCount, YCount, corners, gauge,
                                                 processMessages, threads, levels);
                            });
    // What the grid's nodes cannot show: where it does not resolve f, kinks between
    // nodes, places where the integral may not exist (a few per cent of the time).
    out.cells = cells::CheckFixedGrid(tree, p, out.region, XCount, YCount);
    return out;
}

}  // namespace quadint
