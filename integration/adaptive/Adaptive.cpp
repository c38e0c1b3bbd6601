// The adaptive rule's run (Adaptive.h): a priority queue of cells by error estimate,
// split in rounds. A round splits the cells with the largest estimates, as many as the
// tolerance may need (the largest first, until their estimates add up to the excess over
// the tolerance, at most kMaxBatch), or, once the estimates meet the tolerance, splits
// the cells not yet accepted. What a round decides depends on the estimates alone,
// never on the threads, so the cells, their order and every sum are the same for any
// number of threads. Reference for the global strategy: J. Berntsen, T. O. Espelid,
// A. Genz, An adaptive algorithm for the approximate calculation of multiple integrals,
// ACM TOMS 17 (1991).
#include "integration/adaptive/Adaptive.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "integration/adaptive/CellTree.h"
#include "integration/adaptive/CellWorkers.h"
#include "integration/refine/NodeValues.h"
#include "platform/Exceptions.h"

namespace quadint::adaptive {
namespace {

using refine::CompensatedSum;

// An estimate within this many rounding floors cannot be lowered by more cells.
constexpr long double kFloorStop = 4;
// Cells split in one round at most: enough for every thread, few enough that a round
// seldom splits a cell the tolerance did not need split.
constexpr std::size_t kMaxBatch = 64;
// The strip between the outermost node and a side, as a share of the cell's width.
constexpr long double kStrip = 1 - kGaussKronrod.node[kKronrodPoints - 1];
// A step in the strip holds at most the mismatch at the side over the strip's area;
// twice that, as the mismatch inside may exceed the one at the side.
constexpr long double kSideSafety = 2;

// A side's polynomial between its lines: off by up to this many times its spread.
constexpr long double kSpreadSafety = 4;

enum Direction { kAlongU = 0, kAlongV = 1, kNoSplit = -1 };

struct Cell {
    std::size_t node = 0;  // in the CellTree
    int part = 0;
    ParameterBox box{};
    int splitsU = 0, splitsV = 0;
    CellEstimate estimate;
    // The largest mismatch at each side between the rule's values and the neighbours'.
    std::array<long double, 4> mismatch{};
    long double floor = 0;     // the rounding floor
    long double guardMin = 0;  // the error the guard says to assume at least
    int guardDirection = -1;   // the split the guard asks for, when its verdict decides
    bool guardBounds = false;  // guardMin bounds the error alone (CellGuardVerdict::bounds)
    bool guardFinest = false;  // not to be split (CellGuardVerdict::finest)
    bool rough = false;        // f not smooth over it (CellGuardVerdict::rough)
    bool twoNodes = false;     // integrated by the two-node rule: the guard's bound alone
    long double error = 0;     // what the run counts (TotalError)
    bool stuck = false;        // cannot be split (SplitDirection): not in the queue
    // The neighbour whose values gave each side's mismatch (0 with no mismatch).
    std::array<std::uint64_t, 4> mismatchFrom{};
    bool accepted = false;
    bool trusted = true;  // by the guard, where there is one
    std::string reason;   // why it is not accepted, or whence a larger error
    bool near = false;    // the reason is about the cell's centre (not the guard's)
};

long double Finite(long double e) {
    return std::isnan(e) ? std::numeric_limits<long double>::infinity() : e;
}

// What the rule says along each direction: the pair's difference or the tail, and what
// the strips at the sides across that direction can hold.
long double AlongU(const Cell& c) {
    const CellEstimate& e = c.estimate;
    const long double strip = kStrip * (c.box.u1 - c.box.u0) / 2 * (c.box.v1 - c.box.v0);
    return std::max(e.errorU, e.tailU) + kSideSafety * strip * (c.mismatch[0] + c.mismatch[1]);
}
long double AlongV(const Cell& c) {
    const CellEstimate& e = c.estimate;
    const long double strip = kStrip * (c.box.v1 - c.box.v0) / 2 * (c.box.u1 - c.box.u0);
    return std::max(e.errorV, e.tailV) + kSideSafety * strip * (c.mismatch[2] + c.mismatch[3]);
}

// The rule's own estimate: never less than the difference of the pair.
long double RuleError(const Cell& c) {
    return Finite(std::max(std::fabs(c.estimate.value - c.estimate.lower), AlongU(c) + AlongV(c)));
}

long double TotalError(const Cell& c) {
    return Finite(c.guardBounds ? c.guardMin : std::max(RuleError(c), c.guardMin)) + c.floor;
}

struct Key {
    long double error;
    std::uint64_t id;
};
struct LargestFirst {
    bool operator()(const Key& a, const Key& b) const {
        return a.error != b.error ? a.error > b.error : a.id < b.id;
    }
};

// Along the direction the rule resolves worse; where neither shows more than rounding,
// along the longer side; the guard's direction where its verdict decides (it does not
// trust the cell, or its least error is above the rule's). None when that direction is
// split as far as it goes: halving the other would not lower the error (near a singular
// side, say), or where the guard could not judge the halves.
int SplitDirection(const Cell& c) {
    if (c.guardFinest) return kNoSplit;
    const long double alongU = AlongU(c), alongV = AlongV(c);
    int direction = std::max(alongU, alongV) > c.floor
                        ? (alongU >= alongV ? kAlongU : kAlongV)
                        : (c.box.u1 - c.box.u0 >= c.box.v1 - c.box.v0 ? kAlongU : kAlongV);
    if (c.guardDirection >= 0 && (!c.trusted || c.guardBounds || c.guardMin > RuleError(c)))
        direction = c.guardDirection == 0 ? kAlongU : kAlongV;
    return (direction == kAlongU ? c.splitsU : c.splitsV) < kMaxSplits ? direction : kNoSplit;
}

// Where the cell lies on B: its centre mapped.
std::array<long double, 2> Centre(const Corners& p, const ParameterBox& b) {
    const long double xi = (b.u0 + b.u1) / 2, eta = (b.v0 + b.v1) / 2;
    const long double n1 = (1 - xi) * (1 - eta), n2 = (1 + xi) * (1 - eta);
    const long double n3 = (1 + xi) * (1 + eta), n4 = (1 - xi) * (1 + eta);
    return {(p.x1 * n1 + p.x2 * n2 + p.x3 * n3 + p.x4 * n4) * 0.25L,
            (p.y1 * n1 + p.y2 * n2 + p.y3 * n3 + p.y4 * n4) * 0.25L};
}

// The sides of a box inside its mapped square (elsewhere there is no neighbour).
bool InnerSide(const ParameterBox& b, std::size_t side) {
    switch (side) {
        case 0:
            return b.u0 > -1;
        case 1:
            return b.u1 < 1;
        case 2:
            return b.v0 > -1;
        default:
            return b.v1 < 1;
    }
}

// A box's stretch along side s: its [lo, hi] along the side's direction.
std::array<long double, 2> Along(const ParameterBox& b, std::size_t side) {
    return side < 2 ? std::array<long double, 2>{b.v0, b.v1}
                    : std::array<long double, 2>{b.u0, b.u1};
}

std::string Count(long double n) {
    return std::to_string(static_cast<unsigned long long>(std::min<long double>(n, 1.8e19L)));
}

// Moves the gauge by the evaluations made against the budget. The gauge is also where a
// caller stops the run (the window's close, Python's Ctrl-C): against a large budget
// the position can stand still for minutes, so the gauge is called again, at the same
// position, once kGaugeSilence has passed without a call.
constexpr auto kGaugeSilence = std::chrono::milliseconds(50);

class Gauge {
  public:
    Gauge(const SetGaugeFn& set, std::uint64_t budget)
        : set_(set), budget_(static_cast<long double>(budget)) {}
    void Show(std::uint64_t done) {
        const auto position = static_cast<std::uint64_t>(
            std::min<long double>(static_cast<long double>(done) / budget_, 1) * kGaugeEnd);
        const auto now = std::chrono::steady_clock::now();
        if (position == position_ && now - last_ < kGaugeSilence) return;
        last_ = now;
        set_(position_ = position);
    }
    void End() { set_(position_ = 0); }

