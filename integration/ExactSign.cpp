// Exact orientation signs: each product of two 64-bit mantissas is an exact 128-bit
// integer times a power of two. The positive and the negative products are added, each side exactly, as big
// integers on a common scale (the smallest exponent met), and the two sides compared.
// The scale spans at most about 66,000 bits, so a few kilobytes and six additions.
// No floating-point filter first: the predicates run a few times per region, not per
// node. On exact geometric predicates: J. R. Shewchuk, "Adaptive precision floating-point
// arithmetic and fast robust geometric predicates", Discrete Comput. Geom. 18 (1997); the
// orientation test as the sign of a 2 x 2 determinant, as there.
#include "integration/ExactSign.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quadint {
namespace {

using u128 = unsigned __int128;

// v = mantissa x 2^exponent with a 64-bit integer mantissa, exactly (v finite, non-zero).
void Decompose(long double v, std::uint64_t& mantissa, int& exponent) {
    int e = 0;
    const long double fraction = std::frexp(std::fabs(v), &e);  // in [0.5, 1)
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    exponent = e - 64;
}

struct ScaledProduct {
    u128 magnitude;
    int exponent;
    bool negative;
};

// Adds magnitude x 2^shift to the little-endian big integer.
void AddShifted(std::vector<std::uint64_t>& big, u128 magnitude, int shift) {
    const std::size_t word = static_cast<std::size_t>(shift / 64);
    const int bit = shift % 64;
    std::uint64_t parts[3] = {};
    const std::uint64_t low = static_cast<std::uint64_t>(magnitude);
    const std::uint64_t high = static_cast<std::uint64_t>(magnitude >> 64);
    parts[0] = low << bit;
    parts[1] = bit ? (high << bit) | (low >> (64 - bit)) : high;
    parts[2] = bit ? high >> (64 - bit) : 0;
    std::uint64_t carry = 0;
    for (std::size_t k = word; k < big.size(); ++k) {
        const std::uint64_t add = k - word < 3 ? parts[k - word] : 0;
        if (k - word >= 3 && carry == 0) break;
        const u128 sum = u128{big[k]} + add + carry;
        big[k] = static_cast<std::uint64_t>(sum);
        carry = static_cast<std::uint64_t>(sum >> 64);
    }
}

int Compare(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    for (std::size_t k = a.size(); k-- > 0;)
        if (a[k] != b[k]) return a[k] > b[k] ? 1 : -1;
    return 0;
}

}  // namespace

int ExactSignOfSum(std::span<const Product> terms) {
    std::vector<ScaledProduct> products;
    int lowest = INT_MAX, highest = INT_MIN;
    for (const Product& t : terms) {
        if (t.a == 0 || t.b == 0) continue;
        std::uint64_t ma, mb;
        int ea, eb;
        Decompose(t.a, ma, ea);
        Decompose(t.b, mb, eb);
        const bool negative = t.negative != ((t.a < 0) != (t.b < 0));
        products.push_back({u128{ma} * mb, ea + eb, negative});
        lowest = std::min(lowest, ea + eb);
        highest = std::max(highest, ea + eb);
    }
    if (products.empty()) return 0;

    // 128 bits for a product, a few more for the carries of six additions.
    const std::size_t words = static_cast<std::size_t>(highest - lowest) / 64 + 4;
    std::vector<std::uint64_t> positive(words), negative(words);
    for (const ScaledProduct& p : products)
        AddShifted(p.negative ? negative : positive, p.magnitude, p.exponent - lowest);
    return Compare(positive, negative);
}

}  // namespace quadint
