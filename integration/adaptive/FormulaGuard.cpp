// The formula's guard for the adaptive rule (see the header for the tests and why they
// hold): one interval analysis of each new cell, and for a cell where f may be undefined
// or unbounded a depth-first search of halves for a tiny part the flag survives in.
#include "integration/adaptive/FormulaGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "integration/CellEvidence.h"
#include "integration/EstimateText.h"
#include "integration/adaptive/GaussKronrod.h"
#include "integration/adaptive/SingularMass.h"
#include "integration/cells/AnalyseCell.h"
#include "integration/cells/CellProgram.h"

namespace quadint::adaptive {
namespace {

using cells::CellBounds;
using cells::Interval;

// A curvature below this share of the values it acts on is rounding.
constexpr long double kCurvatureNoise = 0x1p-50L;
// Where f may not be defined or bounded: the flag must survive to a part this wide (of
// the square's side of 2), within this many analyses, for the run to stop.
constexpr long double kPlaceWidth = 0x1p-23L;
constexpr int kPlaceAnalyses = 200;

// The widest gap between neighbouring Gauss nodes, as a share of the cell's side.
long double GaussGap() {
    long double gap = 0;
    for (std::size_t k = 1; k < kGaussPoints; ++k)
        gap = std::max(gap, kGaussKronrod.node[kGaussKronrod.gaussIndex[k]] -
                                kGaussKronrod.node[kGaussKronrod.gaussIndex[k - 1]]);
    return gap / 2;
}

// (sum |w| / A + 1) / 2 for the rule K x G + G x K - G x G: what V times the cell's area
// bounds the error by.
long double RangeFactor() {
    long double sum = 0;
    const GaussKronrodRule& r = kGaussKronrod;
    for (std::size_t i = 0; i < kKronrodPoints; ++i)
        for (std::size_t j = 0; j < kKronrodPoints; ++j)
            sum += std::fabs(r.kronrodWeight[i] * r.gaussWeight[j] +
                             r.gaussWeight[i] * r.kronrodWeight[j] -
                             r.gaussWeight[i] * r.gaussWeight[j]);
    // The weights are for [-1, 1]^2, of area 4; a little more for their rounding.
    return (sum / 4 + 1) / 2 * (1 + 0x1p-40L);
}

long double Nu(long double h, long double m, const Interval& slope, long double width) {
    const long double half = cells::Width(slope) / 2;
    if (!std::isfinite(m) || !std::isfinite(half)) return cells::kInf;
    if (h * h * m <= kCurvatureNoise * (width + h * cells::Mag(slope))) return 0;
    return half > 0 ? h * m / half : cells::kInf;
}

// A box on B as a place: a coordinate it spans more than a quarter of B along is left
// out (a pole along x = 0.3 pins x alone).
Place PlaceOf(const Corners& q, const cells::Box& b) {
    const long double xExtent =
        std::max({q.x1, q.x2, q.x3, q.x4}) - std::min({q.x1, q.x2, q.x3, q.x4});
    const long double yExtent =
        std::max({q.y1, q.y2, q.y3, q.y4}) - std::min({q.y1, q.y2, q.y3, q.y4});
    Place p;
    p.xSpread = (b.x1 - b.x0) / 2;
    p.ySpread = (b.y1 - b.y0) / 2;
    if (b.x1 - b.x0 <= xExtent / 4) p.x = (b.x0 + b.x1) / 2;
    if (b.y1 - b.y0 <= yExtent / 4) p.y = (b.y0 + b.y1) / 2;
    return p;
}

const char* NotSmoothName(unsigned flags) {
    if (flags & (cells::kStepU | cells::kStepV)) return "a step";
    if (flags & cells::kSteep) return "an unbounded slope";
    return "a kink";
}

const char* WarningName(unsigned flags) {
    if (flags & cells::kUnbounded) return "f is unbounded";
    if (flags & cells::kUndefined) return "f is undefined";
    return "f passes the 80-bit range";
}

class Guard {
  public:
    Guard(const Valfxy::ElemDrzewa* tree, char decimalSeparator)
        : program_(cells::CellProgram::Compile(tree)), separator_(decimalSeparator) {}

    CellGuardVerdict operator()(const CellBox& cell) const;
    bool Rough(const CellBox& cell) const;

