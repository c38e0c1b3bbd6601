#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cli/ProgressBar.h"

namespace {

std::string Bar(int hashes, const char* percent) {
    return "\r[" + std::string(hashes, '#') + std::string(50 - hashes, '.') + "] " + percent + "%";
}

TEST(ProgressBar, RedrawsOnlyWhenTheWholePercentChangesAndWipesTheLineAtTheEnd) {
    std::ostringstream terminal;
    {
        quadint::cli::ProgressBar bar(terminal);
        EXPECT_EQ(terminal.str(), "");  // nothing until the first position
        bar.Set(0);
        bar.Set(99);
        EXPECT_EQ(terminal.str(), Bar(0, "  0"));
        terminal.str("");
        bar.Set(100);
        bar.Set(4950);
        bar.Set(4999);
        EXPECT_EQ(terminal.str(), Bar(0, "  1") + Bar(24, " 49"));
        terminal.str("");
        bar.Set(10000);
        bar.Set(123456);  // clamps like the window's gauge
        bar.Set(0);
        EXPECT_EQ(terminal.str(), Bar(50, "100") + Bar(0, "  0"));
        terminal.str("");
    }
    EXPECT_EQ(terminal.str(), "\r" + std::string(57, ' ') + "\r");
}

TEST(ProgressBar, NeverDrawnLeavesNothingToWipe) {
    std::ostringstream terminal;
    { quadint::cli::ProgressBar bar(terminal); }
    EXPECT_EQ(terminal.str(), "");
}

}  // namespace
