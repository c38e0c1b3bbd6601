// The cells of one quadrilateral: a tree of blocks of grid cells, cut where a priority
// queue of bounds says it pays, and the walks that read the evidence off it (see the
// header for the bounds and the resolution test).
#include "integration/cells/QuadrilateralCells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>
#include <utility>

#include "integration/cells/AnalyseCell.h"

namespace quadint::cells {
namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;
// A curvature below this share of the values it acts on is rounding.
constexpr long double kCurvatureNoise = 0x1p-50L;
// A place pins a coordinate down when it spans at most this share of B's extent.
constexpr long double kPinShare = 0.25L;
// Narrowing down where the integral may not exist stops at this share of B's extent,
// and that of the worst kink or step at this one, within this many cell analyses.
constexpr long double kWarningPrecision = 0x1p-24L;
constexpr long double kNotSmoothPrecision = 0x1p-16L;
constexpr std::uint64_t kNotSmoothPlaceBudget = 40;
// The cell analyses kept back from cutting for narrowing places down.
constexpr std::uint64_t kPlaceReserve = 120;
constexpr int kMaxPlaceSteps = 80;
// The levels refinement works for.
constexpr int kRefinedLevels = 4;
// Blocks a quadrilateral keeps at most: each holds a summary of about 500 bytes, so
// some 32 MB.
constexpr std::size_t kMaxBlocks = std::size_t{1} << 16;

long double Times(long double x, long double y) {
    return x == 0 || y == 0 ? 0 : x * y;
}

Box Union(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::max(a.x1, b.x1), std::min(a.y0, b.y0), std::max(a.y1, b.y1)};
}

const Box kNoBox{kInf, -kInf, kInf, -kInf};

// h M / (half the slope's range), 0 where the curvature is rounding next to the values.
long double Nu(long double h, long double m, long double half, long double d, long double width) {
    if (!std::isfinite(m) || !std::isfinite(half)) return kInf;
    if (h * h * m <= kCurvatureNoise * (width + h * d)) return 0;
    return half > 0 ? h * m / half : kInf;
}

CellIssue NotSmoothKind(unsigned flags) {
    if (flags & (kStepU | kStepV)) return CellIssue::Step;
    if (flags & kSteep) return CellIssue::Steep;
    if (flags & (kKinkU | kKinkV)) return CellIssue::Kink;
    return CellIssue::None;
}

CellIssue WarningKind(unsigned flags) {
    if (flags & kUnbounded) return CellIssue::Unbounded;
    if (flags & kUndefined) return CellIssue::Undefined;
    if (flags & kOverflow) return CellIssue::Overflow;
    return CellIssue::None;
}

// The index between a and b (b - a >= 2) on the coarsest level line near the middle:
// the multiple of the largest power of two that lies within a quarter of the middle.
std::uint64_t MiddleLine(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t length = b - a, middle = a + length / 2;
    for (int p = 63; p > 0; --p) {
        const std::uint64_t step = std::uint64_t{1} << p;
        if (step > length) continue;
        const std::uint64_t below = middle / step * step;
        for (std::uint64_t m : {below, below + step}) {
            const std::uint64_t off = m > middle ? m - middle : middle - m;
            if (m > a && m < b && off <= length / 4) return m;
        }
    }
    return middle;
}

}  // namespace

QuadrilateralCells::QuadrilateralCells(const CellProgram& program, const Corners& corners)
    : program_(program), corners_(corners) {}

long double QuadrilateralCells::U(std::uint64_t i) const {
    const long double n = static_cast<long double>(XCount_);
    return (2 * static_cast<long double>(i) - n) / n;
}

long double QuadrilateralCells::V(std::uint64_t j) const {
    const long double n = static_cast<long double>(YCount_);
    return (2 * static_cast<long double>(j) - n) / n;
}

