// One quadrilateral's Clenshaw-Curtis grid for the refinement, every node's value kept.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "integration/ClenshawCurtis.h"
#include "integration/Estimate.h"
#include "integration/refine/GridWalk.h"
#include "integration/refine/NodeValues.h"
#include "integration/refine/Refine.h"
#include "integration/refine/TrapezoidGrid.h"
#include "platform/Exceptions.h"

namespace quadint::refine {

// One quadrilateral's Clenshaw-Curtis grid: every node's value is kept, as the weights of
// the old nodes change when the counts double.
class ClenshawCurtisGrid {
  public:
    // `compensated`: the rule's sums compensated, as the 80-bit values deserve; without,
    // plain 80-bit sums, whose error is still far below that of double values.
    ClenshawCurtisGrid(const Corners& p, std::uint64_t XCount, std::uint64_t YCount,
                       bool compensated = true)
        : p_(p), X_(XCount), Y_(YCount), compensated_(compensated) {}
    bool Compensated() const { return compensated_; }

    static long double NodesOf(std::uint64_t X, std::uint64_t Y) {
        return TrapezoidGrid::NodesOf(X, Y);
    }
    long double Nodes() const { return NodesOf(X_, Y_); }
    long double NodesAfterDoubling() const { return NodesOf(2 * X_, 2 * Y_); }
    std::uint64_t XCount() const { return X_; }
    std::uint64_t YCount() const { return Y_; }

    static constexpr bool kClenshawCurtis = true;
    // The grid keeps every value: a first grid past what it can keep is refused.
    static void CheckFirst(const RefineRequest& request) {
        const long double first = NodesOf(request.XCount, request.YCount);
        const std::uint64_t count = std::max(request.XCount, request.YCount);
        if (first > static_cast<long double>(kMaxClenshawCurtisNodes))
            throw platform::Exception("A Clenshaw-Curtis grid of " + Count(first) +
                                      " nodes is more than the " + Count(kMaxClenshawCurtisNodes) +
                                      " it can keep");
        if (count > kMaxClenshawCurtisCount)
            throw platform::Exception(
                "A Clenshaw-Curtis count of " + Count(static_cast<long double>(count)) +
                " is more than the " + Count(kMaxClenshawCurtisCount) + " it allows");
    }
    bool Largest() const {
        return X_ >= kMaxRefinedCount || Y_ >= kMaxRefinedCount ||
               NodesAfterDoubling() > static_cast<long double>(kMaxClenshawCurtisNodes) ||
               2 * std::max(X_, Y_) > kMaxClenshawCurtisCount;
    }
    // Judged by the Chebyshev tails of every quadrilateral's grid.
    static ErrorEstimate Estimate(std::span<const ClenshawCurtisGrid> grids, const Levels& levels,
                                  const SumRounding& rounding, const CellEvidence& evidence) {
        std::vector<ChebyshevTail> tails;
        for (const ClenshawCurtisGrid& g : grids) g.AddTails(tails);
        return EstimateClenshawCurtisError(levels, rounding, tails, evidence);
    }

    void Start(NodeValues& values, Progress& progress) {
        g_.assign((X_ + 1) * (Y_ + 1), 0);
        Walk(values, progress, false);
    }

    void Double(NodeValues& values, Progress& progress) {
        std::vector<long double> old = std::move(g_);
        const std::uint64_t oldY = Y_;
        X_ *= 2;
        Y_ *= 2;
        g_.assign((X_ + 1) * (Y_ + 1), 0);
        for (std::uint64_t i = 0; i <= X_ / 2; ++i)
            for (std::uint64_t j = 0; j <= oldY; ++j)
                g_[2 * i * (Y_ + 1) + 2 * j] = old[i * (oldY + 1) + j];
        Walk(values, progress, true);
    }

    std::vector<long double> LevelValues() const {
        std::vector<long double> t(LevelIndex(LevelCount(X_, Y_)));
        for (std::size_t k = 0; k < t.size(); ++k)
            t[k] = compensated_ ? Sum<CompensatedSum>(k, false) : Sum<PlainSum>(k, false);
        return t;
    }
    long double Magnitude() const {
        return compensated_ ? Sum<CompensatedSum>(0, true) : Sum<PlainSum>(0, true);
    }

    // The Chebyshev tails of the values summed by the rule over eta (a function of xi)
    // and over xi (a function of eta): the rule's error in each direction is that of
    // integrating these.
    void AddTails(std::vector<ChebyshevTail>& tails) const {
        if (compensated_)
            AddTailsWith<CompensatedSum>(tails);
        else
            AddTailsWith<PlainSum>(tails);
    }

  private:
    template <class Summed>
    void AddTailsWith(std::vector<ChebyshevTail>& tails) const {
        const std::vector<long double> wx = ClenshawCurtisWeights(X_);
        const std::vector<long double> wy = ClenshawCurtisWeights(Y_);
        std::vector<Summed> alongXi(X_ + 1), alongEta(Y_ + 1);
        for (std::uint64_t i = 0; i <= X_; ++i) {
            const long double* line = &g_[i * (Y_ + 1)];
            for (std::uint64_t j = 0; j <= Y_; ++j) {
                alongXi[i].Add(wy[j] * line[j]);
                alongEta[j].Add(wx[i] * line[j]);
            }
        }
        tails.push_back(TailOf(alongXi));
        tails.push_back(TailOf(alongEta));
    }

    template <class Summed>
    static ChebyshevTail TailOf(const std::vector<Summed>& sums) {
        std::vector<long double> values(sums.size());
        for (std::size_t k = 0; k < sums.size(); ++k) values[k] = sums[k].Value();
        return ChebyshevTailOf(values);
    }

    // The rule with the counts halved k times, on f J or (absolute) on |f J|.
    template <class Summed>
    long double Sum(std::size_t k, bool absolute) const {
        const std::vector<long double> wx = ClenshawCurtisWeights(X_ >> k);
        const std::vector<long double> wy = ClenshawCurtisWeights(Y_ >> k);
        Summed total;
        for (std::uint64_t i = 0; i < wx.size(); ++i) {
            Summed row;
            const long double* line = &g_[(i << k) * (Y_ + 1)];
            for (std::uint64_t j = 0; j < wy.size(); ++j)
                row.Add(wy[j] * (absolute ? std::fabs(line[j << k]) : line[j << k]));
            total.Add(wx[i] * row.Value());
        }
        return total.Value();
    }

    void Walk(NodeValues& values, Progress& progress, bool newOnly) {
        const std::vector<long double> xis = ClenshawCurtisPoints(X_);
        const std::vector<long double> etas = ClenshawCurtisPoints(Y_);
        for (std::uint64_t i = 0; i <= X_; ++i) {
            const bool allOfRow = !newOnly || (i & 1) != 0;
            long double* line = &g_[i * (Y_ + 1)];
            EvaluateRow(values, p_, xis[i], etas, allOfRow ? 0 : 1, allOfRow ? 1 : 2, Y_, progress,
                        [line](std::uint64_t j, long double g) { line[j] = g; });
        }
    }

    Corners p_;
    std::uint64_t X_, Y_;
    bool compensated_;
    std::vector<long double> g_;  // (X + 1) x (Y + 1), row i at i (Y + 1)
};

}  // namespace quadint::refine
