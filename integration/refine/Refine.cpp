// The runs that choose their own grid: nested grids doubled until the error estimate
// (Estimate.h, ClenshawCurtis.h) meets the tolerance, each new grid evaluating only its
// new nodes. The trapezoid grid keeps its terms summed by level (compensated sums,
// NodeValues.h) so that every coarser level's value comes free; the Clenshaw-Curtis grid
// keeps its node values, as its weights change when the counts double. An automatic
// doubling scheme in the manner of Romberg integration (P. J. Davis and P. Rabinowitz,
// Methods of Numerical Integration, 2nd ed., 1984), with the cells' analysis
// (integration/cells/) deciding whether an estimate may be believed.
#include "integration/refine/Refine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "integration/ClenshawCurtis.h"
#include "integration/cells/GridCheck.h"
#include "integration/cells/QuadrilateralCells.h"
#include "integration/refine/NodeValues.h"
#include "platform/Exceptions.h"

namespace quadint {
namespace {

using refine::CompensatedSum;
using refine::NodeValues;

// Nodes evaluated between two flag tests (and gauge updates).
constexpr std::uint64_t kBatch = 2048;
// Counts stop doubling here: no budget reaches it, and the indices stay exact.
constexpr std::uint64_t kMaxRefinedCount = std::uint64_t{1} << 40;
// An estimate within this many rounding floors cannot be brought lower by finer grids.
constexpr long double kFloorStop = 4;
// The cell analyses a run may have made: one per this many evaluations (a cell costs
// about a hundred node evaluations: some ten per cent of the run), and at least
// kMinCells, which a first grid always gets.
constexpr std::uint64_t kNodesPerCell = 1024;
constexpr std::uint64_t kMinCells = 256;

// Moves the gauge by the nodes done of all the nodes up to the end of the grid being
// computed: at a steady rate its position tells the time left for that grid, and it
// drops back (to about a quarter) when the next grid begins.
class Progress {
  public:
    explicit Progress(const SetGaugeFn& gauge) : gauge_(gauge) {}

    void Add(long double nodes) { total_ += nodes; }
    void Advance(std::uint64_t nodes) {
        done_ += static_cast<long double>(nodes);
        const auto position = static_cast<std::uint64_t>(
            std::min<long double>(done_ / std::max<long double>(total_, 1), 1) * kGaugeEnd);
        if (position != position_) gauge_(position_ = position);
    }
    void End() { gauge_(position_ = 0); }

  private:
    const SetGaugeFn& gauge_;
    long double total_ = 0, done_ = 0;
    std::uint64_t position_ = 0;
};

// The nodes of a count's grid line: xi = (2i - n) / n, exact at both ends and the middle.
long double Coordinate(std::uint64_t i, std::uint64_t n) {
    return (2 * static_cast<long double>(i) - static_cast<long double>(n)) /
           static_cast<long double>(n);
}

int LevelsOf(std::uint64_t XCount, std::uint64_t YCount) {
    return 1 + std::min(std::countr_zero(XCount), std::countr_zero(YCount));
}

// A count for a message, saturating below 2^64.
std::string Count(long double n) {
    return std::to_string(static_cast<unsigned long long>(std::min<long double>(n, 1.8e19L)));
}

// Evaluates row i's nodes j = first, first + step, ..., up to last, in batches, and hands
// each value to add(j, value).
template <class Add>
void EvaluateRow(NodeValues& values, const Corners& p, long double xi,
                 const std::vector<long double>& etas, std::uint64_t first, std::uint64_t step,
                 std::uint64_t last, Progress& progress, Add&& add) {
    long double eta[kBatch], out[kBatch];
    std::uint64_t index[kBatch];
    std::uint64_t n = 0;
    auto flush = [&] {
        values.Row(p, xi, {eta, n}, {out, n});
        for (std::uint64_t k = 0; k < n; ++k) add(index[k], out[k]);
        progress.Advance(n);
        n = 0;
    };
    for (std::uint64_t j = first; j <= last; j += step) {
        index[n] = j;
        eta[n] = etas[j];
        if (++n == kBatch) flush();
    }
    if (n != 0) flush();
}

// One quadrilateral's composite trapezoid sums, kept by the coarsest level each node lies
// on, so that doubling the counts only adds a finer class of nodes.
class TrapezoidGrid {
  public:
    TrapezoidGrid(const Corners& p, std::uint64_t XCount, std::uint64_t YCount)
        : p_(p), X_(XCount), Y_(YCount), byDepth_(LevelIndex(LevelsOf(XCount, YCount))) {}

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
    int Depth(std::uint64_t i) const {
        const int deepest = static_cast<int>(byDepth_.size()) - 1;
        return i == 0 ? deepest : std::min(std::countr_zero(i), deepest);
    }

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

// One quadrilateral's Clenshaw-Curtis grid: every node's value is kept, as the weights of
// the old nodes change when the counts double.
class ClenshawCurtisGrid {
  public:
    ClenshawCurtisGrid(const Corners& p, std::uint64_t XCount, std::uint64_t YCount)
        : p_(p), X_(XCount), Y_(YCount) {}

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
        std::vector<long double> t(LevelIndex(LevelsOf(X_, Y_)));
        for (std::size_t k = 0; k < t.size(); ++k) t[k] = Sum(k, false);
        return t;
    }
    long double Magnitude() const { return Sum(0, true); }