QuadrilateralCells::Summary QuadrilateralCells::Analyse(long double u0, long double u1,
                                                        long double v0, long double v1) {
    const CellBounds b = AnalyseCell(program_, corners_, u0, u1, v0, v1);
    ++evaluations_;
    Summary s;
    s.area = (u1 - u0) * (v1 - v0);
    s.width = IsFinite(b.g) ? Width(b.g) : kInf;
    s.du = Mag(b.gu), s.dv = Mag(b.gv);
    s.gu = b.gu, s.gv = b.gv;
    s.muuPieces = IsFinite(b.guu) ? Mag(b.guu) : kInf;
    s.mvvPieces = IsFinite(b.gvv) ? Mag(b.gvv) : kInf;
    s.guu = b.guu, s.gvv = b.gvv;
    s.muuHolds = b.Muu.has_value(), s.mvvHolds = b.Mvv.has_value();
    s.fMagnitude = Mag(b.f);
    s.gMagnitude = IsFinite(b.g) ? Mag(b.g) : kInf;
    s.constants = Times(s.area, Times(b.jacobianMax, b.constantsDelta));
    s.slopeU = b.issueSlopeU, s.slopeV = b.issueSlopeV;
    s.crossings = b.crossings, s.crossingU = b.crossingU, s.crossingV = b.crossingV;
    s.extentU = u1 - u0, s.extentV = v1 - v0;
    s.flags = b.flags;
    s.where = b.where;
    return s;
}

QuadrilateralCells::Block QuadrilateralCells::MakeBlock(std::uint64_t i0, std::uint64_t i1,
                                                        std::uint64_t j0, std::uint64_t j1) {
    Block b;
    b.i0 = i0, b.i1 = i1, b.j0 = j0, b.j1 = j1;
    b.s = Analyse(U(i0), U(i1), V(j0), V(j1));
    return b;
}

void QuadrilateralCells::Fit(const GridSpec& grid) {
    if (blocks_.empty() || (grid.XCount == XCount_ && grid.YCount == YCount_)) {
        if (blocks_.empty()) XCount_ = grid.XCount, YCount_ = grid.YCount;
        return;
    }
    const bool multiple = grid.XCount % XCount_ == 0 && grid.YCount % YCount_ == 0;
    if (!multiple) {  // another grid: start again
        blocks_.clear();
        warning_ = CellIssue::None;
        notSmoothBlock_ = SIZE_MAX;
        warningPlaced_ = false;
        XCount_ = grid.XCount, YCount_ = grid.YCount;
        return;
    }
    const std::uint64_t ku = grid.XCount / XCount_, kv = grid.YCount / YCount_;
    for (Block& b : blocks_) b.i0 *= ku, b.i1 *= ku, b.j0 *= kv, b.j1 *= kv;
    XCount_ = grid.XCount, YCount_ = grid.YCount;
}

// The level's node spacing over the block: even for the trapezoid rule; for the
// Clenshaw-Curtis points -cos(k pi / n) the widest gap the block meets, pi / n times
// sqrt(1 - u^2) at the block's point nearest the middle (the points crowd towards the
// ends), plus the gap at the very ends.
QuadrilateralCells::Spacing QuadrilateralCells::At(const GridSpec& grid, int level,
                                                   const Block& b) const {
    const long double nu = static_cast<long double>(XCount_),
                      nv = static_cast<long double>(YCount_);
    if (!grid.clenshawCurtis) return {std::ldexp(2.0L, level) / nu, std::ldexp(2.0L, level) / nv};
    const auto gap = [level](long double n, long double a0, long double a1) {
        const long double step = std::ldexp(kPi, level) / n;
        const long double nearest = a0 > 0 ? a0 : a1 < 0 ? -a1 : 0;
        return step * std::sqrt(std::max(0.0L, 1 - nearest * nearest)) + step * step / 2;
    };
    return {gap(nu, U(b.i0), U(b.i1)), gap(nv, V(b.j0), V(b.j1))};
}

// The block holds whole cells of the level (so its bound is the level's).
bool QuadrilateralCells::Testable(const Block& b, const Spacing& h) const {
    const long double slack = 1 - 0x1p-20L;
    return U(b.i1) - U(b.i0) >= slack * h.u && V(b.j1) - V(b.j0) >= slack * h.v;
}

// The smallest block around `index` (itself or an ancestor) at least kTestCells cells
// of spacing h wide along u (along v).
std::size_t QuadrilateralCells::Around(std::size_t index, long double h, bool alongU) const {
    std::size_t at = index;
    while (blocks_[at].parent >= 0) {
        const Block& b = blocks_[at];
        const long double extent = alongU ? U(b.i1) - U(b.i0) : V(b.j1) - V(b.j0);
        if (extent >= kTestCells * h * (1 - 0x1p-20L)) break;
        at = static_cast<std::size_t>(b.parent);
    }
    return at;
}

