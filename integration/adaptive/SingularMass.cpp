// The levels of halves toward an unbounded part and the geometric tail (see the header).
#include "integration/adaptive/SingularMass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quadint::adaptive {
namespace {

constexpr int kMaxMassLevels = 60;
// Unbounded halves followed on one level at most: a point or a line along the cells
// keeps one to four; an oblique line doubles them every two levels.
constexpr std::size_t kMaxUnboundedParts = 8;
// Blocks of levels compared: a point's levels alternate between u and v, and where a
// singular line or point lies near a cut, the half beside it adds more than its level's
// share; four levels even that out.
constexpr std::size_t kBlockLevels = 4;
constexpr std::size_t kComparedBlocks = 2;

using Analyse = std::function<cells::CellBounds(const ParameterBox&)>;

// Below some 2^11 ulps the mapping's rounding blurs where the halves lie.
bool Halvable(long double lo, long double hi) {
    return hi - lo > 0x1p-53L * std::max({std::fabs(lo), std::fabs(hi), 1.0L});
}

struct Half {
    ParameterBox box;
    cells::CellBounds bounds;
};

int Unbounded(const std::array<Half, 2>& halves) {
    return (halves[0].bounds.flags & cells::kNotIntegrable ? 1 : 0) +
           (halves[1].bounds.flags & cells::kNotIntegrable ? 1 : 0);
}

// How the levels halve a part.
enum class Halving {
    // Along the direction that leaves fewer halves unbounded (across a side or a line
    // along the cells), else along the longer side. The slopes of the argument at fault
    // cannot choose: at a root's 0 both are unbounded.
    FewestUnbounded,
    // Along the longer side: squares about a point. Where the point lies on a part's side
    // (on the first cell's cuts), the fewest unbounded halves are ever thinner strips
    // along it, each adding max |g| x its area, which does not shrink for 1/r and
    // shrinks slowly for LN(r), and the run's cells follow the first halving.
    LongerSide,
};

// False where the box is too thin for halves in 80 bits.
bool Split(const Analyse& analyse, const ParameterBox& b, Halving halving, int& direction,
           std::array<Half, 2>& halves) {
    if (!Halvable(b.u0, b.u1) || !Halvable(b.v0, b.v1)) return false;
    if (halving == Halving::LongerSide) {
        direction = b.u1 - b.u0 >= b.v1 - b.v0 ? 0 : 1;
        const std::array<ParameterBox, 2> h = Halves(b, direction);
        halves = {Half{h[0], analyse(h[0])}, Half{h[1], analyse(h[1])}};
        return true;
    }
    std::array<std::array<Half, 2>, 2> by{};
    for (std::size_t d = 0; d < 2; ++d) {
        const std::array<ParameterBox, 2> h = Halves(b, static_cast<int>(d));
        by[d] = {Half{h[0], analyse(h[0])}, Half{h[1], analyse(h[1])}};
    }
    const int u = Unbounded(by[0]), v = Unbounded(by[1]);
    direction = u != v ? (u < v ? 0 : 1) : (b.u1 - b.u0 >= b.v1 - b.v0 ? 0 : 1);
    halves = by[static_cast<std::size_t>(direction)];
    return true;
}

// Whether a box flagged undefined is so at its centre too: a flag a point confirms is
// not the enclosure's overestimate at a side where the argument reaches 0.
bool UndefinedAtCentre(const Analyse& analyse, const ParameterBox& b) {
    const long double u = (b.u0 + b.u1) / 2, v = (b.v0 + b.v1) / 2;
    return analyse(ParameterBox{u, u, v, v}).flags & cells::kUndefined;
}

// The tail below the deepest level from the last blocks' ratios; none where they do not
// shrink by kMassRatio each.
std::optional<long double> GeometricTail(const std::vector<long double>& added) {
    const std::size_t n = added.size();
    if (n < static_cast<std::size_t>(kMinMassLevels)) return std::nullopt;
    std::array<long double, kComparedBlocks + 1> block{};
    for (std::size_t k = 0; k < block.size(); ++k) {
        const std::size_t end = n - kBlockLevels * (block.size() - 1 - k);
        for (std::size_t level = end - kBlockLevels; level < end; ++level) block[k] += added[level];
    }
    long double ratio = 0;
    for (std::size_t k = 1; k < block.size(); ++k) {
        if (!(block[k - 1] > 0)) return std::nullopt;
        ratio = std::max(ratio, block[k] / block[k - 1]);
    }
    if (!(ratio <= kMassRatio)) return std::nullopt;
    return block.back() * ratio / (1 - ratio);
}

}  // namespace

