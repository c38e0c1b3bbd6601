// Random formulas and regions through the proof: every run ends with an enclosure or a
// reason, never a crash, a hang or an internal contradiction (two enclosures of one
// cell that do not meet raise std::logic_error, which traps here); and where f is a
// polynomial over one of the regions below, the enclosure must hold its exact integral,
// computed here with rationals on triangles, and must never claim that the integral
// does not exist.
//
// The bytes: the first picks the region (and the thread count); the rest is the
// formula in prefix order, one byte a node, a number's byte picking its text. Children
// the bytes do not reach are X or Y.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "proof/Prove.h"
#include "tests/proof/Rationals.h"

namespace {

using proof_test::Exact;
using quadint::proof::Rational;

// The corners, and the triangles that make B (indices into the corners).
struct Region {
    std::array<std::string, 8> corners;
    std::vector<std::array<int, 3>> triangles;
};

const std::vector<Region> kRegions = {
    {{"1", "1", "1", "-1", "-1", "-1", "-1", "1"}, {{0, 1, 2}, {0, 2, 3}}},
    {{"0.1", "-0.2", "2.3", "0.1", "1.9", "1.7", "-0.3", "1.2"}, {{0, 1, 2}, {0, 2, 3}}},
    {{"0", "0", "2.1", "1", "0", "2.2", "0.5", "1.1"}, {{3, 0, 1}, {3, 1, 2}}},  // a dart
    {{"0", "0", "1.3", "0", "0", "1.1", "0", "1.1"}, {{0, 1, 2}}},               // a triangle
    {{"0.1", "0.1", "0.7", "0.1", "0.7", "0.7", "0.1", "0.7"}, {{0, 1, 2}, {0, 2, 3}}},
    {{"0", "0", "1E-3", "0", "1E-3", "3E-4", "0", "1E-4"}, {{0, 1, 2}, {0, 2, 3}}},
    {{"0", "0", "0.1", "0.1", "0.3", "0.3", "0", "1"}, {{0, 2, 3}}},  // a straight corner
    {{"0", "0", "1", "1", "1", "0", "0", "1"}, {}},                   // crossed: refused
};

const char* const kNumbers[] = {"0",
                                "1",
                                "2",
                                "0.5",
                                "0.1",
                                "0.3",
                                "3.25",
                                "10",
                                "100",
                                "20000",
                                "1.000000000000000000001",
                                "0.00000000001",
                                "7"};

class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

