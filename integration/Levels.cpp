// The nested levels of a grid: the counts halved while both stay even, so that the
// coarser grid's nodes are nodes of the finer one and its trapezoid value comes from
// the same terms (the Romberg table's first column, Estimate.cpp).
#include <algorithm>
#include <bit>

#include "integration/Integration.h"

namespace quadint {

int LevelCount(std::uint64_t XCount, std::uint64_t YCount) {
    if (XCount == 0 || YCount == 0) return 1;
    const int halvings = std::min(std::countr_zero(XCount), std::countr_zero(YCount));
    return std::min(1 + halvings, Levels::kMax);
}

}  // namespace quadint