bool HalvesCanBeBounded(const ParameterBox& b, int direction) {
    constexpr long double kDepth = 0x1p-13L;  // a half, then kMinMassLevels levels
    static_assert(kMinMassLevels == 12);
    const long double lo = direction == 0 ? b.u0 : b.v0, hi = direction == 0 ? b.u1 : b.v1;
    return Halvable(lo, lo + (hi - lo) * kDepth) && Halvable(hi - (hi - lo) * kDepth, hi);
}

namespace {

std::optional<SingularMass> LevelsOfHalves(const Analyse& analyse, const ParameterBox& cell,
                                           const cells::CellBounds& bounds, Halving halving,
                                           bool* tooThin) {
    std::vector<ParameterBox> level{cell};
    std::vector<long double> added;
    long double total = 0;
    SingularMass mass;
    mass.where = bounds.where;
    for (int depth = 0; depth < kMaxMassLevels; ++depth) {
        std::vector<ParameterBox> next;
        long double sum = 0;
        for (const ParameterBox& part : level) {
            int direction = 0;
            std::array<Half, 2> halves;
            if (!Split(analyse, part, halving, direction, halves)) {
                // Too thin before the decay could show: undecided, not "no decay".
                if (tooThin && added.size() < static_cast<std::size_t>(kMinMassLevels))
                    *tooThin = true;
                return std::nullopt;
            }
            for (const Half& h : halves) {
                const cells::CellBounds& hb = h.bounds;
                if (hb.flags & cells::kOverflow) return std::nullopt;
                if (hb.flags & cells::kNotIntegrable) {
                    if ((hb.flags & cells::kUndefined) && UndefinedAtCentre(analyse, h.box))
                        return std::nullopt;
                    next.push_back(h.box);
                    mass.where = hb.where;
                    continue;
                }
                if (!cells::IsFinite(hb.g)) return std::nullopt;
                sum += cells::Mag(hb.g) * (h.box.u1 - h.box.u0) * (h.box.v1 - h.box.v0);
            }
            if (depth == 0) mass.direction = direction;
        }
        added.push_back(sum);
        total += sum;
        if (next.empty()) {
            mass.bound = total;  // the flag was the enclosure's: every part is bounded
            return mass;
        }
        if (next.size() > kMaxUnboundedParts) return std::nullopt;
        if (const std::optional<long double> tail = GeometricTail(added)) {
            mass.bound = total + *tail;
            if (!std::isfinite(mass.bound)) return std::nullopt;
            return mass;
        }
        level = std::move(next);
    }
    return std::nullopt;
}

}  // namespace

std::optional<SingularMass> BoundSingularMass(const Analyse& analyse, const ParameterBox& cell,
                                              const cells::CellBounds& bounds, bool* tooThin) {
    if (bounds.flags & cells::kOverflow) return std::nullopt;
    // Squares about a point first; a line's parts multiply there, and strips follow it.
    bool squaresThin = false;
    if (auto mass = LevelsOfHalves(analyse, cell, bounds, Halving::LongerSide, &squaresThin))
        return mass;
    bool thin = false;
    if (auto mass = LevelsOfHalves(analyse, cell, bounds, Halving::FewestUnbounded, &thin))
        return mass;
    if (tooThin) *tooThin = thin;
    return std::nullopt;
}

}  // namespace quadint::adaptive