    // The Chebyshev tails of the values summed by the rule over eta (a function of xi)
    // and over xi (a function of eta): the rule's error in each direction is that of
    // integrating these.
    void AddTails(std::vector<ChebyshevTail>& tails) const {
        const std::vector<long double> wx = ClenshawCurtisWeights(X_);
        const std::vector<long double> wy = ClenshawCurtisWeights(Y_);
        std::vector<CompensatedSum> alongXi(X_ + 1), alongEta(Y_ + 1);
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

  private:
    static ChebyshevTail TailOf(const std::vector<CompensatedSum>& sums) {
        std::vector<long double> values(sums.size());
        for (std::size_t k = 0; k < sums.size(); ++k) values[k] = sums[k].Value();
        return ChebyshevTailOf(values);
    }

    // The rule with the counts halved k times, on f J or (absolute) on |f J|.
    long double Sum(std::size_t k, bool absolute) const {
        const std::vector<long double> wx = ClenshawCurtisWeights(X_ >> k);
        const std::vector<long double> wy = ClenshawCurtisWeights(Y_ >> k);
        CompensatedSum total;
        for (std::uint64_t i = 0; i < wx.size(); ++i) {
            CompensatedSum row;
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
    std::vector<long double> g_;  // (X + 1) x (Y + 1), row i at i (Y + 1)
};

Levels ToLevels(const std::vector<long double>& t) {
    Levels levels;
    levels.count = std::min(static_cast<int>(t.size()), Levels::kMax);
    std::copy_n(t.begin(), levels.count, levels.value.begin());
    return levels;
}

// The cells' evidence for the grid, the cells refined first within the run's budget:
// one cell per kNodesPerCell evaluations so far.
CellEvidence CheckCells(std::vector<cells::QuadrilateralCells>& cellsOf,
                        const cells::GridSpec& grid, std::uint64_t evaluated) {
    std::uint64_t used = 0;
    for (const cells::QuadrilateralCells& c : cellsOf) used += c.Evaluations();
    const std::uint64_t allowed = std::max(kMinCells, evaluated / kNodesPerCell);
    const std::uint64_t more = allowed > used ? (allowed - used) / cellsOf.size() : 0;
    CellEvidence evidence;
    for (std::size_t q = 0; q < cellsOf.size(); ++q) {
        cellsOf[q].Refine(grid, more);
        const CellEvidence e = cellsOf[q].Evidence(grid);
        evidence = q == 0 ? e : Combine(evidence, e);
    }
    return evidence;
}

// The levels of all the quadrilaterals' grids added, with the magnitude of their terms.
template <class Grid>
Levels SumLevels(const std::vector<Grid>& grids, long double& magnitude) {
    std::vector<long double> t = grids[0].LevelValues();
    magnitude = grids[0].Magnitude();
    for (std::size_t q = 1; q < grids.size(); ++q) {
        const std::vector<long double> more = grids[q].LevelValues();
        for (std::size_t k = 0; k < t.size(); ++k) t[k] += more[k];
        magnitude += grids[q].Magnitude();
    }
    return ToLevels(t);
}

// Why a tolerance run ends on this grid, if it does. `warnings` counts the grids in a
// row with a place where the integral may not exist.
template <class Grid>
std::optional<RefineStop> StopOn(const RefineResult& result, const Grid& grid, long double nodes,
                                 long double parts, const RefineRequest& request, int& warnings) {
    // A place where the integral may not exist, found on two grids in a row (a node of
    // the next grid may still land on it and raise the plain algorithm's error).
    const CellVerdict& verdict = result.estimate.cells;
    warnings = verdict.warning != CellIssue::None ? warnings + 1 : 0;
    if (warnings >= 2) return RefineStop::MayNotExist;
    // The trapezoid rule's unresolved estimate is the cells' bound, which holds; the
    // Clenshaw-Curtis rule has no such bound.
    const bool backed = verdict.resolved || !Grid::kClenshawCurtis;
    if (backed && result.valueError && *result.valueError <= result.target)
        return RefineStop::Reached;
    const long double irreducible = result.estimate.roundingFloor + verdict.inputRounding;
    if (backed && result.valueError && *result.valueError <= kFloorStop * irreducible)
        return RefineStop::RoundingFloor;
    if (grid.Largest()) return RefineStop::LargestGrid;
    const long double added = (grid.NodesAfterDoubling() - grid.Nodes()) * parts;
    if (nodes + added > static_cast<long double>(request.maxNodes)) return RefineStop::Budget;
    return std::nullopt;
}

template <class Grid>
RefineResult Run(Valfxy::ElemDrzewa* tree, const std::vector<Corners>& quadrilaterals,
                 const RefineRequest& request, const SetGaugeFn& setGauge, RefineResult result) {
    const long double parts = static_cast<long double>(quadrilaterals.size());
    const long double first = Grid::NodesOf(request.XCount, request.YCount);
    Grid::CheckFirst(request);
    if (request.relativeTolerance && first * parts > static_cast<long double>(request.maxNodes))
        throw platform::Exception("The first grid needs " + Count(first * parts) +
                                  " evaluations, more than the " + Count(request.maxNodes) +
                                  " allowed");

    NodeValues values(tree);
    const cells::CellProgram program = cells::CellProgram::Compile(tree);
    std::vector<cells::QuadrilateralCells> cellsOf;
    for (const Corners& q : quadrilaterals) cellsOf.emplace_back(program, q);
    Progress progress(setGauge);
    std::vector<Grid> grids;
    for (const Corners& q : quadrilaterals) grids.emplace_back(q, request.XCount, request.YCount);
    progress.Add(first * parts);
    for (Grid& g : grids) g.Start(values, progress);
    long double nodes = first * parts;
    result.grids = 1;
    int warnings = 0;

    for (;;) {
        long double magnitude = 0;
        result.levels = SumLevels(grids, magnitude);
        const Grid& grid = grids[0];  // every quadrilateral's grid has the same counts
        const SumRounding rounding{static_cast<std::uint64_t>(grid.Nodes() * parts), magnitude,
                                   true};
        const CellEvidence evidence = CheckCells(
            cellsOf, {grid.XCount(), grid.YCount(), result.levels.count, Grid::kClenshawCurtis},
            values.Evaluated());
        result.estimate = Grid::Estimate(grids, result.levels, rounding, evidence);
        result.value = BestValue(result.estimate);
        result.valueError = BestError(result.estimate);
        result.XCount = grid.XCount();
        result.YCount = grid.YCount();
        result.nodes = values.Evaluated();
        if (!request.relativeTolerance) break;

        result.target = std::max(*request.relativeTolerance * std::fabs(result.value),
                                 request.absoluteTolerance);
        if (const auto stop = StopOn(result, grid, nodes, parts, request, warnings)) {
            result.stop = *stop;
            break;
        }
        const long double added = (grid.NodesAfterDoubling() - grid.Nodes()) * parts;
        progress.Add(added);
        for (Grid& g : grids) g.Double(values, progress);
        nodes += added;
        ++result.grids;
    }
    progress.End();
    return result;
}

}  // namespace

RefineResult Refine(Valfxy::ElemDrzewa* tree, const Corners& p, const RefineRequest& request,
                    const SetGaugeFn& setGauge) {
    RefineResult result;
    result.region = ClassifyRegion(p);
    const std::vector<Corners> quadrilaterals = PartsToIntegrate(p, result.region);
    // The plain algorithm's first step, hX = 2 / XCount, with its error.
    if (request.XCount == 0 || request.YCount == 0) throw platform::EZeroDivide();
    if (request.rule == Rule::Adaptive)
        throw std::invalid_argument("Refine: the adaptive rule is not a grid's");
    if (request.rule == Rule::ClenshawCurtis)
        return Run<ClenshawCurtisGrid>(tree, quadrilaterals, request, setGauge, result);
    return Run<TrapezoidGrid>(tree, quadrilaterals, request, setGauge, result);
}

}  // namespace quadint
