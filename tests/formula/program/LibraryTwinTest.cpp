// The unchecked operations' twins of the library's x87 sequences (exp2l, logl, atan2l)
// against the library itself, to the bit and with the same fault flags: dense samples of
// every binade the operations can pass, the edges where the library changes its
// instruction sequence, and every rounding mode (the sequences round as the control word
// says, so the twins must too).
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/program/ExactPair.h"
#include "formula/program/Unchecked.h"
#include "tests/formula/ExpGolden.h"

namespace {

using exp_golden::BitsText;

constexpr int kFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;
constexpr int kRoundings[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};

const char* RoundingName(int rounding) {
    switch (rounding) {
        case FE_TONEAREST:
            return "to nearest";
        case FE_DOWNWARD:
            return "downward";
        case FE_UPWARD:
            return "upward";
        default:
            return "toward zero";
    }
}

// Sets a rounding mode for one scope.
class Rounding {
  public:
    explicit Rounding(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
    ~Rounding() { std::fesetround(saved_); }
    Rounding(const Rounding&) = delete;
    Rounding& operator=(const Rounding&) = delete;

  private:
    int saved_;
};

// Random extended values with a full 64-bit mantissa, exponents from `lowest` to
// `highest` (powers of two) and either sign.
void AddSample(std::mt19937_64& rng, std::size_t count, int lowest, int highest, bool negativeToo,
               std::vector<long double>& out) {
    std::uniform_int_distribution<int> exponent(lowest, highest);
    for (std::size_t n = 0; n < count; ++n) {
        const std::uint64_t mantissa = rng() | (std::uint64_t{1} << 63);
        long double v = std::ldexp(static_cast<long double>(mantissa), exponent(rng) - 63);
        if (negativeToo && (rng() & 1)) v = -v;
        out.push_back(v);
    }
}

// v and the values next to it, three on each side.
void AddNeighbours(long double v, std::vector<long double>& out) {
    long double down = v, up = v;
    out.push_back(v);
    for (int n = 0; n < 3; ++n) {
        down = std::nextafter(down, -std::numeric_limits<long double>::infinity());
        up = std::nextafter(up, std::numeric_limits<long double>::infinity());
        out.push_back(down);
        out.push_back(up);
    }
}

struct Operands {
    std::vector<long double> sample;  // every one rounding to nearest, every eighth else
    std::vector<long double> edges;   // every one in every rounding
};

// Runs twin and library on the operands in each rounding mode; reports the first few
// differences in bits or in the flags.
template <class Twin, class Library>
void ExpectSameAsLibrary(const char* name, const Operands& operands, Twin twin, Library library) {
    int failures = 0;
    const auto check = [&](long double v, int rounding) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double expected = library(v);
        const int expectedFlags = std::fetestexcept(kFlags);
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double got = twin(v);
        const int gotFlags = std::fetestexcept(kFlags);
        if (Valfxy::SameBits(got, expected) && gotFlags == expectedFlags) return true;
        ADD_FAILURE() << name << "(" << BitsText(v) << "), rounding " << RoundingName(rounding)
                      << ": " << BitsText(got) << " flags " << gotFlags << ", library "
                      << BitsText(expected) << " flags " << expectedFlags;
        return ++failures < 10;
    };
    for (int rounding : kRoundings) {
        const Rounding scope(rounding);
        const std::size_t step = rounding == FE_TONEAREST ? 1 : 8;
        for (std::size_t k = 0; k < operands.sample.size(); k += step)
            if (!check(operands.sample[k], rounding)) return;
        for (long double v : operands.edges)
            if (!check(v, rounding)) return;
    }
}

// The library's functions, called where the compiler cannot fold them.
long double LibraryExp2(long double v) {
    long double (*volatile f)(long double) = &exp2l;
    return f(v);
}
long double LibraryLog(long double v) {
    long double (*volatile f)(long double) = &logl;
    return f(v);
}
long double LibraryAtan2(long double y) {
    long double (*volatile f)(long double, long double) = &atan2l;
    return f(y, 1.0L);
}

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// EXP passes 2^r for |r| <= 1/2 (up to 1 in the directed roundings): 8 million values
// over every binade down to the denormals, and the edges of the library's shortcut
// below 2^-65.
TEST(LibraryTwin, Exp2GivesTheLibrarysBits) {
    std::mt19937_64 rng(1);
    Operands r;
    AddSample(rng, 2'000'000, -16445, -1, true, r.sample);
    AddSample(rng, 6'000'000, -80, 0, true, r.sample);
    std::erase_if(r.sample, [](long double v) { return std::fabs(v) > 1; });
    for (const long double edge : {0x1p-65L, -0x1p-65L, 0.5L, -0.5L, 1.0L, -1.0L, 0x1p-16445L,
                                   -0x1p-16445L, LDBL_MIN, -LDBL_MIN, 0.0L, -0.0L})
        AddNeighbours(edge, r.edges);
    ExpectSameAsLibrary("Exp2", r, Valfxy::unchecked::Exp2, LibraryExp2);
}

// LN passes positive values of the whole range, +infinity and NaN: the two sequences
// (fyl2x, and fyl2xp1 within 0.29 of 1), the border between them, and 1 itself.
TEST(LibraryTwin, LogGivesTheLibrarysBits) {
    std::mt19937_64 rng(2);
    Operands a;
    AddSample(rng, 1'000'000, -16445, 16383, false, a.sample);
    std::vector<long double> nearOne;
    AddSample(rng, 3'000'000, -70, -1, true, nearOne);
    for (const long double v : nearOne) a.sample.push_back(1 + v);
    // The border: a - 1 around the library's limit 0.29, a double.
    for (const long double border :
         {1 + static_cast<long double>(0.29), 1 - static_cast<long double>(0.29)})
        for (long double v = border - 2048 * LDBL_EPSILON; v <= border + 2048 * LDBL_EPSILON;
             v = std::nextafter(v, 2.0L))
            a.sample.push_back(v);
    for (const long double edge : {1.0L, 0x1p-16445L, LDBL_MIN, LDBL_MAX, 2.0L, 0.5L, kInfinity})
        AddNeighbours(edge, a.edges);
    a.edges.push_back(kNaN);
    a.edges.push_back(-kNaN);
    // Ln faults on the others before it reaches the library.
    std::erase_if(a.edges, [](long double v) { return v <= 0; });
    ExpectSameAsLibrary("Log", a, Valfxy::unchecked::Log, LibraryLog);
}

// ARCTG passes any value.
TEST(LibraryTwin, ArctgGivesTheLibrarysBits) {
    std::mt19937_64 rng(3);
    Operands a;
    AddSample(rng, 500'000, -16445, 16383, true, a.sample);
    AddSample(rng, 500'000, -70, 70, true, a.sample);
    for (const long double edge :
         {0.0L, -0.0L, 1.0L, -1.0L, 0x1p-16445L, LDBL_MAX, -LDBL_MAX, kInfinity, -kInfinity})
        AddNeighbours(edge, a.edges);
    a.edges.push_back(kNaN);
    ExpectSameAsLibrary("Arctg", a, Valfxy::unchecked::Arctg, LibraryAtan2);
}

// The whole unchecked EXP against the checked one (the library's exp2 scaled by ldexp):
// 2^n from the tables and an int made by fistl instead, over the range of its fast path,
// denormal results included.
TEST(LibraryTwin, ExpGivesTheCheckedBits) {
    std::mt19937_64 rng(4);
    std::vector<long double> values;
    AddSample(rng, 1'000'000, -70, 13, true, values);
    for (const long double edge : {11090.0L, -11090.0L, 11356.5L, -11355.0L, -11399.5L, 0.0L})
        AddNeighbours(edge, values);
    int failures = 0;
    for (const long double a : values) {
        if (!(std::fabs(a * Valfxy::arith::kLog2E) < 16000)) continue;  // the slow path
        const long double expected = Valfxy::arith::Exp(a);
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double got = Valfxy::unchecked::Exp(a);
        const bool flagged = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        if (Valfxy::SameBits(got, expected) && !flagged) continue;
        ADD_FAILURE() << "Exp(" << BitsText(a) << ") = " << BitsText(got) << ", not "
                      << BitsText(expected);
        if (++failures == 10) return;
    }
}

}  // namespace
