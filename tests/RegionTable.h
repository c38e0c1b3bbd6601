// The region rules for the console and the window alike: each row is what the user
// enters and what either front end must show, the result or the refusal exactly as
// shown (the error display adds the full stop), and the region's class.
// tests/cli/CliTest.cpp runs the rows through quadint-cli, tests/window/RegionEstimateTest.cpp
// through the main window.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace region_table {

struct Row {
    std::string name;
    std::array<std::string, 8> corners;  // x1 y1 x2 y2 x3 y3 x4 y4, as typed
    std::string counts;                  // XCount and YCount alike
    std::string formula;
    std::string answer;  // the result, or the refusal as shown
    std::string region;  // "convex", "degenerate", "non-convex"; empty for a refusal
};

inline void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name;
}

// -(1 + 2^-63) and 1 - 2^-63, exactly: a reflex turn of -2^-126 that the naive
// cross product rounds to a straight one.
inline const std::string kMinusOneAndAnUlp =
    "-1.000000000000000000108420217248550443400745280086994171142578125";
inline const std::string kOneLessAnUlp =
    "0.999999999999999999891579782751449556599254719913005828857421875";

inline const std::string kP1P2CrossesP3P4 =
    "The corners are not in order around B: its sides P1P2 and P3P4 cross.";
inline const std::string kP2P3CrossesP4P1 =
    "The corners are not in order around B: its sides P2P3 and P4P1 cross.";

inline std::vector<Row> Rows() {
    return {
        // clang-format off
        {"ConvexClockwise", {"1", "1", "1", "-1", "-1", "-1", "-1", "1"}, "10", "x*x", "1.36", "convex"},
        {"ConvexCounterClockwise", {"1", "1", "-1", "1", "-1", "-1", "1", "-1"}, "10", "x*x", "1.36", "convex"},
        {"Triangle", {"0", "0", "1", "0", "0", "1", "0", "1"}, "10", "1", "0.5", "degenerate"},
        {"RepeatedFirstCorner", {"0", "0", "0", "0", "1", "0", "0", "1"}, "10", "1", "0.5", "degenerate"},
        {"CollinearCorner", {"0", "0", "1", "0", "2", "0", "1", "1"}, "10", "1", "1", "degenerate"},
        {"AllCornersEqual", {"0.7", "0.3", "0.7", "0.3", "0.7", "0.3", "0.7", "0.3"}, "10", "x", "0", "degenerate"},
        {"DartReflexAtP4", {"0", "0", "2", "1", "0", "2", "0.5", "1"}, "10", "1", "1.5", "non-convex"},
        {"DartReflexAtP1", {"0.5", "1", "0", "0", "2", "1", "0", "2"}, "10", "1", "1.5", "non-convex"},
        {"DartReflexAtP2", {"0", "2", "0.5", "1", "0", "0", "2", "1"}, "10", "1", "1.5", "non-convex"},
        {"DartReflexAtP3", {"2", "1", "0", "2", "0.5", "1", "0", "0"}, "10", "1", "1.5", "non-convex"},
        {"DartReversed", {"0", "0", "0.5", "1", "0", "2", "2", "1"}, "10", "1", "1.5", "non-convex"},
        // The dart with a formula: 0.763952 if the mapping's fold were counted twice.
        {"DartExp", {"0", "0", "2", "1", "0", "2", "0.5", "1"}, "512", "EXP(-X*Y)", "0.728849634435557", "non-convex"},
        {"NearlyStraightReflex", {kMinusOneAndAnUlp, "-1", "0", "0", "1", kOneLessAnUlp, "-1", "3"}, "10", "1", "4", "non-convex"},
        // Refused before anything is evaluated: the formula would fault at every node.
        {"SidesP1P2AndP3P4Cross", {"0", "0", "1", "1", "1", "0", "0", "1"}, "10", "1/(X-X)", kP1P2CrossesP3P4, ""},
        {"SidesP2P3AndP4P1Cross", {"0", "0", "1", "0", "0", "1", "1", "1"}, "10", "1/(X-X)", kP2P3CrossesP4P1, ""},
        {"CrossedOtherWay", {"0", "0", "0", "1", "1", "0", "1", "1"}, "10", "1", kP2P3CrossesP4P1, ""},
        {"SpikeTouches", {"0", "0", "2", "0", "2", "2", "3", "3"}, "10", "1", "The corners are not in order around B: its sides P2P3 and P4P1 touch.", ""},
        // clang-format on
    };
}

}  // namespace region_table
