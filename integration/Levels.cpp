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
