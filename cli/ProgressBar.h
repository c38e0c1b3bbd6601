// The console's progress gauge, driven by the integration's gauge positions 0..10000: a
// bar, its whole percent, the time elapsed and an estimate of the time left, on one
// terminal line, e.g. "[##########...............]  42%  0:12 elapsed, 0:17 left".
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

namespace quadint::cli {

class ProgressBar {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The clock is read here (the start) and at each Set; tests hand in one they move.
    explicit ProgressBar(std::ostream& terminal, Clock clock = std::chrono::steady_clock::now);
    // Wipes the line, so that what comes next starts on a clean one.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws only when the whole percent or the elapsed whole second changes, and
    // estimates the time left only then: at most 101 percent steps and one redraw a
    // second in all. Positions beyond 10000 clamp.
    void Set(std::uint64_t position);

  private:
    std::ostream& terminal_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    int shownPercent_ = -1;
    std::int64_t shownSeconds_ = -1;
    std::size_t widest_ = 0;  // the longest line drawn: what the end wipes
};

}  // namespace quadint::cli