  private:
    CellBounds Analyse(const Corners& q, const ParameterBox& b) const {
        return cells::AnalyseCell(program_, q, b.u0, b.u1, b.v0, b.v1, cells::Sides::Exact);
    }
    // The analysis Rough made of the same cell, if it is still kept, or a new one.
    CellBounds AnalyseOnce(const CellBox& cell) const;
    std::optional<cells::Box> Narrow(const Corners& q, const ParameterBox& box,
                                     const CellBounds& bounds) const;
    long double InputRounding(const CellBox& cell, const CellBounds& b) const;
    std::string Near(const Corners& q, const cells::Box& where) const {
        return NearText(PlaceOf(q, where), separator_);
    }

    cells::CellProgram program_;
    char separator_;
    long double gap_ = GaussGap();
    long double rangeFactor_ = RangeFactor();

    // The analyses Rough made, for the verdicts on the same cells once evaluated (a
    // round's worth: the cells a round plans but does not fit are never asked about).
    struct Kept {
        Corners quadrilateral;
        ParameterBox box;
        CellBounds bounds;
    };
    static constexpr std::size_t kKeep = 512;
    mutable std::deque<Kept> kept_;
};

bool SameCell(const Corners& a, const ParameterBox& b, const Corners& c, const ParameterBox& d) {
    return a.x1 == c.x1 && a.y1 == c.y1 && a.x2 == c.x2 && a.y2 == c.y2 && a.x3 == c.x3 &&
           a.y3 == c.y3 && a.x4 == c.x4 && a.y4 == c.y4 && b.u0 == d.u0 && b.u1 == d.u1 &&
           b.v0 == d.v0 && b.v1 == d.v1;
}

// Kinks, steps and unbounded slopes: their cells count the range's bound alone. Not
// where f is unbounded: such a cell counts |Q| with its mass, and two nodes next to the
// singularity would make |Q| far larger than the integral of |g| it stands beside.
bool Guard::Rough(const CellBox& cell) const {
    if (kept_.size() == kKeep) kept_.pop_front();
    kept_.push_back({cell.quadrilateral, cell.box, Analyse(cell.quadrilateral, cell.box)});
    const unsigned flags = kept_.back().bounds.flags;
    return (flags & cells::kNotSmooth) && !(flags & cells::kNotIntegrable);
}

CellBounds Guard::AnalyseOnce(const CellBox& cell) const {
    for (auto k = kept_.rbegin(); k != kept_.rend(); ++k)
        if (SameCell(k->quadrilateral, k->box, cell.quadrilateral, cell.box)) {
            const CellBounds b = k->bounds;
            kept_.erase(std::next(k).base());
            return b;
        }
    return Analyse(cell.quadrilateral, cell.box);
}

// Halves the box across the argument at fault (along the direction it changes more over
// the box), following a half the flag survives in, back to the other where a path ends
// clean, until the box is narrow along every direction the argument changes along; the
// part found, if any.
std::optional<cells::Box> Guard::Narrow(const Corners& q, const ParameterBox& box,
                                        const CellBounds& bounds) const {
    struct Part {
        ParameterBox box;
        long double slopeU, slopeV;
    };
    std::vector<Part> stack{{box, bounds.issueSlopeU, bounds.issueSlopeV}};
    int analyses = 0;
    while (!stack.empty() && analyses < kPlaceAnalyses) {
        const Part part = stack.back();
        stack.pop_back();
        const ParameterBox& b = part.box;
        const long double acrossU = part.slopeU * (b.u1 - b.u0);
        const long double acrossV = part.slopeV * (b.v1 - b.v0);
        const bool alongU = acrossU != acrossV ? acrossU > acrossV : b.u1 - b.u0 >= b.v1 - b.v0;
        const std::array<ParameterBox, 2> halves = Halves(b, alongU ? 0 : 1);
        for (const ParameterBox& h : {halves[1], halves[0]}) {
            const CellBounds hb = Analyse(q, h);
            ++analyses;
            if (!(hb.flags & cells::kNotIntegrable)) continue;
            // Narrow along a direction: the part is that thin along it, or the argument
            // changes along it no more than it does across such a thin part.
            const long double steepest = std::max(hb.issueSlopeU, hb.issueSlopeV) * kPlaceWidth;
            auto narrow = [&](long double extent, long double slope) {
                return extent <= kPlaceWidth ||
                       (std::isfinite(slope) && slope * extent <= steepest);
            };
            const bool narrowU = narrow(h.u1 - h.u0, hb.issueSlopeU);
            const bool narrowV = narrow(h.v1 - h.v0, hb.issueSlopeV);
            if (narrowU && narrowV) return hb.where;
            stack.push_back({h, hb.issueSlopeU, hb.issueSlopeV});
        }
    }
    return std::nullopt;
}

// Half an ulp of each inexact corner coordinate moves B's sides by at most sqrt(2)
// times it: on the part of a side the cell lies on, that area times |f|; each constant's
// half ulp changes f by at most delta over the cell. Twice both, as the fixed grid's.
long double Guard::InputRounding(const CellBox& cell, const CellBounds& b) const {
    const Corners& q = cell.quadrilateral;
    const std::array<long double, 8> c{q.x1, q.y1, q.x2, q.y2, q.x3, q.y3, q.x4, q.y4};
    long double largest = 0;
    for (long double v : c)
        if (cells::RoundedDecimal(v)) largest = std::max(largest, std::fabs(v));
    long double sides = 0;
    if (largest > 0) {
        // The mapped sides of the square are B's sides: the cell's stretch of each side it
        // touches is its share of that side's length. Corner k is at (u, v) = (-1, -1),
        // (1, -1), (1, 1), (-1, 1).
        auto length = [&](std::size_t a, std::size_t e) {
            return std::hypot(c[2 * e] - c[2 * a], c[2 * e + 1] - c[2 * a + 1]);
        };
        const ParameterBox& p = cell.box;
        if (p.v0 <= -1) sides += length(0, 1) * (p.u1 - p.u0) / 2;
        if (p.u1 >= 1) sides += length(1, 2) * (p.v1 - p.v0) / 2;
        if (p.v1 >= 1) sides += length(2, 3) * (p.u1 - p.u0) / 2;
        if (p.u0 <= -1) sides += length(3, 0) * (p.v1 - p.v0) / 2;
    }
    const long double area = (cell.box.u1 - cell.box.u0) * (cell.box.v1 - cell.box.v0);
    const long double swept = std::sqrt(2.0L) * 0x1p-64L * largest * sides;
    const long double f = cells::Mag(b.f);
    return 2 * ((swept > 0 ? swept * f : 0) + area * b.jacobianMax * b.constantsDelta);
}

CellGuardVerdict Guard::operator()(const CellBox& cell) const {
    const ParameterBox& p = cell.box;
    const CellBounds b = AnalyseOnce(cell);
    CellGuardVerdict v;
    v.rough = (b.flags & (cells::kNotIntegrable | cells::kNotSmooth)) != 0;
    if (b.flags & cells::kNotIntegrable) {
        // Cut across the argument at fault: it changes faster along that direction.
        v.direction = b.issueSlopeU * (p.u1 - p.u0) >= b.issueSlopeV * (p.v1 - p.v0) ? 0 : 1;
        const auto analyse = [&](const ParameterBox& box) {
            return Analyse(cell.quadrilateral, box);
        };
        bool tooThin = false;
        if (const std::optional<SingularMass> mass = BoundSingularMass(analyse, p, b, &tooThin)) {
            // |Q - I| <= |Q| + the integral of |g|.
            v.minError = std::fabs(cell.value) + mass->bound;
            v.bounds = true;
            v.proven = true;
            v.direction = mass->direction;
            v.finest = !HalvesCanBeBounded(p, v.direction);
            v.reason = "f is unbounded " + Near(cell.quadrilateral, mass->where) +
                       ", where its bounds shrink as an integrable singularity's";
            return v;
        }
        v.trusted = false;
        v.minError = cells::kInf;
        if (tooThin) {
            // A cell this thin comes from splits the levels above it allowed: it is not
            // judged again, only counted without a bound.
            v.reason = "f is unbounded " + Near(cell.quadrilateral, b.where) +
                       ", in cells too thin to bound it";
            v.finest = true;
            return v;
        }
        const std::optional<cells::Box> place = Narrow(cell.quadrilateral, p, b);
        v.mayNotExist = place.has_value();
        v.reason = std::string(WarningName(b.flags)) + " " +
                   Near(cell.quadrilateral, place ? *place : b.where);
        return v;
    }
    const long double hu = p.u1 - p.u0, hv = p.v1 - p.v0, area = hu * hv;
    v.inputRounding = InputRounding(cell, b);
    // What g can vary by over the cell: its range, or, where it is continuous with
    // bounded one-sided slopes (smooth, or a kink), along u then along v.
    long double vary = cells::IsFinite(b.g) ? cells::Width(b.g) : cells::kInf;
    const bool lipschitz = !(b.flags & (cells::kStepU | cells::kStepV | cells::kSteep));
    const long double du = cells::Mag(b.gu), dv = cells::Mag(b.gv);
    if (lipschitz && std::isfinite(du) && std::isfinite(dv)) {
        // Where g is smooth along one direction (a kink whose argument moves along the
        // other alone), that direction's part may be second order: with m the middle of
        // the cell in v, g = g(u, m) + (v - m) g_v(u, m) + R, |R| <= Mvv hv^2 / 8; the
        // rule's parts are symmetric in v, so the middle term integrates exactly, and
        // (sum |w| + A) |R| is rangeFactor A Mvv hv^2 / 4 (in u alike; the first term's
        // error is rangeFactor A times its variation, hu |g_u|).
        const long double alongV = b.Mvv ? std::min(hv * dv, *b.Mvv * hv * hv / 4) : hv * dv;
        const long double alongU = b.Muu ? std::min(hu * du, *b.Muu * hu * hu / 4) : hu * du;
        vary = std::min({vary, hu * du + alongV, alongU + hv * dv});
        // Both second order: a(u) = g(u, m) taken apart the same way in u.
        if (b.Muu && b.Mvv) vary = std::min(vary, (*b.Muu * hu * hu + *b.Mvv * hv * hv) / 4);
    }
    // The two-node rule's weights are positive: (sum |w| / A + 1) / 2 is 1.
    const long double factor = cell.twoNodes ? 1 + 0x1p-40L : rangeFactor_;
    const long double bound = std::isfinite(vary) ? factor * area * vary : cells::kInf;

    if (b.flags & cells::kNotSmooth) {
        // The rule's estimate is not taken: the bound is the cell's error.
        v.trusted = v.proven = std::isfinite(bound);
        v.minError = bound;
        v.reason = std::string(NotSmoothName(b.flags)) + " " + Near(cell.quadrilateral, b.where);
        // A kink, a step or a steep root whose argument moves along one direction alone
        // runs along the cells: halving across it leaves one row of cells on it, not a
        // square's worth. Otherwise halve the side that contributes more to the bound.
        constexpr unsigned kAlongU = cells::kKinkU | cells::kStepU | cells::kSteepU;
        constexpr unsigned kAlongV = cells::kKinkV | cells::kStepV | cells::kSteepV;
        const unsigned broken = b.flags & (kAlongU | kAlongV);
        if (!(broken & kAlongV))
            v.direction = 0;
        else if (!(broken & kAlongU))
            v.direction = 1;
        else if (lipschitz)
            v.direction = hu * du >= hv * dv ? 0 : 1;
        else
            v.direction = hu >= hv ? 0 : 1;
        if (!v.trusted) v.reason += ", where f has no bound";
        return v;
    }
    if (bound <= cell.error) {
        v.minError = bound;
        v.proven = true;
        return v;
    }
    const long double width = cells::IsFinite(b.g) ? cells::Width(b.g) : cells::kInf;
    const long double nuU = b.Muu ? Nu(gap_ * hu, *b.Muu, b.gu, width) : cells::kInf;
    const long double nuV = b.Mvv ? Nu(gap_ * hv, *b.Mvv, b.gv, width) : cells::kInf;
    if (nuU <= kGuardNu && nuV <= kGuardNu) return v;
    v.direction = nuU >= nuV ? 0 : 1;
    v.reason = "f changes faster than the cells' nodes follow " + Near(cell.quadrilateral, b.where);
    if (std::isfinite(bound)) {
        // Not resolved, but the bound holds: the cell counts it as its error, which is
        // split away where it matters and accepted where it does not (a Gaussian's tail,
        // 10^-400 of the integral, that no spacing of nodes follows).
        v.minError = bound;
        v.proven = true;
        return v;
    }
    v.trusted = false;
    // A cell the guard splits counts no input rounding: bounds over it can be loose by
    // far more than the rounding (exp of an overestimated exponent over a wide first
    // cell), and the run would stop on them as rounding its halves do not have.
    v.inputRounding = 0;
    return v;
}

}  // namespace

CellGuardFn FormulaGuard(const Valfxy::ElemDrzewa* tree, char decimalSeparator) {
    auto guard = std::make_shared<const Guard>(tree, decimalSeparator);
    return [guard](const CellBox& cell) { return (*guard)(cell); };
}

void GuardWithFormula(AdaptiveRequest& request, const Valfxy::ElemDrzewa* tree,
                      char decimalSeparator) {
    auto guard = std::make_shared<const Guard>(tree, decimalSeparator);
    request.guard = [guard](const CellBox& cell) { return (*guard)(cell); };
    request.rough = [guard](const CellBox& cell) { return guard->Rough(cell); };
}

}  // namespace quadint::adaptive
