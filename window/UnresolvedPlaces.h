// Where the grid does not resolve f, in words for the estimate line's tooltip: the cells
// the analysis found, by their places in the plane, a readable few of them. No GUI here.
#pragma once

#include <cstddef>
#include <string>

#include "integration/CellEvidence.h"

namespace quadint {

// The cells shown by name; the rest are counted.
inline constexpr std::size_t kListedPlaces = 8;

// "Where the grid does not resolve f (12 blocks of cells, hatched in the picture of B):"
// and a line for each cell, top to bottom, the box in the plane it maps into: "x 0.5 to
// 0.5625, y 0.875 to 1" (cells that read alike on one line with their number), at most
// `listed` lines, then "and 4 more". Empty when the verdict is resolved or names no
// cell.
std::string UnresolvedPlacesText(const CellVerdict& cells, char decimalSeparator,
                                 std::size_t listed = kListedPlaces);

}  // namespace quadint
