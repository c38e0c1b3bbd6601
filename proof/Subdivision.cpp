// Global adaptive subdivision. Each round either resolves the cells without a finite
// bound (a probe halves one of them down to the smallest cells to tell an artifact of
// ball arithmetic from a pole or a hole in f's domain, then it is split), or splits
// the cells with the largest radii until the rest would leave half of the goal: in two
// along the direction whose truncation error is more than 8 times the other's, else in
// four; a cell whose radius is mostly rounding is bounded again at twice the precision.
// A cell's rule aims at its share of a quarter of the goal by area, so smooth cells
// stop at once and the budget goes where the error is. The children of a round are
// bounded on every thread and put back in a fixed order, so the result does not depend
// on the number of threads.
#include "proof/Subdivision.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>

#include "integration/Integration.h"
#include "proof/Precision.h"
#include "proof/Workers.h"

namespace quadint::proof {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kShare = 0.25;    // of the goal, spread over the cells by area
constexpr double kAnisotropy = 8;  // split in two when one direction errs this much more
constexpr auto kGaugeInterval = std::chrono::milliseconds(50);
constexpr double kLongestBudget = 1e9;  // seconds: beyond, the clock's count would overflow

// Radii grouped by binary exponent, every double's.
constexpr int kExponents = 2200;
int Group(double r) {
    return std::clamp(std::ilogb(r) + 1100, 0, kExponents - 1);
}

struct Leaf {
    Cell cell;
    CellBound bound;
    slong prec = kStartPrecision;
    bool probed = false;  // a probe found bounds on smaller cells: no second probe below it
    bool frozen = false;  // at the size and precision limits
};

bool Finite(const CellBound& b) {
    return b.kind != BoundKind::None && arb_is_finite(b.value.get());
}

enum class JobKind { Split4, SplitXi, SplitEta, Raise };

struct Job {
    std::size_t leaf;
    JobKind kind;
};

struct Probed {
    enum class Kind { Clean, Undefined, Stuck } kind = Kind::Clean;
    Cell where;
    Fault fault = Fault::None;
};

std::vector<Cell> Children(const Cell& c, JobKind kind) {
    std::vector<Cell> out;
    const auto half = [](double centre, int level, int side) {
        return centre + side * HalfWidth(level + 1);
    };
    switch (kind) {
        case JobKind::SplitXi:
            for (int s : {-1, 1}) {
                Cell d = c;
                d.xi = half(c.xi, c.levelXi, s);
                ++d.levelXi;
                out.push_back(d);
            }
            break;
        case JobKind::SplitEta:
            for (int s : {-1, 1}) {
                Cell d = c;
                d.eta = half(c.eta, c.levelEta, s);
                ++d.levelEta;
                out.push_back(d);
            }
            break;
        case JobKind::Split4:
            for (int se : {-1, 1}) {
                for (int sx : {-1, 1}) {
                    Cell d = c;
                    d.xi = half(c.xi, c.levelXi, sx);
                    d.eta = half(c.eta, c.levelEta, se);
                    ++d.levelXi;
                    ++d.levelEta;
                    out.push_back(d);
                }
            }
            break;
        case JobKind::Raise:
            out.push_back(c);
            break;
    }
    return out;
}

// The split that the cell's sizes allow, preferring `wanted`; Raise when none does.
JobKind Allowed(const Cell& c, JobKind wanted) {
    const bool xi = c.levelXi < kMaxLevel, eta = c.levelEta < kMaxLevel;
    if (wanted == JobKind::Split4 && xi && eta) return wanted;
    if (wanted == JobKind::SplitXi && xi) return wanted;
    if (wanted == JobKind::SplitEta && eta) return wanted;
    if (xi && eta) return JobKind::Split4;
    if (xi) return JobKind::SplitXi;
    if (eta) return JobKind::SplitEta;
    return JobKind::Raise;
}

class Subdivider {
  public:
    Subdivider(const FormulaProgram& program, const std::vector<Piece>& pieces,
               const SubdivisionOptions& options, const std::function<void(std::uint64_t)>& gauge)
        : program_(program),
          pieces_(pieces),
          options_(options),
          gauge_(gauge),
          workers_(std::max(1u, options.threads)),
          start_(Clock::now()),
          deadline_(start_ +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                        std::clamp(options.maxSeconds, 0.0, kLongestBudget)))) {
        for (unsigned t = 0; t < workers_.count(); ++t)
            evaluators_.push_back(std::make_unique<CellEvaluator>(program));
    }

    SubdivisionResult Run();

  private:
    const Precision& At(slong prec) {
        auto& p = precisions_[prec];
        if (!p) p = std::make_unique<Precision>(program_, pieces_, prec);
        result_.precision = std::max(result_.precision, prec);
        return *p;
    }

    bool OutOfTime() const { return deadlineActive_ && Clock::now() >= deadline_; }

    // Between cells: the deadline, and the gauge now and then.
    bool Stop() {
        if (OutOfTime()) return true;
        const auto now = Clock::now();
        if (now - lastGauge_ >= kGaugeInterval) {
            lastGauge_ = now;
            ShowProgress();
        }
        return false;
    }

    void ShowProgress() {
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        double fraction = options_.maxSeconds > 0 ? seconds / options_.maxSeconds : 0;
        if (firstRadius_ > 0 && radius_ > 0 && goalRadius_ > 0 && firstRadius_ > goalRadius_) {
            const double done =
                std::log(firstRadius_ / radius_) / std::log(firstRadius_ / goalRadius_);
            fraction = std::max(fraction, done);
        }
        fraction = std::clamp(fraction, 0.0, 1.0);
        Show(static_cast<std::uint64_t>(fraction * kGaugeEnd));
    }

    // The gauge never goes back.
    void Show(std::uint64_t position) {
        if (lastPosition_ != UINT64_MAX && position <= lastPosition_) return;
        lastPosition_ = position;
        if (gauge_) gauge_(position);
    }

    // Bounds the batch on every thread; false when the deadline stopped it.
    bool Evaluate(std::vector<Leaf>& batch, const std::vector<double>& targets,
                  const std::vector<std::pair<int, int>>& guesses) {
        for (const Leaf& l : batch) At(l.prec);
        const std::function<void(unsigned, std::size_t)> work = [&](unsigned t, std::size_t k) {
            Leaf& l = batch[k];
            evaluators_[t]->Bound(l.cell, *precisions_.at(l.prec), targets[k], guesses[k].first,
                                  guesses[k].second, l.bound);
        };
        const bool done = workers_.Run(batch.size(), work, [this] { return Stop(); });
        if (done) result_.evaluated += batch.size();
        return done;
    }

    Probed Probe(const Leaf& leaf);
    // How a run ends at a smallest cell without a finite bound.
    Ending Stuck(const Cell& cell, Fault fault) const {
        if (fault == Fault::NotFinite) return Ending::TooLarge;
        return TouchesBoundary(cell, pieces_[cell.piece]) ? Ending::EdgeUnbounded
                                                          : Ending::Unbounded;
    }
    bool AtSmallest(const Cell& c) const {
        return c.levelXi >= kMaxLevel && c.levelEta >= kMaxLevel;
    }
    SubdivisionResult Finish(Ending ending);
    SubdivisionResult Fail(Ending ending, const Cell& where, Fault fault) {
        result_.where = where;
        result_.fault = fault;
        return Finish(ending);
    }
    void Total(Ball& total);

    const FormulaProgram& program_;
    const std::vector<Piece>& pieces_;
    const SubdivisionOptions& options_;
    const std::function<void(std::uint64_t)>& gauge_;
    Workers workers_;
    std::vector<std::unique_ptr<CellEvaluator>> evaluators_;
    std::map<slong, std::unique_ptr<Precision>> precisions_;
    std::vector<Leaf> leaves_;
    SubdivisionResult result_;
    std::vector<std::size_t> unbounded_, firstChild_;
    std::vector<Job> jobs_;
    std::vector<double> radii_, targets_;
    std::vector<Leaf> batch_;
    std::vector<std::pair<int, int>> guesses_;

    Clock::time_point start_, deadline_, lastGauge_{};
    bool deadlineActive_ = false;
    std::uint64_t lastPosition_ = UINT64_MAX;
    double firstRadius_ = 0, radius_ = 0, goalRadius_ = 0;
};

