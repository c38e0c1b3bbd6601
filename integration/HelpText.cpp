/*
 * Supplies usage text as strings built anew on each call: two are fixed raw literals, and the
 * third wraps the caller's status lines around the shared line for status 2.
 */
#include "integration/HelpText.h"

namespace quadint {

std::string FormulaLanguageHelp() {
    // Line breaks and quotes inside the raw literal are printed as they stand, so indenting or
    // rewrapping it changes the output.
    return R"(The formula language: X and Y, the constant PI, numbers such as 2 or 3.25 (always
with ".", no exponent), the operators + - * /, a leading "-" at the start of the
formula or right after "(", and the functions LN ABS COS SIN EXP SQRT ARCTG with
their argument in parentheses. Names may be in any case. * and / bind tighter than
the leading minus, which binds tighter than + and -.
)";
}

// "cross or touch": ClassifyRegion refuses sides that meet at all, touching included
// (Region.h, Crossed).
std::string RegionHelp() {
    return R"(The region B: corners whose turns all agree (a convex B, either way round, or a
triangle, repeated or collinear corners) are integrated as they are; a non-convex B
(one reflex corner) is split along its diagonal from that corner into two
triangles; corners not in order around B (two sides cross or touch) are refused.
)";
}

// Only `success` is given a newline here; non-empty `below2` and `above2` must end their own
// lines, or the following text runs on.
std::string ExitStatusHelp(const std::string& success, const std::string& below2,
                           const std::string& above2) {
    return "Exit status:\n  0               " + success + "\n" + below2 +
           "  2               the command line is wrong\n" + above2;
}

}  // namespace quadint
