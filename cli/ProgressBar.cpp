#include "cli/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "integration/Integration.h"

namespace quadint::cli {
namespace {

// Narrow enough that the whole line, times in hours included, fits 80 columns.
constexpr int kBarWidth = 25;
constexpr std::uint64_t kFull = kGaugeEnd;

// M:SS, or H:MM:SS from an hour on.
std::string TimeText(std::int64_t seconds) {
    const auto TwoDigits = [](std::int64_t n) {
        return std::string(n < 10 ? "0" : "") + std::to_string(n);
    };
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    if (hours > 0)
        return std::to_string(hours) + ':' + TwoDigits(minutes) + ':' + TwoDigits(seconds % 60);
    return std::to_string(minutes) + ':' + TwoDigits(seconds % 60);
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& terminal, Clock clock)
    : terminal_(terminal), clock_(std::move(clock)), start_(clock_()) {}

void ProgressBar::Set(std::uint64_t position) {
    const std::uint64_t done = std::min(position, kFull);
    const int percent = static_cast<int>(done / 100);
    const std::chrono::duration<double> elapsed =
        std::max(clock_() - start_, std::chrono::steady_clock::duration::zero());
    const auto seconds = static_cast<std::int64_t>(elapsed.count());
    if (percent == shownPercent_ && seconds == shownSeconds_) return;
    shownPercent_ = percent;
    shownSeconds_ = seconds;

    const int filled = percent * kBarWidth / 100;
    std::string line = "\r[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "] ";
    const std::string digits = std::to_string(percent);
    line.append(3 - digits.size(), ' ');
    line += digits;
    line += "%  ";
    line += TimeText(seconds);
    line += " elapsed, ";
    if (done == 0) {
        line += "-:--";  // no rate to go by yet
    } else {
        // The rate so far, held for the rest; capped so that a stalled start cannot
        // overflow the conversion (a billion seconds is past anyone's waiting).
        const double left =
            elapsed.count() * static_cast<double>(kFull - done) / static_cast<double>(done);
        line += TimeText(static_cast<std::int64_t>(std::min(std::round(left), 1e9)));
    }
    line += " left";

    // A shorter line than one drawn before must cover its tail.
    const std::size_t width = line.size() - 1;
    if (width < widest_) line.append(widest_ - width, ' ');
    widest_ = std::max(widest_, width);
    terminal_ << line << std::flush;
}

ProgressBar::~ProgressBar() {
    if (widest_ == 0) return;
    terminal_ << '\r';
    for (std::size_t k = 0; k < widest_; ++k) terminal_.put(' ');
    terminal_ << '\r' << std::flush;
}

}  // namespace quadint::cli