  private:
    const SetGaugeFn& set_;
    long double budget_;
    std::uint64_t position_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

long double EvaluationError(Valfxy::ElemDrzewa* tree, const std::vector<Corners>& parts,
                            Precision precision) {
    if (precision == Precision::Extended) return 0;
    refine::NodeValues probe(tree, precision);
    for (const Corners& p : parts) probe.Sample(p);
    return probe.EvaluationError();
}

class Run {
  public:
    Run(Valfxy::ElemDrzewa* tree, std::vector<Corners> parts, const AdaptiveRequest& request,
        const SetGaugeFn& setGauge)
        : parts_(std::move(parts)),
          request_(request),
          workers_(tree, request.threads, request.precision),
          evaluationError_(EvaluationError(tree, parts_, request.precision)),
          gauge_(setGauge, request.maxNodes),
          tree_(static_cast<int>(parts_.size()), request.XCells, request.YCells) {}

    AdaptiveResult Go(AdaptiveResult result);

  private:
    struct Split {
        std::uint64_t parent;
        int direction;
    };

    void Evaluate();
    void FirstPartition();
    Cell MakeCell(std::size_t node, int splitsU, int splitsV, const CellTask& t) const;
    std::uint64_t Insert(Cell cell);
    void Remove(std::uint64_t id);
    void Update(std::uint64_t id);
    void Welcome(const std::vector<std::uint64_t>& made);
    void CompareSide(Cell& c, std::size_t side, std::vector<std::size_t>& across) const;
    void CompareSides(std::uint64_t id);
    void CompareAgain(std::uint64_t id);
    void Ask(std::uint64_t id);
    bool Fits() const;
    bool PlanSplits(long double excess);
    bool PlanAcceptance();
    void AddSplit(std::uint64_t id, int direction);
    bool Rough(int part, const ParameterBox& box) const;
    // The rounding floor of a cell, with the loss of double precision where f is
    // evaluated in it.
    long double Floor(long double magnitude) const {
        return RoundingFloor(magnitude) + evaluationError_ * magnitude;
    }
    void Finish();
    void Totals(long double& value, long double& error, long double& floor) const;
    // The running sums made again from the cells.
    void SumAfresh();