// g's slope along u (v) over the block, from its smallest blocks where it was cut: the
// hull of theirs, within the block's own (both enclose it; the smaller ones tighter).
// The curvature it is set against comes from the same blocks, so that neither side of
// nu is the looser.
Interval QuadrilateralCells::Slope(std::size_t index, bool alongU) const {
    return ChildrenHull(index, alongU ? 0 : 1);
}

// which: 0, 1 the slope along u, v; 2, 3 the curvature along u, v.
Interval QuadrilateralCells::ChildrenHull(std::size_t index, int which) const {
    const Block& b = blocks_[index];
    const Interval own = which == 0 ? b.s.gu : which == 1 ? b.s.gv : which == 2 ? b.s.guu : b.s.gvv;
    if (!b.children) return own;
    const auto bit = static_cast<std::uint8_t>(1u << which);
    if (b.hullsKnown & bit) return b.hulls[static_cast<std::size_t>(which)];
    Interval hull{kInf, -kInf};
    for (std::int64_t c = b.child; c < b.child + b.children; ++c)
        hull = Hull(hull, ChildrenHull(static_cast<std::size_t>(c), which));
    const Interval result = Intersect(own, hull);
    b.hulls[static_cast<std::size_t>(which)] = result;
    b.hullsKnown |= bit;
    return result;
}

long double QuadrilateralCells::BlockBound(const Summary& s, const Spacing& h) {
    // Per unit area: the rule's error where g is smooth (on each piece), first or second
    // order; where it may jump, g's range.
    const auto part = [](bool step, long double hh, long double d, bool holds, long double m) {
        if (step) return kInf;
        const long double first = Times(hh, d) / 4;
        return holds ? std::min(first, Times(hh * hh, m) / 12) : first;
    };
    const long double eu = part(s.flags & kStepU, h.u, s.du, s.muuHolds, s.muuPieces);
    const long double ev = part(s.flags & kStepV, h.v, s.dv, s.mvvHolds, s.mvvPieces);
    const long double whole = Times(s.area, std::min(s.width, eu + ev));
    if (!(s.flags & (kKinkU | kKinkV | kStepU | kStepV)) || s.crossings == 0) return whole;
    // Kinks and steps are curves: only the grid cells they cross lose the smooth bound.
    // Those cells hold the rule's first-order error at a kink, g's range at a step; the
    // others are within one smooth piece.
    const long double rows = s.extentV / h.v, columns = s.extentU / h.u;
    const long double crossed =
        std::min(rows * columns, s.crossings * std::min(rows * (2 + s.crossingU * h.v / h.u),
                                                        columns * (2 + s.crossingV * h.u / h.v)));
    const bool steps = s.flags & (kStepU | kStepV);
    const long double cell = h.u * h.v;
    const long double atCrossing = steps ? s.width : (Times(h.u, s.du) + Times(h.v, s.dv)) / 4;
    const long double pieces =
        part(false, h.u, s.du, true, s.muuPieces) + part(false, h.v, s.dv, true, s.mvvPieces);
    return std::min(whole, Times(crossed * cell, atCrossing) + Times(s.area, pieces));
}

// nu along u and along v at spacing h: the block's curvature against its
// neighbourhood's slope spread, and that neighbourhood's shape. Where g is monotone and
// keeps its curvature's sign over it (a decay, a corner peak's flank), nothing
// oscillates that the grid could alias: nu may be twice as large there (and for a
// decay at rate k it is about 2 h k, twice the rate's own measure). Infinite where f
// has no smooth pieces to judge.
void QuadrilateralCells::NuOf(std::size_t index, const Spacing& h, long double* nuU,
                              long double* nuV) const {
    const Summary& s = blocks_[index].s;
    *nuU = *nuV = kInf;
    if (s.flags & (kSteep | kNotIntegrable)) return;
    const auto nu = [&](bool alongU) {
        const long double step = alongU ? h.u : h.v;
        const std::size_t around = Around(index, step, alongU);
        const Interval slope = Slope(around, alongU), curvature = Curvature(around, alongU);
        const long double spread = IsFinite(slope) ? Width(slope) / 2 : kInf;
        const Interval own = Curvature(index, alongU);
        const long double m = IsFinite(own) ? Mag(own) : kInf;
        const long double value = Nu(step, m, spread, alongU ? s.du : s.dv, s.width);
        const bool monotone = !ContainsZero(slope) && !ContainsZero(curvature);
        return monotone ? value / 2 : value;
    };
    *nuU = nu(true);
    *nuV = nu(false);
}

