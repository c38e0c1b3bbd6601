// The outline of a two-colour bitmap as closed curves, so that a small pixel drawing can
// be painted at any scale: at scale 1 it fills exactly the bitmap's pixels, at larger
// scales its edges are smooth and sharp instead of grown into blocks or blurred.
//
// The boundary between set and clear pixels is followed along the pixel sides (a set
// pixel touching another only at a corner stays joined to it, as in a thin diagonal
// stroke), and drawn as the quadratic B-spline whose control points are the middles of
// those sides: a staircase of pixels becomes a slope, a bend a curve, a straight side
// stays straight. The curve keeps every pixel centre on its own side (it runs between
// the middles of the sides, a quarter of a pixel or more from any centre), so filled
// without antialiasing at scale 1 it sets exactly the bitmap's pixels. No GUI here.
#pragma once

#include <vector>

namespace quadint {

struct OutlinePoint {
    double x = 0, y = 0;
    bool operator==(const OutlinePoint&) const = default;
};

// One closed curve: `start`, then for each bend in turn a straight line to its `from`
// and a quadratic curve with the control point `corner` to its `to`. The last `to` is
// `start`.
struct OutlineCorner {
    OutlinePoint from, corner, to;
};
struct OutlineLoop {
    OutlinePoint start;
    std::vector<OutlineCorner> corners;
};

// The outline of the set pixels of a width x height bitmap, pixel (x, y) at
// set[y * width + x] covering [x, x + 1) x [y, y + 1). Filled with the non-zero or the
// odd-even rule, the loops cover the set pixels: the outer ones run clockwise on a
// screen (y down), the holes the other way.
std::vector<OutlineLoop> TraceBitmapOutline(const std::vector<bool>& set, int width, int height);

}  // namespace quadint
