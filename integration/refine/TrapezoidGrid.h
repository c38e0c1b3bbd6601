// One quadrilateral's composite trapezoid sums for the refinement, kept by level.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "integration/Estimate.h"
#include "integration/refine/GridWalk.h"
#include "integration/refine/NodeValues.h"
#include "integration/refine/Refine.h"

namespace quadint::refine {

// One quadrilateral's composite trapezoid sums, kept by the coarsest level each node lies
// on, so that doubling the counts only adds a finer class of nodes.
class TrapezoidGrid {
  public:
    TrapezoidGrid(const Corners& p, std::uint64_t XCount, std::uint64_t YCount)
        : p_(p), X_(XCount), Y_(YCount), byDepth_(LevelIndex(LevelCount(XCount, YCount))) {}
    bool Compensated() const { return true; }  // the levels' sums always are

    static long double NodesOf(std::uint64_t X, std::uint64_t Y) {
        return (static_cast<long double>(X) + 1) * (static_cast<long double>(Y) + 1);
    }
    long double Nodes() const { return NodesOf(X_, Y_); }
    long double NodesAfterDoubling() const { return NodesOf(2 * X_, 2 * Y_); }
    std::uint64_t XCount() const { return X_; }
    std::uint64_t YCount() const { return Y_; }

    // The cells check the grid at its levels (cells::GridSpec).
    static constexpr bool kClenshawCurtis = false;
    // Any first grid the budget allows.
    static void CheckFirst(const RefineRequest&) {}
    // Doubling can go on until the counts reach kMaxRefinedCount.
    bool Largest() const { return X_ >= kMaxRefinedCount || Y_ >= kMaxRefinedCount; }
    static ErrorEstimate Estimate(std::span<const TrapezoidGrid>, const Levels& levels,
                                  const SumRounding& rounding, const CellEvidence& evidence) {
        return EstimateError(levels, rounding, evidence);
    }

    void Start(NodeValues& values, Progress& progress) { Walk(values, progress, false); }

    void Double(NodeValues& values, Progress& progress) {
        X_ *= 2;
        Y_ *= 2;
        byDepth_.insert(byDepth_.begin(), CompensatedSum{});
        Walk(values, progress, true);
    }

    // value[k] of the grid with the counts halved k times.
    std::vector<long double> LevelValues() const {
        std::vector<long double> t(byDepth_.size());
        CompensatedSum s;
        const long double cells = static_cast<long double>(X_) * static_cast<long double>(Y_);
        for (std::size_t k = byDepth_.size(); k-- > 0;) {
            s.Add(byDepth_[k]);
            t[k] = s.Value() * std::ldexp(1.0L, 2 * static_cast<int>(k)) / cells;
        }
        return t;
    }
    long double Magnitude() const {
        return magnitude_.Value() / (static_cast<long double>(X_) * static_cast<long double>(Y_));
    }

  private:
    // The coarsest level index i lies on (0 for an odd i).
    int Depth(std::uint64_t i) const { return LineDepth(i, static_cast<int>(byDepth_.size()) - 1); }

    // Every node, or (newOnly) those with an odd i or an odd j.
    void Walk(NodeValues& values, Progress& progress, bool newOnly) {
        std::vector<long double> etas(Y_ + 1);
        for (std::uint64_t j = 0; j <= Y_; ++j) etas[j] = Coordinate(j, Y_);
        for (std::uint64_t i = 0; i <= X_; ++i) {
            const bool allOfRow = !newOnly || (i & 1) != 0;
            const long double wi = i == 0 || i == X_ ? 1 : 2;
            const int rowDepth = Depth(i);
            EvaluateRow(values, p_, Coordinate(i, X_), etas, allOfRow ? 0 : 1, allOfRow ? 1 : 2, Y_,
                        progress, [&](std::uint64_t j, long double g) {
                            const long double w = wi * (j == 0 || j == Y_ ? 1 : 2);
                            byDepth_[LevelIndex(std::min(rowDepth, Depth(j)))].Add(w * g);
                            magnitude_.Add(w * std::fabs(g));
                        });
        }
    }

    Corners p_;
    std::uint64_t X_, Y_;
    std::vector<CompensatedSum> byDepth_;
    CompensatedSum magnitude_;
};

}  // namespace quadint::refine
