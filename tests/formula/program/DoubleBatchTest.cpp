// The double-precision batch: the 80-bit program's values to within double's rounding
// at every point of a batch, whatever its length and however deep the formula's waiting
// values go; and a fault wherever the 80-bit program faults, so that the caller can
// compute those points again in 80 bits.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "formula/program/DoubleBatch.h"
#include "formula/program/Program.h"
#include "formula/program/RunProgram.h"

namespace {

using Formula = Valfxy::OwnedTree;
using Valfxy::DoubleBatch;

long double Extended(const Valfxy::Program& p, long double x, long double y) {
    std::vector<long double> spill(p.spillDepth + 1);
    return Valfxy::RunProgram<true>(p.code.data(), p.extendedConstants.data(), x, y, spill.data());
}

struct Agreement {
    const char* formula;
    double relative;  // |double - 80 bits| <= relative x max(|80 bits|, 1)
};

class DoubleBatchAgrees : public testing::TestWithParam<Agreement> {};

TEST_P(DoubleBatchAgrees, WithTheExtendedProgramAtEveryPoint) {
    const Agreement& c = GetParam();
    Formula f(c.formula);
    const std::optional<Valfxy::Program> p = Valfxy::Flatten(f.root());
    ASSERT_TRUE(p);
    DoubleBatch batch(*p);
    // Every length up to a full batch, odd ones included, on points spread over [0.1, 1.9].
    for (std::size_t n = 1; n <= DoubleBatch::kWidth; n += n < 8 ? 1 : 7) {
        std::vector<double> x(n), y(n), out(n);
        for (std::size_t k = 0; k < n; ++k) {
            x[k] = 0.1 + 1.8 * static_cast<double>(k) / DoubleBatch::kWidth;
            y[k] = 1.9 - 1.3 * static_cast<double>(k * k % 17) / 17;
        }
        ASSERT_TRUE(batch.Run(x.data(), y.data(), n, out.data())) << c.formula << " n=" << n;
        for (std::size_t k = 0; k < n; ++k) {
            const long double want = Extended(*p, x[k], y[k]);
            EXPECT_LE(std::fabs(out[k] - want), c.relative * std::max(std::fabs(want), 1.0L))
                << c.formula << " at (" << x[k] << ", " << y[k] << ")";
        }
    }
}

std::string Deep(int levels) {
    std::string text = "(X*Y)";
    for (int level = 0; level < levels; ++level)
        text = "(" + text + (level % 2 ? "/" : "-") + text + "*(X+0.5))";
    return text;
}

const std::string kDeep = Deep(6);  // waiting values past the registers: spills

INSTANTIATE_TEST_SUITE_P(
    Formulas, DoubleBatchAgrees,
    testing::Values(Agreement{"1", 0}, Agreement{"X", 0}, Agreement{"X*Y-Y/X+3", 1e-15},
                    Agreement{"ABS(X-1)+SQRT(Y)", 1e-15}, Agreement{"EXP(-X*X-Y*Y)", 1e-15},
                    Agreement{"LN(X*Y)", 1e-15}, Agreement{"ARCTG(X/Y)", 1e-15},
                    Agreement{"SIN(3*X)*COS(2*Y+PI)", 1e-15},
                    Agreement{"1/((1+X)*(2+Y))-X/(Y+(X-(Y*(X+1))))", 1e-14},
                    Agreement{"SIN(100000000000000000000*X)+COS(-100000000000000000000*Y)",
                              0},  // past 2^63: 0
                    Agreement{kDeep.c_str(), 1e-12}));

struct Fault {
    const char* formula;
    double x, y;
};

class DoubleBatchFaults : public testing::TestWithParam<Fault> {};

// The batch says so (and the caller computes the batch again in 80 bits) for a fault at
// any one point of it.
TEST_P(DoubleBatchFaults, WhereThePointFaults) {
    const Fault& c = GetParam();
    Formula f(c.formula);
    const std::optional<Valfxy::Program> p = Valfxy::Flatten(f.root());
    ASSERT_TRUE(p);
    DoubleBatch batch(*p);
    std::vector<double> x(9, 0.5), y(9, 0.25), out(9);
    x[4] = c.x;
    y[4] = c.y;
    EXPECT_FALSE(batch.Run(x.data(), y.data(), x.size(), out.data())) << c.formula;
    // The same batch without that point is fine.
    x[4] = 0.5, y[4] = 0.25;
    EXPECT_TRUE(batch.Run(x.data(), y.data(), x.size(), out.data())) << c.formula;
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, DoubleBatchFaults,
    testing::Values(Fault{"1/(X-Y)", 1, 1}, Fault{"LN(X)", 0, 0}, Fault{"LN(X)", -1, 0},
                    Fault{"SQRT(X-Y)", 0, 1}, Fault{"EXP(X)", 800, 0},  // past double's range
                    Fault{"EXP(-X)*EXP(690)", 800, 0},  // underflows in double, not in 80 bits
                    Fault{"(X-Y)/(X-Y)", 2, 2},
                    Fault{"EXP(-1/(X*X))", 0, 0},  // 1/0 on the way to a finite value
                    Fault{"X*EXP(350)*Y*EXP(350)", 10000000000, 1}));

}  // namespace