Probed Subdivider::Probe(const Leaf& leaf) {
    Probed out;
    Cell cell = leaf.cell;
    Fault fault = leaf.bound.fault;
    CellBound bound;
    CellEvaluator& evaluator = *evaluators_[0];
    for (;;) {
        if (OutOfTime()) return out;
        if (AtSmallest(cell)) {
            // Ball arithmetic at more precision before calling it f's fault.
            for (slong p = 2 * leaf.prec; p <= std::min(8 * leaf.prec, kMaxPrecision); p *= 2) {
                evaluator.RangeBound(cell, At(p), bound);
                if (Finite(bound)) return out;
            }
            return {Probed::Kind::Stuck, cell, fault};
        }
        // The next cell: one without a finite bound, inside B where there is one, so
        // that a pole inside B is not taken for one on its edge.
        bool found = false, inside = false;
        Cell next;
        for (const Cell& child : Children(cell, Allowed(cell, JobKind::Split4))) {
            evaluator.RangeBound(child, At(leaf.prec), bound);
            ++result_.evaluated;
            if (Finite(bound)) continue;
            if (ProvesUndefined(bound.fault)) return {Probed::Kind::Undefined, child, bound.fault};
            const bool childInside = !TouchesBoundary(child, pieces_[child.piece]);
            if (!found || (childInside && !inside)) {
                found = true;
                inside = childInside;
                next = child;
                fault = bound.fault;
            }
        }
        if (!found) return out;
        cell = next;
    }
}