// g's curvature along u (v) over the block, from its smallest blocks where it was cut
// (as Slope).
Interval QuadrilateralCells::Curvature(std::size_t index, bool alongU) const {
    return ChildrenHull(index, alongU ? 2 : 3);
}

bool QuadrilateralCells::Resolves(std::size_t index, const Spacing& h, long double* nu) const {
    long double nuU, nuV;
    NuOf(index, h, &nuU, &nuV);
    if (nu) *nu = std::max(nuU, nuV);
    return nuU <= kResolvedNu && nuV <= kResolvedNu;
}

long double QuadrilateralCells::Priority(std::size_t index, const GridSpec& grid, unsigned* splitU,
                                         unsigned* splitV) const {
    *splitU = *splitV = 0;
    const Block& b = blocks_[index];
    if (b.children) return 0;
    const Summary& s = b.s;
    const bool canU = b.i1 - b.i0 >= 2, canV = b.j1 - b.j0 >= 2;
    if (!canU && !canV) return 0;
    const long double extentU = U(b.i1) - U(b.i0), extentV = V(b.j1) - V(b.j0);
    if (s.flags & kNotIntegrable) {
        // Cut across the argument at fault, along the direction it changes most (a pole
        // along x = 0.3 is cut along x alone); Narrow goes on below the grid's cells.
        const long double cu = s.slopeU * extentU, cv = s.slopeV * extentV;
        *splitU = canU && !(cv > 4 * cu);
        *splitV = canV && !(cu > 4 * cv);
        return *splitU || *splitV ? kInf : 0;
    }
    long double priority = 0;
    bool wantU = false, wantV = false;
    if (s.flags & kNotSmooth) {
        // Cutting across a kink or a step narrows the cells its bound comes from.
        const bool u = canU && (s.flags & (kKinkU | kStepU | kSteepU));
        const bool v = canV && (s.flags & (kKinkV | kStepV | kSteepV));
        if (u || v) priority = BlockBound(s, At(grid, 0, b));
        wantU = u, wantV = v;
    }
    // A steep part is not smooth, not unresolved: its bound counts at the finest level.
    // The finest levels first: an estimate stands on them (three make an order, four
    // the first extrapolation), and a coarse level's bound, large by h^2, would draw the
    // cuts to where no cutting resolves it.
    const int refined = std::min(grid.levels, kRefinedLevels);
    for (int k = 0; k < refined && !(s.flags & kSteep); ++k) {
        const Spacing h = At(grid, k, b);
        long double nuU, nuV;
        NuOf(index, h, &nuU, &nuV);
        if (nuU <= kResolvedNu && nuV <= kResolvedNu) continue;
        // Worth cutting for this level while the halves hold whole cells of it; both
        // ways, as the enclosure along v widens with the block's extent along u too.
        const bool u = canU && extentU / 2 >= h.u * (1 - 0x1p-20L);
        const bool v = canV && extentV / 2 >= h.v * (1 - 0x1p-20L);
        if (!u && !v) continue;
        priority = std::max(priority, std::ldexp(BlockBound(s, h), -2 * k));
        wantU = wantU || u, wantV = wantV || v;
    }
    *splitU = wantU, *splitV = wantV;
    return priority;
}

void QuadrilateralCells::Split(std::size_t index, bool alongU, bool alongV) {
    const Block parent = blocks_[index];
    std::vector<std::pair<std::uint64_t, std::uint64_t>> us{{parent.i0, parent.i1}},
        vs{{parent.j0, parent.j1}};
    if (alongU) {
        const std::uint64_t m = MiddleLine(parent.i0, parent.i1);
        us = {{parent.i0, m}, {m, parent.i1}};
    }
    if (alongV) {
        const std::uint64_t m = MiddleLine(parent.j0, parent.j1);
        vs = {{parent.j0, m}, {m, parent.j1}};
    }
    const auto first = static_cast<std::int64_t>(blocks_.size());
    for (const auto& [i0, i1] : us)
        for (const auto& [j0, j1] : vs) {
            blocks_.push_back(MakeBlock(i0, i1, j0, j1));
            blocks_.back().parent = static_cast<std::int64_t>(index);
        }
    blocks_[index].child = first;
    blocks_[index].children = static_cast<int>(us.size() * vs.size());
    for (std::int64_t at = static_cast<std::int64_t>(index); at >= 0;
         at = blocks_[static_cast<std::size_t>(at)].parent)
        blocks_[static_cast<std::size_t>(at)].hullsKnown = 0;
}

