// What the analysis of one cell of the parameter square says about the integrand
// g(u, v) = f(x(u, v), y(u, v)) J(u, v) there: enclosures of its range and of its first
// and second derivatives along u and along v, and what in the formula may break the
// trapezoid rule's smooth behaviour there, with the cell's place in the plane.
#pragma once

#include <optional>

#include "integration/cells/Interval.h"

namespace quadint::cells {

// Bits of CellBounds::flags.
enum CellFlag : unsigned {
    kKinkU = 1u << 0,      // an ABS argument changes sign in the cell and moves along u: g's
    kKinkV = 1u << 1,      // u-derivative (v-derivative) may jump; g stays continuous
    kStepU = 1u << 2,      // a sign pattern t / ABS(t) changes in the cell along u (v): g may
    kStepV = 1u << 3,      // jump
    kSteepU = 1u << 4,     // g is continuous but its derivatives have no finite bound (SQRT
    kSteepV = 1u << 5,     // near 0 of an argument that moves along u, v)
    kUndefined = 1u << 6,  // an LN argument may be <= 0 or a SQRT argument < 0 in the cell
    kUnbounded = 1u << 7,  // a division by a range holding 0, or LN near 0: g may be unbounded
    kOverflow = 1u << 8,   // a value may pass the extended range
};
inline constexpr unsigned kSteep = kSteepU | kSteepV;
inline constexpr unsigned kNotSmooth = kKinkU | kKinkV | kStepU | kStepV | kSteep;
// Where the integral itself may not exist (or not be representable).
inline constexpr unsigned kNotIntegrable = kUndefined | kUnbounded | kOverflow;

// A box in the plane of B.
struct Box {
    long double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

struct CellBounds {
    Interval g;  // g = f J over the cell
    Interval f;  // f over the cell
    // g's derivatives. Where kinks or steps cut the cell, these hold on each smooth piece
    // (the one-sided derivatives), not across the cut.
    Interval gu, gv, guu, gvv;
    // Bounds on |g_uu| and |g_vv| over the whole cell, for the trapezoid rule's error;
    // absent where no finite bound exists (a kink or a step across that direction, a
    // steep, undefined or unbounded part, an overflow).
    std::optional<long double> Muu, Mvv;
    unsigned flags = 0;           // CellFlag bits
    Box where;                    // the cell mapped into the plane: its (x, y) box
    long double jacobianMax = 0;  // J's largest value over the cell
    // A bound on how much f can change over the cell when each inexact decimal constant
    // of the formula (and PI) moves by half an ulp: the rounding the compiler made.
    long double constantsDelta = 0;
    // For kNotIntegrable: how fast the argument at fault changes along u and along v (its
    // derivatives' magnitudes), to narrow the place down by cutting across it.
    long double issueSlopeU = 0, issueSlopeV = 0;
    // For kNotSmooth: the kinks and steps the cell holds (each a curve t = 0) and how
    // steeply they run: |t_v| / |t_u| at most (crossingU, infinite where t_u may vanish:
    // then a grid line v = const may meet such a curve more than once) and |t_u| / |t_v|.
    // A curve with crossingU = r meets at most 2 + r h_v / h_u of the grid cells of a
    // row of height h_v.
    int crossings = 0;
    long double crossingU = 0, crossingV = 0;
};

}  // namespace quadint::cells