void Subdivider::Total(Ball& total) {
    slong prec = 2 * kStartPrecision;
    for (const Leaf& l : leaves_) prec = std::max(prec, l.prec + kStartPrecision);
    arb_zero(total.get());
    for (const Leaf& l : leaves_) {
        if (!Finite(l.bound)) {
            arb_indeterminate(total.get());
            return;
        }
        arb_add(total.get(), total.get(), l.bound.value.get(), prec);
    }
}

SubdivisionResult Subdivider::Finish(Ending ending) {
    result_.ending = ending;
    result_.cells = leaves_.size();
    Total(result_.total);
    if (ending == Ending::TimeBudget || ending == Ending::CellBudget ||
        ending == Ending::NoProgress) {
        // A total without a finite bound says where.
        for (const Leaf& l : leaves_) {
            if (!Finite(l.bound)) {
                result_.where = l.cell;
                result_.fault = l.bound.fault;
                break;
            }
        }
    }
    Show(kGaugeEnd);
    return result_;
}

SubdivisionResult Subdivider::Run() {
    if (pieces_.empty()) return Finish(Ending::Tolerance);

    // The whole squares first, whatever the deadline: no enclosure without them.
    {
        std::vector<Leaf> batch(pieces_.size());
        for (std::size_t p = 0; p < pieces_.size(); ++p)
            batch[p].cell.piece = static_cast<std::uint8_t>(p);
        Evaluate(batch, std::vector<double>(batch.size(), 0.0),
                 std::vector<std::pair<int, int>>(batch.size(), {kMaxOrder, kMaxOrder}));
        leaves_ = std::move(batch);
        deadlineActive_ = true;
    }

    const double tolerance = options_.relativeTolerance;
    for (;;) {
        // Where the rounds stand, in doubles: enough to choose; the total that decides
        // is summed in balls.
        // The rounds' work lists keep their memory from round to round: fresh large
        // blocks each round cost a page fault per page.
        std::vector<std::size_t>& unbounded = unbounded_;
        unbounded.clear();
        double mid = 0, radius = 0, magnitude = 0, frozen = 0;
        for (std::size_t i = 0; i < leaves_.size(); ++i) {
            const CellBound& b = leaves_[i].bound;
            if (!Finite(b)) {
                unbounded.push_back(i);
                continue;
            }
            const double m = arf_get_d(arb_midref(b.value.get()), ARF_RND_NEAR);
            const double r = mag_get_d(arb_radref(b.value.get()));
            mid += m;
            radius += r;
            magnitude += std::abs(m) + r;
            if (leaves_[i].frozen) frozen += r;
        }

        std::vector<Job>& jobs = jobs_;
        jobs.clear();
        if (unbounded.empty()) {
            const double smallest = std::max(0.0, std::abs(mid) - radius);
            const bool holdsZero = std::abs(mid) <= radius;
            const double goal = std::max(tolerance * smallest, options_.absoluteTolerance);
            result_.goalWidth = goal;
            // While the enclosure holds 0 the relative goal is 0: aim at the width
            // against the integral of |f J| that tells a relative tolerance cannot be met.
            goalRadius_ = std::max(goal, holdsZero ? tolerance * magnitude : 0.0) / 2;
            radius_ = radius;
            if (firstRadius_ == 0) firstRadius_ = radius;
            if (2 * radius <= goal || (holdsZero && 2 * radius <= tolerance * magnitude)) {
                Ball total;
                Total(total);
                Arf low, high, width, scaled, limit;
                arb_get_interval_arf(low.get(), high.get(), total.get(), 2 * kMaxPrecision);
                arf_sub(width.get(), high.get(), low.get(), 2 * kMaxPrecision, ARF_RND_UP);
                const bool zeroInside = arf_sgn(low.get()) <= 0 && arf_sgn(high.get()) >= 0;
                if (!zeroInside) {
                    arf_abs(low.get(), low.get());
                    arf_abs(high.get(), high.get());
                    arf_min(scaled.get(), low.get(), high.get());
                    arf_set_d(limit.get(), tolerance);
                    arf_mul(scaled.get(), scaled.get(), limit.get(), 2 * kMaxPrecision,
                            ARF_RND_DOWN);
                }
                arf_set_d(limit.get(), options_.absoluteTolerance);
                if (arf_cmp(width.get(), limit.get()) <= 0 ||
                    (!zeroInside && arf_cmp(width.get(), scaled.get()) <= 0))
                    return Finish(Ending::Tolerance);
                if (zeroInside && 2 * radius <= tolerance * magnitude)
                    return Finish(Ending::ZeroInside);
            }

            // The cells that can no longer be narrowed hold more than the goal: cutting
            // the others, ever finer, would only spend the budget.
            if (frozen > goalRadius_) return Finish(Ending::NoProgress);

            // The largest radii until the rest would leave half of the goal: radii
            // grouped by their binary exponent, whole groups from the top, then the
            // boundary group's cells in order (no sort of every cell each round).
            std::vector<double>& radii = radii_;
            radii.resize(leaves_.size());
            std::array<double, kExponents> groups{};
            for (std::size_t i = 0; i < leaves_.size(); ++i) {
                radii[i] =
                    leaves_[i].frozen ? 0 : mag_get_d(arb_radref(leaves_[i].bound.value.get()));
                if (radii[i] > 0) groups[static_cast<std::size_t>(Group(radii[i]))] += radii[i];
            }
            const double need = radius - goalRadius_ / 2;
            double taken = 0;
            int boundary = -1;
            for (int g = kExponents - 1; g >= 0; --g) {
                const double group = groups[static_cast<std::size_t>(g)];
                if (taken + group >= need) {
                    boundary = g;
                    break;
                }
                taken += group;
            }
            for (std::size_t i = 0; i < leaves_.size(); ++i) {
                if (radii[i] <= 0) continue;
                const int g = Group(radii[i]);
                if (g < boundary || (g == boundary && taken >= need)) continue;
                if (g == boundary) taken += radii[i];
                Leaf& l = leaves_[i];
                const CellBound& b = l.bound;
                const double truncation = b.errorXi + b.errorEta;
                JobKind kind;
                if (b.rounding > truncation && l.prec < kMaxPrecision) {
                    kind = JobKind::Raise;
                } else {
                    JobKind wanted = JobKind::Split4;
                    if (b.errorXi > kAnisotropy * b.errorEta) wanted = JobKind::SplitXi;
                    if (b.errorEta > kAnisotropy * b.errorXi) wanted = JobKind::SplitEta;
                    kind = Allowed(l.cell, wanted);
                    // A singular mass shrinks only as the cell is cut across its curve.
                    const bool across = b.kind != BoundKind::Singular || kind == wanted;
                    if (!across || (kind == JobKind::Raise && l.prec >= kMaxPrecision)) {
                        l.frozen = true;
                        continue;
                    }
                }
                jobs.push_back({i, kind});
            }
            if (jobs.empty()) return Finish(Ending::NoProgress);
        } else {
            for (const std::size_t i : unbounded) {
                if (ProvesUndefined(leaves_[i].bound.fault))
                    return Fail(Ending::Undefined, leaves_[i].cell, leaves_[i].bound.fault);
            }
            for (const std::size_t i : unbounded) {
                Leaf& l = leaves_[i];
                if (!l.probed) {
                    const Probed probed = Probe(l);
                    if (probed.kind == Probed::Kind::Undefined)
                        return Fail(Ending::Undefined, probed.where, probed.fault);
                    if (probed.kind == Probed::Kind::Stuck)
                        return Fail(Stuck(probed.where, probed.fault), probed.where, probed.fault);
                    l.probed = true;
                }
                if (OutOfTime()) return Finish(Ending::TimeBudget);
                if (!AtSmallest(l.cell)) {
                    jobs.push_back({i, Allowed(l.cell, JobKind::Split4)});
                } else if (l.prec < kMaxPrecision) {
                    // The probe found a bound here with more precision.
                    jobs.push_back({i, JobKind::Raise});
                } else {
                    return Fail(Stuck(l.cell, l.bound.fault), l.cell, l.bound.fault);
                }
            }
        }
        if (OutOfTime()) return Finish(Ending::TimeBudget);

        // The children, bounded together.
        std::vector<Leaf>& batch = batch_;
        std::vector<double>& targets = targets_;
        std::vector<std::pair<int, int>>& guesses = guesses_;
        std::vector<std::size_t>& firstChild = firstChild_;
        batch.clear();
        targets.clear();
        guesses.clear();
        firstChild.clear();
        const double share = kShare * goalRadius_ / static_cast<double>(pieces_.size());
        for (const Job& job : jobs) {
            const Leaf& parent = leaves_[job.leaf];
            firstChild.push_back(batch.size());
            const bool rule = parent.bound.kind == BoundKind::Rule;
            const std::pair<int, int> guess{rule ? parent.bound.orderXi : 2,
                                            rule ? parent.bound.orderEta : 2};
            for (const Cell& c : Children(parent.cell, job.kind)) {
                Leaf child;
                child.cell = c;
                child.prec = job.kind == JobKind::Raise ? 2 * parent.prec : parent.prec;
                child.probed = parent.probed;
                batch.push_back(std::move(child));
                targets.push_back(std::ldexp(share, -c.levelXi - c.levelEta));
                guesses.push_back(guess);
            }
        }
        if (leaves_.size() + batch.size() - jobs.size() > options_.maxCells)
            return Finish(Ending::CellBudget);
        if (!Evaluate(batch, targets, guesses)) return Finish(Ending::TimeBudget);
        const std::size_t grown = leaves_.size() + batch.size() - jobs.size();
        if (grown > leaves_.capacity()) leaves_.reserve(std::max(grown, 2 * leaves_.capacity()));
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            const std::size_t end = j + 1 < jobs.size() ? firstChild[j + 1] : batch.size();
            leaves_[jobs[j].leaf] = std::move(batch[firstChild[j]]);
            for (std::size_t k = firstChild[j] + 1; k < end; ++k)
                leaves_.push_back(std::move(batch[k]));
        }
        ShowProgress();
    }
}

}  // namespace

bool TouchesBoundary(const Cell& c, const Piece& piece) {
    const double hx = HalfWidth(c.levelXi), hy = HalfWidth(c.levelEta);
    return (piece.onBoundary[0] && c.xi - hx <= -1) || (piece.onBoundary[1] && c.xi + hx >= 1) ||
           (piece.onBoundary[2] && c.eta - hy <= -1) || (piece.onBoundary[3] && c.eta + hy >= 1);
}

SubdivisionResult Subdivide(const FormulaProgram& program, const std::vector<Piece>& pieces,
                            const SubdivisionOptions& options,
                            const std::function<void(std::uint64_t)>& gauge) {
    Subdivider subdivider(program, pieces, options, gauge);
    return subdivider.Run();
}

}  // namespace quadint::proof
