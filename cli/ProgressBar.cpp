#include "cli/ProgressBar.h"

#include <algorithm>
#include <string>

namespace quadint::cli {
namespace {

constexpr int kBarWidth = 50;
// "[" bar "] " percent "%"
constexpr std::size_t kLineWidth = 1 + kBarWidth + 2 + 3 + 1;

}  // namespace

void ProgressBar::Set(std::uint64_t position) {
    const int percent = static_cast<int>(std::min<std::uint64_t>(position, 10000) / 100);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;

    const int filled = percent * kBarWidth / 100;
    std::string line = "\r[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "] ";
    const std::string digits = std::to_string(percent);
    line.append(3 - digits.size(), ' ');
    line += digits;
    line += '%';
    terminal_ << line << std::flush;
}

ProgressBar::~ProgressBar() {
    if (shownPercent_ < 0) return;
    terminal_ << '\r';
    for (std::size_t k = 0; k < kLineWidth; ++k) terminal_.put(' ');
    terminal_ << '\r' << std::flush;
}

}  // namespace quadint::cli
