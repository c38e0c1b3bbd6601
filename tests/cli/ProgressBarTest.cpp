#include <chrono>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cli/ProgressBar.h"

namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// A terminal and a clock the test moves by hand.
class ProgressBarTest : public ::testing::Test {
  protected:
    std::string Take() {
        std::string drawn = terminal.str();
        terminal.str("");
        return drawn;
    }

    std::ostringstream terminal;
    TimePoint now{1000h};  // any start: only differences count
    quadint::cli::ProgressBar::Clock clock = [this] { return now; };
};

std::string Line(int hashes, const char* rest) {
    return "\r[" + std::string(hashes, '#') + std::string(25 - hashes, '.') + "] " + rest;
}

std::string Wipe(std::size_t width) {
    return "\r" + std::string(width, ' ') + "\r";
}

TEST_F(ProgressBarTest, RedrawsOnlyWhenThePercentOrTheElapsedSecondChanges) {
    {
        quadint::cli::ProgressBar bar(terminal, clock);
        EXPECT_EQ(Take(), "");  // nothing until the first position
        bar.Set(0);
        now += 900ms;
        bar.Set(99);
        EXPECT_EQ(Take(), Line(0, "  0%  0:00 elapsed, -:-- left"));

        now += 100ms;  // the second changes, the percent does not
        bar.Set(99);
        EXPECT_EQ(Take(), Line(0, "  0%  0:01 elapsed, 1:40 left"));

        now += 11s;
        bar.Set(4200);
        bar.Set(4250);  // same percent, same second: the estimate waits too
        EXPECT_EQ(Take(), Line(10, " 42%  0:12 elapsed, 0:17 left"));

        bar.Set(4300);    // a new percent within the second
        bar.Set(123456);  // clamps like the window's gauge
        EXPECT_EQ(Take(), Line(10, " 43%  0:12 elapsed, 0:16 left") +
                              Line(25, "100%  0:12 elapsed, 0:00 left"));
    }
    EXPECT_EQ(Take(), Wipe(57));
}

TEST_F(ProgressBarTest, TimesInMinutesThenHours) {
    // At half way the estimate is the time elapsed, rounded where the elapsed time is cut.
    const struct {
        std::chrono::milliseconds elapsed;
        const char* shown;
    } cases[] = {
        {0ms, "0:00 elapsed, 0:00"},         {999ms, "0:00 elapsed, 0:01"},
        {59'999ms, "0:59 elapsed, 1:00"},    {599s, "9:59 elapsed, 9:59"},
        {3599s, "59:59 elapsed, 59:59"},     {3600s, "1:00:00 elapsed, 1:00:00"},
        {3725s, "1:02:05 elapsed, 1:02:05"}, {360'000s, "100:00:00 elapsed, 100:00:00"},
    };
    for (const auto& c : cases) {
        const TimePoint start = now;
        {
            quadint::cli::ProgressBar bar(terminal, clock);
            now += c.elapsed;
            bar.Set(5000);
        }
        now = start;
        const std::string expected = std::string("]  50%  ") + c.shown + " left";
        const std::string drawn = Take();
        EXPECT_NE(drawn.find(expected), std::string::npos) << drawn;
    }
}

TEST_F(ProgressBarTest, AShorterLineCoversTheLongerOneAndTheWipeCoversTheLongest) {
    {
        quadint::cli::ProgressBar bar(terminal, clock);
        now += 3600s;
        bar.Set(5000);  // 1:00:00 twice: six characters more than 0:00
        EXPECT_EQ(Take(), Line(12, " 50%  1:00:00 elapsed, 1:00:00 left"));
        bar.Set(10000);  // 0:00 left: three characters shorter
        EXPECT_EQ(Take(), Line(25, "100%  1:00:00 elapsed, 0:00 left") + "   ");
    }
    EXPECT_EQ(Take(), Wipe(63));
}

TEST_F(ProgressBarTest, AStalledStartEstimatesWithoutOverflow) {
    quadint::cli::ProgressBar bar(terminal, clock);
    now += 1'000'000'000s;  // the estimate would be ten thousand times this
    bar.Set(1);
    EXPECT_NE(Take().find(" elapsed, 277777:46:40 left"), std::string::npos);
}

TEST_F(ProgressBarTest, NeverDrawnLeavesNothingToWipe) {
    { quadint::cli::ProgressBar bar(terminal, clock); }
    EXPECT_EQ(Take(), "");
}

}  // namespace