    std::vector<Corners> parts_;
    const AdaptiveRequest& request_;
    CellWorkers workers_;
    // What double precision loses on f, relative to the largest |f J|, measured once
    // before any cell (NodeValues::Sample).
    long double evaluationError_;
    Gauge gauge_;
    CellTree tree_;

    std::map<std::uint64_t, Cell> leaves_;  // by id: the order of every final sum
    std::vector<std::uint64_t> cellOf_;     // the leaf id of each tree node
    std::set<Key, LargestFirst> queue_;     // the leaves that can be split
    std::uint64_t nextId_ = 0;
    CompensatedSum value_, error_, floor_, stuckError_;
    // What the error sums have been given and taken back, in magnitude, since they were
    // last made afresh: their drift is a rounding of it.
    long double errorTraffic_ = 0;
    std::uint64_t nodes_ = 0;
    bool mayNotExist_ = false;  // the guard found where the integral may not exist
    std::string mayNotExistReason_;

    // The round being planned: two tasks for each split.
    std::vector<CellTask> tasks_;
    std::vector<Split> splits_;
};

void Run::Evaluate() {
    const std::uint64_t before = nodes_;
    workers_.Evaluate(tasks_, [&](std::uint64_t done) { gauge_.Show(before + done); });
    for (const CellTask& t : tasks_) {
        if (t.fault) std::rethrow_exception(t.fault);
        nodes_ += t.Evaluations();
    }
}

Cell Run::MakeCell(std::size_t node, int splitsU, int splitsV, const CellTask& t) const {
    Cell c;
    c.node = node;
    c.part = tree_.Part(node);
    c.box = tree_.Box(node);
    c.splitsU = splitsU;
    c.splitsV = splitsV;
    c.estimate = t.estimate;
    c.twoNodes = t.twoNodes;
    c.floor = Finite(Floor(c.estimate.magnitude));
    c.error = TotalError(c);
    return c;
}

std::uint64_t Run::Insert(Cell cell) {
    const std::uint64_t id = nextId_++;
    value_.Add(cell.estimate.value);
    error_.Add(cell.error);
    errorTraffic_ += cell.error;
    floor_.Add(cell.floor);
    cell.stuck = SplitDirection(cell) == kNoSplit;
    if (cell.stuck)
        stuckError_.Add(cell.error);
    else
        queue_.insert({cell.error, id});
    if (cellOf_.size() <= cell.node) cellOf_.resize(cell.node + 1);
    cellOf_[cell.node] = id;
    leaves_.emplace(id, std::move(cell));
    return id;
}

void Run::Remove(std::uint64_t id) {
    const Cell& c = leaves_.at(id);
    value_.Add(-c.estimate.value);
    error_.Add(-c.error);
    errorTraffic_ += c.error;
    floor_.Add(-c.floor);
    if (c.stuck)
        stuckError_.Add(-c.error);
    else
        queue_.erase({c.error, id});
    leaves_.erase(id);
}

// The cell's error and its place in the queue again, after what they are made of has
// changed.
void Run::Update(std::uint64_t id) {
    Cell& c = leaves_.at(id);
    const long double error = TotalError(c);
    const bool stuck = SplitDirection(c) == kNoSplit;
    if (error == c.error && stuck == c.stuck) return;
    if (c.stuck)
        stuckError_.Add(-c.error);
    else
        queue_.erase({c.error, id});
    error_.Add(error - c.error);
    errorTraffic_ += error + c.error;
    c.error = error;
    c.stuck = stuck;
    if (c.stuck)
        stuckError_.Add(c.error);
    else
        queue_.insert({c.error, id});
}

// The largest difference on the common stretch of side aSide of cell a and the opposite
// side of cell b between the rule's values of the one and of the other, at each cell's
// Gauss lines: the polynomials of two cells agree at their common side where f is
// continuous and both resolve it, and differ by the step where one lies in a strip no
// node samples.
long double Mismatch(const Cell& a, std::size_t aSide, const Cell& b) {
    // A rough cell's side values follow no polynomial, and the guard bounds its error
    // without them.
    if (a.rough || b.rough) return 0;
    const std::size_t bSide = aSide ^ 1;
    const auto [aLo, aHi] = Along(a.box, aSide);
    const auto [bLo, bHi] = Along(b.box, bSide);
    const long double from = std::max(aLo, bLo), to = std::min(aHi, bHi);
    long double mismatch = 0;
    // x's values at its lines against y's polynomial, which between its lines may be off
    // by its spread.
    auto compare = [&](const Cell& x, std::size_t xSide, long double xLo, long double xHi,
                       const Cell& y, std::size_t ySide, long double yLo, long double yHi) {
        const long double centre = (xLo + xHi) / 2, half = (xHi - xLo) / 2;
        const long double yCentre = (yLo + yHi) / 2, yHalf = (yHi - yLo) / 2;
        for (std::size_t k = 0; k < kGaussPoints; ++k) {
            const long double at = centre + half * kGaussKronrod.node[kGaussKronrod.gaussIndex[k]];
            if (at < from || at > to) continue;
            const long double d =
                std::fabs(x.estimate.sides[xSide][k] -
                          SideValueAt(y.estimate.sides[ySide], (at - yCentre) / yHalf)) -
                kSpreadSafety * y.estimate.sideSpread[ySide];
            if (d > mismatch) mismatch = d;
        }
    };
    compare(a, aSide, aLo, aHi, b, bSide, bLo, bHi);
    compare(b, bSide, bLo, bHi, a, aSide, aLo, aHi);
    return mismatch;
}

// Side `side` of the cell against all the cells across it now.
void Run::CompareSide(Cell& c, std::size_t side, std::vector<std::size_t>& across) const {
    c.mismatch[side] = 0;
    c.mismatchFrom[side] = 0;
    across.clear();
    if (!InnerSide(c.box, side)) return;
    tree_.Across(c.node, static_cast<int>(side), across);
    for (std::size_t n : across) {
        const long double m = Mismatch(c, side, leaves_.at(cellOf_[n]));
        if (m > c.mismatch[side]) {
            c.mismatch[side] = m;
            c.mismatchFrom[side] = cellOf_[n];
        }
    }
}

// A new cell's sides against the cells across them, and theirs against it: a
// neighbour's side is compared afresh when the cell that gave its mismatch is gone (a
// neighbour replaced by finer ones no longer counts).
void Run::CompareSides(std::uint64_t id) {
    Cell& c = leaves_.at(id);
    std::vector<std::size_t> across, theirs;
    for (std::size_t side = 0; side < 4; ++side) {
        CompareSide(c, side, across);
        const std::size_t opposite = side ^ 1;
        for (std::size_t n : across) {
            const std::uint64_t otherId = cellOf_[n];
            Cell& other = leaves_.at(otherId);
            if (other.mismatch[opposite] > 0 && !leaves_.contains(other.mismatchFrom[opposite])) {
                CompareSide(other, opposite, theirs);
            } else {
                const long double m = Mismatch(other, opposite, c);
                if (m > other.mismatch[opposite]) {
                    other.mismatch[opposite] = m;
                    other.mismatchFrom[opposite] = id;
                }
            }
            Update(otherId);
        }
    }
    Update(id);
}

// The sides of a cell whose verdict made it rough compared afresh, and those of the
// cells across that took their mismatch from it.
void Run::CompareAgain(std::uint64_t id) {
    Cell& c = leaves_.at(id);
    std::vector<std::size_t> across, theirs;
    for (std::size_t side = 0; side < 4; ++side) {
        CompareSide(c, side, across);
        for (std::size_t n : across) {
            const std::uint64_t otherId = cellOf_[n];
            Cell& other = leaves_.at(otherId);
            if (other.mismatchFrom[side ^ 1] == id && other.mismatch[side ^ 1] > 0) {
                CompareSide(other, side ^ 1, theirs);
                Update(otherId);
            }
        }
    }
    Update(id);
}

// The guard's verdict on a new cell, where there is a guard.
void Run::Ask(std::uint64_t id) {
    if (!request_.guard) return;
    Cell& c = leaves_.at(id);
    const CellBox box{parts_[static_cast<std::size_t>(c.part)],
                      c.part,
                      c.box,
                      c.estimate.value,
                      c.error,
                      c.twoNodes};
    const CellGuardVerdict verdict = request_.guard(box);
    // Accepted when the guard trusts it and the split confirmed it or the guard proved
    // a bound (which needs no confirming); the guard's reason where it does not trust
    // it, or where it names what its least error comes from.
    c.trusted = verdict.trusted;
    c.accepted = verdict.trusted && (c.accepted || verdict.proven);
    if (!verdict.trusted || (c.reason.empty() && !verdict.reason.empty())) {
        c.reason = verdict.reason;
        c.near = false;
    }
    c.guardMin = Finite(verdict.minError);
    c.guardDirection = verdict.direction;
    c.guardBounds = verdict.bounds || c.twoNodes;
    c.guardFinest = verdict.finest;
    c.rough = verdict.rough;
    const long double floor =
        Finite(Floor(c.estimate.magnitude)) + Finite(std::fabs(verdict.inputRounding));
    floor_.Add(floor - c.floor);
    c.floor = floor;
    if (verdict.mayNotExist && !mayNotExist_) {
        mayNotExist_ = true;
        mayNotExistReason_ = verdict.reason;
    }
    Update(id);
}

// New cells, once all of a round's are in: their sides compared, then the guard asked.
void Run::Welcome(const std::vector<std::uint64_t>& made) {
    for (std::uint64_t id : made) CompareSides(id);
    for (std::uint64_t id : made) Ask(id);
    for (std::uint64_t id : made)
        if (leaves_.at(id).rough) CompareAgain(id);
}

void Run::FirstPartition() {
    const std::size_t roots = tree_.Roots();
    std::vector<std::uint64_t> made;
    // In rounds of 2 kMaxBatch cells, so that the tasks' memory stays bounded.
    for (std::size_t first = 0; first < roots; first += 2 * kMaxBatch) {
        const std::size_t n = std::min(roots - first, 2 * kMaxBatch);
        tasks_.assign(n, CellTask{});
        for (std::size_t k = 0; k < n; ++k) {
            const int part = tree_.Part(first + k);
            tasks_[k].quadrilateral = &parts_[static_cast<std::size_t>(part)];
            tasks_[k].box = tree_.Box(first + k);
            tasks_[k].twoNodes = Rough(part, tasks_[k].box);
        }
        Evaluate();
        for (std::size_t k = 0; k < n; ++k)
            made.push_back(Insert(MakeCell(first + k, 0, 0, tasks_[k])));
    }
    Welcome(made);
}

bool Run::Fits() const {
    std::uint64_t n = 0;
    for (const CellTask& t : tasks_) n += t.Evaluations();
    return nodes_ + n <= request_.maxNodes && leaves_.size() + splits_.size() <= kMaxCells;
}

// Whether the guard will bound the cell's error by itself (CellRoughFn).
bool Run::Rough(int part, const ParameterBox& box) const {
    if (!request_.rough) return false;
    return request_.rough(CellBox{parts_[static_cast<std::size_t>(part)], part, box, 0, 0, false});
}

void Run::AddSplit(std::uint64_t id, int direction) {
    const Cell& c = leaves_.at(id);
    for (const ParameterBox& half : Halves(c.box, direction)) {
        CellTask& t = tasks_.emplace_back();
        t.quadrilateral = &parts_[static_cast<std::size_t>(c.part)];
        t.box = half;
        t.twoNodes = Rough(c.part, half);
    }
    splits_.push_back({id, direction});
}

// The cells with the largest estimates, until they cover the excess over the tolerance.
// False when none fits the budget or the partition.
bool Run::PlanSplits(long double excess) {
    long double covered = 0;
    for (const Key& key : queue_) {
        if (splits_.size() == kMaxBatch || (covered >= excess && !splits_.empty())) break;
        const std::size_t tasks = tasks_.size();
        AddSplit(key.id, SplitDirection(leaves_.at(key.id)));
        if (!Fits()) {
            tasks_.resize(tasks);
            splits_.pop_back();
            break;
        }
        covered += key.error;
    }
    return !splits_.empty();
}

// The cells not yet accepted, split (those that cannot be split are left as they are).
// False when none fits the budget.
bool Run::PlanAcceptance() {
    for (const auto& [id, c] : leaves_) {
        if (c.accepted) continue;
        if (c.stuck) continue;
        const std::size_t tasks = tasks_.size();
        AddSplit(id, SplitDirection(c));
        if (!Fits()) {
            tasks_.resize(tasks);
            splits_.pop_back();
            break;
        }
    }
    return !splits_.empty();
}

void Run::Finish() {
    std::size_t t = 0;
    std::vector<std::uint64_t> made;
    for (const Split& s : splits_) {
        const Cell& parent = leaves_.at(s.parent);
        const std::array<std::size_t, 2> nodes =
            tree_.Split(parent.node, Halves(parent.box, s.direction));
        const int splitsU = parent.splitsU + (s.direction == kAlongU);
        const int splitsV = parent.splitsV + (s.direction == kAlongV);
        std::array<Cell, 2> children{MakeCell(nodes[0], splitsU, splitsV, tasks_[t]),
                                     MakeCell(nodes[1], splitsU, splitsV, tasks_[t + 1])};
        t += 2;
        // The split confirms the parent's estimate when the children's sum agrees with
        // its value within it; without a guard that is what accepts the children.
        const long double gap = std::fabs(
            parent.estimate.value - (children[0].estimate.value + children[1].estimate.value));
        const bool agrees = gap <= std::max(RuleError(parent), parent.guardMin) + parent.floor +
                                       children[0].floor + children[1].floor;
        Remove(s.parent);
        for (Cell& child : children) {
            child.accepted = agrees;
            if (!agrees) {
                child.reason = "a split that did not confirm its parent's estimate";
                child.near = true;
            }
            made.push_back(Insert(std::move(child)));
        }
    }
    Welcome(made);
}

void Run::SumAfresh() {
    CompensatedSum v, e, f, stuck;
    for (const auto& [id, c] : leaves_) {
        v.Add(c.estimate.value);
        e.Add(c.error);
        f.Add(c.floor);
        if (c.stuck) stuck.Add(c.error);
    }
    value_ = error_ = floor_ = stuckError_ = CompensatedSum{};
    value_.Add(v.Value());
    error_.Add(e.Value());
    floor_.Add(f.Value());
    stuckError_.Add(stuck.Value());
    errorTraffic_ = e.Value();
}

void Run::Totals(long double& value, long double& error, long double& floor) const {
    CompensatedSum v, e, f;
    for (const auto& [id, c] : leaves_) {
        v.Add(c.estimate.value);
        e.Add(c.error);
        f.Add(c.floor);
    }
    value = v.Value();
    error = e.Value();
    floor = f.Value();
}

AdaptiveResult Run::Go(AdaptiveResult result) {
    FirstPartition();
    for (;;) {
        tasks_.clear();
        splits_.clear();
        if (mayNotExist_) {
            result.stop = AdaptiveStop::MayNotExist;
            break;
        }
        long double value = value_.Value(), error = error_.Value();
        auto relativeTarget = [&](long double v) {
            return std::max(request_.relativeTolerance * std::fabs(v), request_.absoluteTolerance);
        };
        // A running sum that met an infinite value stays infinite, and one that met huge
        // errors (the loose bounds of a wide first cell, 10^157) and lost them again can
        // be off by more than the tolerance: made afresh from the cells where its traffic
        // could have drifted it that far, and before a decision to stop rests on it.
        if (!std::isfinite(value) || !std::isfinite(error) || error <= relativeTarget(value) ||
            error <= kFloorStop * floor_.Value() || stuckError_.Value() > relativeTarget(value) ||
            errorTraffic_ * 0x1p-56L > relativeTarget(value)) {
            SumAfresh();
            value = value_.Value(), error = error_.Value();
        }
        const long double target = relativeTarget(value);
        const bool finite = std::isfinite(value) && std::isfinite(error);
        bool planned;
        if (finite && error <= target) {
            if (std::all_of(leaves_.begin(), leaves_.end(),
                            [](const auto& leaf) { return leaf.second.accepted; })) {
                result.stop = AdaptiveStop::Reached;
                break;
            }
            planned = PlanAcceptance();
            if (!planned && std::none_of(leaves_.begin(), leaves_.end(), [](const auto& leaf) {
                    return !leaf.second.accepted && !leaf.second.stuck;
                })) {
                // Nothing left to try but cells that cannot be split.
                result.stop = AdaptiveStop::SmallestCells;
                break;
            }
        } else {
            if (finite && error <= kFloorStop * floor_.Value()) {
                result.stop = AdaptiveStop::RoundingFloor;
                break;
            }
            if (stuckError_.Value() > target) {
                result.stop = AdaptiveStop::SmallestCells;
                break;
            }
            planned = PlanSplits(error - target);
        }
        if (!planned) {
            result.stop = leaves_.size() + 1 > kMaxCells ? AdaptiveStop::LargestPartition
                                                         : AdaptiveStop::Budget;
            break;
        }
        Evaluate();
        Finish();
    }

    Totals(result.value, result.error, result.roundingFloor);
    // A cell with no bound (the guard's) makes the sum infinite, never NaN.
    if (std::isnan(result.error)) result.error = std::numeric_limits<long double>::infinity();
    result.target =
        std::max(request_.relativeTolerance * std::fabs(result.value), request_.absoluteTolerance);
    result.nodes = nodes_;
    result.cells = leaves_.size();
    if (request_.keepCells)
        for (const auto& [id, c] : leaves_)
            result.cellList.push_back({c.part, c.box, c.estimate.value, c.error, c.accepted});
    if (!result.converged()) {
        // The reason of the unaccepted cell with the largest error, if any.
        const Cell* worst = nullptr;
        for (const auto& [id, c] : leaves_)
            if (!c.reason.empty() && (!worst || c.error > worst->error)) worst = &c;
        if (mayNotExist_) {
            result.reason = mayNotExistReason_;
        } else if (worst) {
            result.reason = worst->reason;
            if (worst->near)
                result.near = Centre(parts_[static_cast<std::size_t>(worst->part)], worst->box);
        }
    }
    gauge_.End();
    return result;
}

}  // namespace

AdaptiveResult IntegrateAdaptive(Valfxy::ElemDrzewa* tree, const Corners& p,
                                 const AdaptiveRequest& request, const SetGaugeFn& setGauge) {
    AdaptiveResult result;
    result.region = ClassifyRegion(p);
    std::vector<Corners> parts{p};
    switch (result.region.kind) {
        case RegionKind::Convex:
        case RegionKind::Degenerate:
            break;
        case RegionKind::Crossed:
            throw platform::Exception(CrossedRegionMessage(result.region));
        case RegionKind::NonConvex: {
            const std::array<Corners, 2> triangles = SplitAtReflexCorner(p, result.region.reflex);
            parts.assign(triangles.begin(), triangles.end());
            break;
        }
    }
    if (request.XCells == 0 || request.YCells == 0)
        throw platform::Exception("The first partition needs at least one cell a direction");
    const long double cells = static_cast<long double>(request.XCells) *
                              static_cast<long double>(request.YCells) *
                              static_cast<long double>(parts.size());
    if (cells * kRuleNodes > static_cast<long double>(request.maxNodes))
        throw platform::Exception("The first partition needs " + Count(cells * kRuleNodes) +
                                  " evaluations, more than the " + Count(request.maxNodes) +
                                  " allowed");
    if (cells > static_cast<long double>(kMaxCells))
        throw platform::Exception("The first partition of " + Count(cells) +
                                  " cells is more than the " + Count(kMaxCells) + " it can keep");
    result.XCells = request.XCells;
    result.YCells = request.YCells;
    Run run(tree, std::move(parts), request, setGauge);
    return run.Go(result);
}

}  // namespace quadint::adaptive