// Cuts a block in halves, keeping a half that still raises one of the `mask` flags,
// until the place is narrow: confirms the place (false: the halves all came out clean,
// the flag was the intervals' overestimate). `point` is where the part was last seen on
// both sides of a cut, or the narrow box's centre.
bool QuadrilateralCells::Narrow(std::size_t index, unsigned mask, long double precision,
                                std::uint64_t& budget, Summary* found, long double* point) {
    const Block& b = blocks_[index];
    long double u0 = U(b.i0), u1 = U(b.i1), v0 = V(b.j0), v1 = V(b.j1);
    point[0] = point[1] = kInf;
    Summary s = b.s;
    for (int step = 0; step < kMaxPlaceSteps && budget >= 2; ++step) {
        bool alongU;
        if (mask & kNotIntegrable) {
            alongU = s.slopeU * (u1 - u0) >= s.slopeV * (v1 - v0);
        } else {
            const bool u = s.flags & (kKinkU | kStepU | kSteepU);
            const bool v = s.flags & (kKinkV | kStepV | kSteepV);
            alongU = u != v ? u : u1 - u0 >= v1 - v0;
        }
        // Narrow enough across the place: a line is left its length.
        if ((alongU ? u1 - u0 : v1 - v0) <= 2 * precision) break;
        const long double mu = u0 / 2 + u1 / 2, mv = v0 / 2 + v1 / 2;
        long double halves[2][4];
        int keep = -1, flagged = 0;
        for (int h = 0; h < 2; ++h) {
            long double* c = halves[h];
            c[0] = alongU && h ? mu : u0, c[1] = alongU && !h ? mu : u1;
            c[2] = !alongU && h ? mv : v0, c[3] = !alongU && !h ? mv : v1;
            const Summary half = Analyse(c[0], c[1], c[2], c[3]);
            if (!(half.flags & mask)) continue;
            ++flagged;
            if (keep < 0) keep = h, s = half;
        }
        budget -= 2;
        if (keep < 0) return false;
        // Flagged on both sides of the cut: the part crosses it there (a point to check).
        if (flagged == 2)
            point[0] = alongU ? mu : u0 / 2 + u1 / 2, point[1] = alongU ? v0 / 2 + v1 / 2 : mv;
        const long double* c = halves[keep];
        u0 = c[0], u1 = c[1], v0 = c[2], v1 = c[3];
    }
    *found = s;
    if (!std::isfinite(point[0])) point[0] = u0 / 2 + u1 / 2, point[1] = v0 / 2 + v1 / 2;
    return true;
}

