// What both refined grids do to evaluate their nodes: the nodes of a grid line, a row's
// nodes in batches, and the gauge over the nodes of the grid being computed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "integration/Integration.h"
#include "integration/refine/NodeValues.h"

namespace quadint::refine {

// Nodes evaluated between two flag tests (and gauge updates).
inline constexpr std::uint64_t kBatch = 2048;
// Counts stop doubling here: no budget reaches it, and the indices stay exact.
inline constexpr std::uint64_t kMaxRefinedCount = std::uint64_t{1} << 40;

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
inline long double Coordinate(std::uint64_t i, std::uint64_t n) {
    return (2 * static_cast<long double>(i) - static_cast<long double>(n)) /
           static_cast<long double>(n);
}

// A count for a message, saturating below 2^64.
inline std::string Count(long double n) {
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

}  // namespace quadint::refine