  private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// A polynomial in x and y: exponents -> coefficient.
using Polynomial = std::map<std::pair<int, int>, Rational>;

Polynomial Constant(const Rational& c) {
    return {{{0, 0}, c}};
}

Polynomial Add(const Polynomial& a, const Polynomial& b, bool subtract) {
    Polynomial out = a;
    for (const auto& [k, v] : b) {
        Rational& c = out[k];
        if (subtract) {
            fmpq_sub(c.get(), c.get(), v.get());
        } else {
            fmpq_add(c.get(), c.get(), v.get());
        }
    }
    return out;
}

Polynomial Multiply(const Polynomial& a, const Polynomial& b) {
    Polynomial out;
    for (const auto& [ka, va] : a) {
        for (const auto& [kb, vb] : b) {
            Rational p;
            fmpq_mul(p.get(), va.get(), vb.get());
            Rational& c = out[{ka.first + kb.first, ka.second + kb.second}];
            fmpq_add(c.get(), c.get(), p.get());
        }
    }
    return out;
}

int Degree(const Polynomial& p) {
    int d = 0;
    for (const auto& [k, v] : p) d = std::max(d, k.first + k.second);
    return d;
}

constexpr int kMaxDegree = 12;
constexpr int kMaxNodes = 40;

// The formula's text, and its polynomial while it is one.
struct Formula {
    std::string text;
    bool polynomial = true;
    Polynomial value;
};

Formula Build(Bytes& bytes, int& nodes) {
    Formula f;
    if (bytes.Empty() || ++nodes > kMaxNodes) {
        const bool y = nodes % 2;
        f.text = y ? "Y" : "X";
        f.value = {{{y ? 0 : 1, y ? 1 : 0}, Exact("1")}};
        return f;
    }
    const std::uint8_t b = bytes.Next();
    const auto unary = [&](const char* name) {
        Formula a = Build(bytes, nodes);
        f.text = std::string(name) + "(" + a.text + ")";
        f.polynomial = false;
    };
    switch (b % 16) {
        case 0:
        case 1:
        case 2:
        case 3: {
            static const char kOps[] = {'+', '-', '*', '/'};
            Formula a = Build(bytes, nodes), c = Build(bytes, nodes);
            f.text = "(" + a.text + ")" + kOps[b % 4] + "(" + c.text + ")";
            f.polynomial = a.polynomial && c.polynomial && b % 4 != 3;
            if (f.polynomial) {
                f.value =
                    b % 4 == 2 ? Multiply(a.value, c.value) : Add(a.value, c.value, b % 4 == 1);
                if (Degree(f.value) > kMaxDegree) f.polynomial = false;
            }
            return f;
        }
        case 4: {
            Formula a = Build(bytes, nodes);
            f.text = "(-(" + a.text + "))";
            f.polynomial = a.polynomial;
            if (f.polynomial) f.value = Add(Polynomial{}, a.value, true);
            return f;
        }
        case 5:
            unary("LN");
            return f;
        case 6:
            unary("ABS");
            return f;
        case 7:
            unary("COS");
            return f;
        case 8:
            unary("SIN");
            return f;
        case 9:
            unary("EXP");
            return f;
        case 10:
            unary("SQRT");
            return f;
        case 11:
            unary("ARCTG");
            return f;
        case 12:
            f.text = "PI";
            f.polynomial = false;
            return f;
        case 13:
            f.text = "X";
            f.value = {{{1, 0}, Exact("1")}};
            return f;
        case 14:
            f.text = "Y";
            f.value = {{{0, 1}, Exact("1")}};
            return f;
        default: {
            const char* number = kNumbers[(b / 16) % std::size(kNumbers)];
            f.text = number;
            f.value = Constant(Exact(number));
            return f;
        }
    }
}

// The integral of p over the triangle a b c: x = a + s (b - a) + t (c - a), and the
// integral of s^i t^j over the unit triangle is i! j! / (i + j + 2)!.
Rational OverTriangle(const Polynomial& p, const std::array<Rational, 2>& a,
                      const std::array<Rational, 2>& b, const std::array<Rational, 2>& c) {
    Rational ux, uy, vx, vy;
    fmpq_sub(ux.get(), b[0].get(), a[0].get());
    fmpq_sub(uy.get(), b[1].get(), a[1].get());
    fmpq_sub(vx.get(), c[0].get(), a[0].get());
    fmpq_sub(vy.get(), c[1].get(), a[1].get());
    // In s and t: x and y as polynomials (first exponent s, second t).
    const Polynomial x = {{{0, 0}, a[0]}, {{1, 0}, ux}, {{0, 1}, vx}};
    const Polynomial y = {{{0, 0}, a[1]}, {{1, 0}, uy}, {{0, 1}, vy}};
    Rational total;
    for (const auto& [k, coefficient] : p) {
        Polynomial term = Constant(coefficient);
        for (int i = 0; i < k.first; ++i) term = Multiply(term, x);
        for (int i = 0; i < k.second; ++i) term = Multiply(term, y);
        for (const auto& [st, v] : term) {
            fmpz_t num, den;
            fmpz_init(num);
            fmpz_init(den);
            fmpz_fac_ui(num, static_cast<ulong>(st.first));
            fmpz_t f2;
            fmpz_init(f2);
            fmpz_fac_ui(f2, static_cast<ulong>(st.second));
            fmpz_mul(num, num, f2);
            fmpz_fac_ui(den, static_cast<ulong>(st.first + st.second + 2));
            Rational weight;
            fmpq_set_fmpz_frac(weight.get(), num, den);
            fmpq_mul(weight.get(), weight.get(), v.get());
            fmpq_add(total.get(), total.get(), weight.get());
            fmpz_clear(num);
            fmpz_clear(den);
            fmpz_clear(f2);
        }
    }
    Rational det, t;
    fmpq_mul(det.get(), ux.get(), vy.get());
    fmpq_mul(t.get(), uy.get(), vx.get());
    fmpq_sub(det.get(), det.get(), t.get());
    fmpq_abs(det.get(), det.get());
    fmpq_mul(total.get(), total.get(), det.get());
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    const std::uint8_t first = bytes.Next();
    const Region& region = kRegions[first % kRegions.size()];
    int nodes = 0;
    const Formula formula = Build(bytes, nodes);

    quadint::proof::ProofOptions options;
    options.maxSeconds = 0.05;
    options.threads = first & 0x80 ? 2 : 1;
    options.relativeTolerance = first & 0x40 ? 1e-6 : 1e-12;
    quadint::proof::ProofResult r;
    try {
        r = quadint::proof::Prove(formula.text, proof_test::Corners(region.corners), '.', options);
    } catch (const std::logic_error& e) {
        std::fprintf(stderr, "%s: %s\n", formula.text.c_str(), e.what());
        __builtin_trap();
    } catch (const platform::Exception&) {
        if (!region.triangles.empty()) __builtin_trap();  // only the crossed one is refused
        return 0;
    }
    using quadint::proof::ProofStatus;
    const bool consistent = (r.status == ProofStatus::Proven) == r.reason.empty() &&
                            (r.status != ProofStatus::Proven || r.finite) &&
                            (r.status != ProofStatus::NoIntegral || !r.finite);
    if (!consistent) {
        std::fprintf(stderr, "%s: status %d, finite %d, reason '%s'\n", formula.text.c_str(),
                     static_cast<int>(r.status), r.finite, r.reason.c_str());
        __builtin_trap();
    }
    if (!formula.polynomial) return 0;
    if (r.status == ProofStatus::NoIntegral) {
        std::fprintf(stderr, "%s: a polynomial said to have no integral: %s\n",
                     formula.text.c_str(), r.reason.c_str());
        __builtin_trap();
    }
    if (!r.finite) return 0;  // the budget ended before every cell had a bound
    std::array<std::array<Rational, 2>, 4> corners;
    for (int k = 0; k < 4; ++k) {
        corners[k][0] = Exact(region.corners[2 * k]);
        corners[k][1] = Exact(region.corners[2 * k + 1]);
    }
    Rational exact;
    for (const auto& t : region.triangles) {
        const Rational part =
            OverTriangle(formula.value, corners[t[0]], corners[t[1]], corners[t[2]]);
        fmpq_add(exact.get(), exact.get(), part.get());
    }
    if (!proof_test::Holds(r, exact)) {
        std::fprintf(stderr, "%s: [%s, %s] does not hold %s\n", formula.text.c_str(),
                     r.lower.c_str(), r.upper.c_str(), proof_test::Text(exact).c_str());
        __builtin_trap();
    }
    return 0;
}