void QuadrilateralCells::Refine(const GridSpec& grid, std::uint64_t evaluations) {
    Fit(grid);
    std::uint64_t budget = evaluations;
    if (blocks_.empty()) {
        if (budget == 0) return;
        blocks_.push_back(MakeBlock(0, XCount_, 0, YCount_));
        --budget;
    }
    // Kept for narrowing places down once the cuts are made.
    const std::uint64_t reserve = std::min(budget / 2, kPlaceReserve);
    budget -= reserve;
    using Entry = std::pair<long double, std::size_t>;
    std::priority_queue<Entry> queue;
    unsigned su = 0, sv = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const long double p = Priority(i, grid, &su, &sv);
        if (p > 0) queue.emplace(p, i);
    }
    while (!queue.empty() && blocks_.size() + 4 <= kMaxBlocks) {
        const std::size_t index = queue.top().second;
        queue.pop();
        Priority(index, grid, &su, &sv);
        const std::uint64_t cost = (su ? 2u : 1u) * (sv ? 2u : 1u);
        if ((!su && !sv) || cost > budget) continue;
        Split(index, su, sv);
        budget -= cost;
        const Block& parent = blocks_[index];
        for (std::int64_t c = parent.child; c < parent.child + parent.children; ++c) {
            const long double p = Priority(static_cast<std::size_t>(c), grid, &su, &sv);
            if (p > 0) queue.emplace(p, static_cast<std::size_t>(c));
        }
    }
    budget += reserve;
    // Where the integral may not exist, narrowed down below the grid's cells. A part
    // where f is only undefined is confirmed at the narrow box's centre, a point: a
    // domain's edge that a side of B runs along (SQRT(X+1) at x = -1) leaves the ranges
    // of narrow boxes a rounding below 0 there, but no point.
    for (std::size_t i = 0; i < blocks_.size() && !warningPlaced_ && budget >= 2; ++i) {
        const Block& b = blocks_[i];
        if (b.children || b.spurious || !(b.s.flags & kNotIntegrable)) continue;
        Summary found;
        long double point[2];
        bool confirmed = Narrow(i, kNotIntegrable, kWarningPrecision, budget, &found, point);
        if (confirmed && (found.flags & kNotIntegrable) == kUndefined) {
            confirmed = Analyse(point[0], point[0], point[1], point[1]).flags & kUndefined;
        }
        if (!confirmed) {
            blocks_[i].spurious = true;
            continue;
        }
        warning_ = WarningKind(found.flags);
        warningBox_ = found.where;
        warningPlaced_ = true;
    }
    // The worst kink or step, to a few digits.
    std::size_t worst = blocks_.size();
    long double worstBound = 0;
    NotSmoothAt(0, grid, &worst, &worstBound);
    if (worst < blocks_.size() && worst != notSmoothBlock_) {
        std::uint64_t share = std::min(budget, kNotSmoothPlaceBudget);
        Summary found;
        long double point[2];
        if (Narrow(worst, kNotSmooth, kNotSmoothPrecision, share, &found, point)) {
            notSmoothBlock_ = worst;
            notSmoothBox_ = found.where;
        }
    }
}

// max |g| x area over the block, or its children's sum where that is less.
long double QuadrilateralCells::MagnitudeAt(std::size_t index) const {
    const Block& b = blocks_[index];
    const long double own = Times(b.s.gMagnitude, b.s.area);
    if (!b.children) return own;
    long double sum = 0;
    for (std::int64_t c = b.child; c < b.child + b.children; ++c)
        sum += MagnitudeAt(static_cast<std::size_t>(c));
    return std::min(own, sum);
}

long double QuadrilateralCells::BoundAt(std::size_t index, const GridSpec& grid, int level) const {
    const Block& b = blocks_[index];
    const long double own = BlockBound(b.s, At(grid, level, b));
    if (!b.children) return own;
    const std::uint64_t step = std::uint64_t{1} << level;
    long double sum = 0;
    for (std::int64_t c = b.child; c < b.child + b.children; ++c) {
        const Block& child = blocks_[static_cast<std::size_t>(c)];
        if (!grid.clenshawCurtis &&
            (child.i0 % step || child.i1 % step || child.j0 % step || child.j1 % step))
            return own;
        sum += BoundAt(static_cast<std::size_t>(c), grid, level);
    }
    return std::min(own, sum);
}

long double QuadrilateralCells::NotSmoothAt(std::size_t index, const GridSpec& grid,
                                            std::size_t* worst, long double* worstBound) const {
    const Block& b = blocks_[index];
    if (!(b.s.flags & kNotSmooth)) return 0;
    const long double own = BlockBound(b.s, At(grid, 0, b));
    if (!b.children) {
        if (own > *worstBound || *worst == blocks_.size()) *worst = index, *worstBound = own;
        return own;
    }
    long double sum = 0;
    for (std::int64_t c = b.child; c < b.child + b.children; ++c)
        sum += NotSmoothAt(static_cast<std::size_t>(c), grid, worst, worstBound);
    return std::min(own, sum);
}

long double QuadrilateralCells::UnresolvedAt(std::size_t index, const GridSpec& grid, int level,
                                             Box* where, bool* any, long double* nu,
                                             CellEvidence::Level* listed) const {
    const Block& b = blocks_[index];
    const Spacing h = At(grid, level, b);
    long double blockNu = 0;
    if (Resolves(index, h, &blockNu)) return 0;
    bool descend = b.children > 0;
    for (std::int64_t c = b.child; descend && c < b.child + b.children; ++c)
        descend = Testable(blocks_[static_cast<std::size_t>(c)], h);
    if (descend) {
        long double sum = 0;
        for (std::int64_t c = b.child; c < b.child + b.children; ++c)
            sum += UnresolvedAt(static_cast<std::size_t>(c), grid, level, where, any, nu, listed);
        return sum;
    }
    // Not smooth (counted apart) or where the integral may not exist (a warning of its own).
    if ((b.s.flags & (kSteep | kNotIntegrable)) && !b.spurious) return 0;
    *any = true;
    *where = Union(*where, b.s.where);
    *nu = std::max(*nu, blockNu);
    if (listed->spans.size() < kKeptSpans)
        listed->spans.push_back({0, U(b.i0), U(b.i1), V(b.j0), V(b.j1), b.s.where.x0, b.s.where.x1,
                                 b.s.where.y0, b.s.where.y1});
    ++listed->spanCount;
    return BoundAt(index, grid, level);
}

