// The console's progress gauge: a bar with its whole percent on one terminal line,
// driven by the integration's gauge positions 0..10000.
#pragma once

#include <cstdint>
#include <ostream>

namespace quadint::cli {

class ProgressBar {
  public:
    explicit ProgressBar(std::ostream& terminal) : terminal_(terminal) {}
    // Wipes the line, so that what comes next starts on a clean one.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws only when the whole percent changes; positions beyond 10000 clamp.
    void Set(std::uint64_t position);

  private:
    std::ostream& terminal_;
    int shownPercent_ = -1;
};

}  // namespace quadint::cli