Place QuadrilateralCells::PlaceOf(const Box& box) const {
    const Box& whole = blocks_[0].s.where;
    Place place;
    if (box.x1 - box.x0 <= kPinShare * (whole.x1 - whole.x0)) {
        place.x = box.x0 / 2 + box.x1 / 2;
        place.xSpread = (box.x1 - box.x0) / 2;
    }
    if (box.y1 - box.y0 <= kPinShare * (whole.y1 - whole.y0)) {
        place.y = box.y0 / 2 + box.y1 / 2;
        place.ySpread = (box.y1 - box.y0) / 2;
    }
    return place;
}

CellEvidence QuadrilateralCells::Evidence(const GridSpec& grid) const {
    CellEvidence e;
    if (blocks_.empty()) return e;
    e.checked = true;
    e.levels.resize(static_cast<std::size_t>(std::max(grid.levels, 1)));
    for (int k = 0; k < static_cast<int>(e.levels.size()); ++k) {
        Box box = kNoBox;
        bool any = false;
        long double nu = 0;
        CellEvidence::Level& level = e.levels[static_cast<std::size_t>(k)];
        level.unresolved = UnresolvedAt(0, grid, k, &box, &any, &nu, &level);
        if (any) {
            level.where = PlaceOf(box);
            level.nodesPerPeriod = nu > 0 ? 2 * kPi / nu : kNoBound;
        }
    }
    e.bound = BoundAt(0, grid, 0);
    e.magnitude = MagnitudeAt(0);
    std::size_t worst = blocks_.size();
    long double worstBound = 0;
    e.notSmooth = NotSmoothAt(0, grid, &worst, &worstBound);
    if (worst < blocks_.size()) {
        e.notSmoothKind = NotSmoothKind(blocks_[worst].s.flags);
        e.notSmoothWhere =
            PlaceOf(worst == notSmoothBlock_ ? notSmoothBox_ : blocks_[worst].s.where);
    }

    // Half an ulp of each typed coordinate that is not exact (short ones, as 2 or 0.5,
    // are) moves each side of B by at most sqrt(2) times that: the area swept, times the
    // largest |f|, bounds the change of the integral. The constants' half ulps change f
    // by at most each leaf's delta.
    const std::array<long double, 8> coordinates{corners_.x1, corners_.y1, corners_.x2,
                                                 corners_.y2, corners_.x3, corners_.y3,
                                                 corners_.x4, corners_.y4};
    long double largest = 0;  // of the coordinates the conversion had to round
    for (long double c : coordinates)
        if (RoundedDecimal(c)) largest = std::max(largest, std::fabs(c));
    long double perimeter = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t n = (k + 1) % 4;
        perimeter += std::hypot(coordinates[2 * n] - coordinates[2 * k],
                                coordinates[2 * n + 1] - coordinates[2 * k + 1]);
    }
    long double fMagnitude = 0, constants = 0;
    for (const Block& b : blocks_) {
        if (b.children) continue;
        if ((b.s.flags & kNotIntegrable) && !b.spurious) {
            if (e.warning == CellIssue::None) {
                e.warning = WarningKind(b.s.flags);
                e.warningWhere = PlaceOf(b.s.where);
            }
            continue;
        }
        fMagnitude = std::max(fMagnitude, b.s.fMagnitude);
        constants += b.s.constants;
    }
    if (warningPlaced_) {
        e.warning = warning_;
        e.warningWhere = PlaceOf(warningBox_);
    }
    const long double swept = std::sqrt(2.0L) * 0x1p-64L * largest * perimeter;
    e.inputRounding = 2 * (Times(swept, fMagnitude) + constants);
    return e;
}

}  // namespace quadint::cells
