// Integrate (the fast path, one thread and several) against IntegrateReference, the
// plain algorithm that defines it: the same result to the bit, the same error at the
// same node, the same calls of the gauge and the message pump in the same order. On the
// benchmark's formulas, on faulting ones, on random formulas and regions, and on grids
// large enough for the helper threads and for several stretches per row.
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "formula/Valfxy.h"
#include "integration/Integration.h"
#include "integration/fast/ConstantForm.h"
#include "integration/fast/Integrate.h"
#include "integration/fast/TermWorkers.h"
#include "platform/Exceptions.h"
#include "tests/integration/fast/RandomFormula.h"

namespace {

using quadint::Corners;

using Formula = Valfxy::OwnedTree;

// Everything an integration shows the outside world.
struct Outcome {
    unsigned char value[10] = {};     // the bytes of the extended result
    std::string error;                // type and message of the error, if one was raised
    std::vector<std::int64_t> calls;  // gauge positions, -1 for each message processing
    quadint::Levels levels;           // the nested grids' values
};

template <class Run>
Outcome Record(Run run) {
    Outcome out;
    const quadint::SetGaugeFn gauge = [&out](std::uint64_t position) {
        out.calls.push_back(static_cast<std::int64_t>(position));
    };
    const quadint::ProcessMessagesFn pump = [&out] { out.calls.push_back(-1); };
    try {
        const long double v = run(gauge, pump, &out.levels);
        std::memcpy(out.value, &v, sizeof out.value);
    } catch (const std::exception& e) {
        out.error = std::string(typeid(e).name()) + ": " + e.what();
    }
    return out;
}

std::string Describe(const Outcome& o) {
    std::ostringstream s;
    if (!o.error.empty()) {
        s << "error " << o.error;
    } else {
        long double v;
        std::memcpy(&v, o.value, sizeof o.value);
        s.precision(21);
        s << "value " << v;
    }
    s << ", " << o.calls.size() << " calls";
    return s.str();
}

// The first difference, readable.
std::string Difference(const Outcome& plain, const Outcome& fast) {
    if (plain.error != fast.error ||
        (plain.error.empty() && std::memcmp(plain.value, fast.value, sizeof plain.value) != 0))
        return "plain: " + Describe(plain) + "; fast: " + Describe(fast);
    if (plain.error.empty()) {
        if (plain.levels.count != fast.levels.count)
            return "levels: plain " + std::to_string(plain.levels.count) + ", fast " +
                   std::to_string(fast.levels.count);
        for (int k = 0; k < plain.levels.count; ++k)
            if (std::memcmp(&plain.levels.value[k], &fast.levels.value[k], 10) != 0)
                return "level " + std::to_string(k) + " differs";
    }
    for (std::size_t n = 0; n < std::max(plain.calls.size(), fast.calls.size()); ++n) {
        const auto at = [n](const Outcome& o) {
            return n < o.calls.size() ? std::to_string(o.calls[n]) : std::string("none");
        };
        if (at(plain) != at(fast))
            return "call " + std::to_string(n) + ": plain " + at(plain) + ", fast " + at(fast);
    }
    return "";
}

struct Case {
    std::string formula;
    Corners p;
    std::uint64_t XCount, YCount;
};

std::string Name(const Case& c) {
    std::ostringstream s;
    s << "«" << c.formula << "» on " << c.XCount << " x " << c.YCount << " over (" << c.p.x1 << ","
      << c.p.y1 << ") (" << c.p.x2 << "," << c.p.y2 << ") (" << c.p.x3 << "," << c.p.y3 << ") ("
      << c.p.x4 << "," << c.p.y4 << ")";
    return s.str();
}

constexpr quadint::ConstantForm kForms[] = {quadint::ConstantForm::Pairs,
                                            quadint::ConstantForm::Extended};

// Every later integration reads its constants in one form, until the scope ends.
class ForcedForm {
  public:
    explicit ForcedForm(quadint::ConstantForm form) { quadint::ForceConstantForm(form); }
    ~ForcedForm() { quadint::ForceConstantForm(std::nullopt); }
    ForcedForm(const ForcedForm&) = delete;
    ForcedForm& operator=(const ForcedForm&) = delete;
};

// The tests' grids are small, which unforced take exact pairs without measuring: a
// forced form must hold for them too, or the tests below would try one form twice.
TEST(ConstantForm, AForcedFormHoldsForGridsOfAnySize) {
    for (const quadint::ConstantForm form : kForms) {
        const ForcedForm forced(form);
        for (const std::uint64_t nodes : {std::uint64_t{1}, std::uint64_t{1} << 40})
            EXPECT_EQ(quadint::CurrentConstantForm(nodes), form) << nodes << " nodes";
    }
    EXPECT_EQ(quadint::CurrentConstantForm(std::uint64_t{1} << 40),
              quadint::MeasuredConstantForm().form);
}

// Runs the plain algorithm once and the fast path with each thread count, its kernels
// reading their constants in each form; returns the plain outcome for further checks.
Outcome ExpectSameAsPlain(const Case& c, std::initializer_list<unsigned> threads = {1, 2}) {
    Formula f(c.formula);
    const Outcome plain = Record([&](const auto& gauge, const auto& pump, auto* levels) {
        return quadint::IntegrateReference(f.root(), c.XCount, c.YCount, c.p, gauge, pump, levels);
    });
    for (const quadint::ConstantForm form : kForms) {
        const ForcedForm forced(form);
        for (unsigned t : threads) {
            const Outcome fast = Record([&](const auto& gauge, const auto& pump, auto* levels) {
                return quadint::Integrate(f.root(), c.XCount, c.YCount, c.p, gauge, pump, t,
                                          levels);
            });
            EXPECT_EQ(Difference(plain, fast), "")
                << Name(c) << ", threads " << t << ", constants as " << quadint::Describe(form);
        }
    }
    return plain;
}

constexpr Corners kSquare{1, 1, 1, -1, -1, -1, -1, 1};
constexpr Corners kQuad{0.1L, -0.2L, 2.3L, 0.1L, 1.9L, 1.7L, -0.3L, 1.2L};
constexpr Corners kQuadReversed{-0.3L, 1.2L, 1.9L, 1.7L, 2.3L, 0.1L, 0.1L, -0.2L};
constexpr Corners kPoint{0.7L, 0.3L, 0.7L, 0.3L, 0.7L, 0.3L, 0.7L, 0.3L};
constexpr Corners kSliver{0, 0, 1e-9L, 0, 3, 1e-12L, 0, 1e-9L};
// x = 1 + xi and y = (1 + eta) / 2 exactly, for faults at chosen nodes.
constexpr Corners kRectangle{0, 0, 2, 0, 2, 1, 0, 1};

const char* const kBenchmarkFormulas[] = {
    "1",
    "X*X",
    "X*Y+1",
    "SIN(X)*COS(Y)+EXP(-(X*X+Y*Y))",
    "SQRT(X*X+Y*Y)/(1+ABS(X-Y))*LN(2+X*X)",
    "(X*X-Y*Y)/(1+X*X+Y*Y)+3*X*Y-(X-2*Y)*(X+0.5)",
};

TEST(IntegrateDifferential, BenchmarkFormulasOnSmallGrids) {
    for (const char* formula : kBenchmarkFormulas)
        for (const Corners& p : {kSquare, kQuad, kQuadReversed, kPoint, kSliver})
            for (const auto& [xc, yc] : {std::pair{1, 1}, {1, 7}, {7, 3}, {101, 100}})
                ExpectSameAsPlain({formula, p, std::uint64_t(xc), std::uint64_t(yc)});
}

// More nodes than the threads' threshold, and rows of several stretches; counts that
// halve many times, for deep levels.
TEST(IntegrateDifferential, BenchmarkFormulasOnThreadedGrids) {
    for (const char* formula : kBenchmarkFormulas) {
        ExpectSameAsPlain({formula, kQuad, 300, 250}, {1, 2, 3});
        ExpectSameAsPlain({formula, kQuadReversed, 256, 512}, {1, 2, 3});
    }
    ExpectSameAsPlain({"X*Y-SQRT(ABS(X))", kQuad, 9, 9000}, {1, 2});
}

// Corners at the edges of the fast path's range, 2^-800 and 2^800 in magnitude, where x
// and y come nearest to the ends of the range of exact pairs (the kernels with calls
// keep them so); the functions' edges: EXP near its slow path, LN and ARCTG far out.
TEST(IntegrateDifferential, EdgesOfTheFastRange) {
    const Corners tiny{0x1p-800L, 0, 0x1p-799L, 0x1p-800L, 0x1p-799L, 0x1p-799L, 0, 0x1p-799L};
    const Corners huge{-0x1p800L, -0x1p800L, 0x1p800L, -0x1p800L, 0x1p800L, 0x1p799L, 0, 0x1p800L};
    for (const char* formula :
         {"SIN(X)+COS(Y)*X", "X*Y+LN(ABS(X)+ABS(Y))", "ARCTG(X/Y)*SIN(Y)", "EXP(X)*Y-X", "X-Y*PI"})
        for (const Corners& p : {tiny, huge}) ExpectSameAsPlain({formula, p, 7, 9});
    // x = 1 + xi: EXP's exponent crosses 16000 (to the edge of the range) and overflows.
    for (const char* formula :
         {"EXP(X*11100)", "EXP(-X*11400)", "EXP(0.5-X*11400)*COS(Y)", "SIN(EXP(-X*11450))"})
        ExpectSameAsPlain({formula, kRectangle, 40, 3});
}

TEST(IntegrateDifferential, Faults) {
    const Case cases[] = {
        {"1/(X-0.5)", kSquare, 4, 4},                        // x = 0.5 in the middle of the grid
        {"1/(X-0.5)", kSquare, 3, 3},                        // never hit
        {"LN(X)", kQuad, 30, 20},                            // x <= 0 near P4
        {"SQRT(Y)", kQuad, 30, 20},                          // y < 0 near P1
        {"EXP(X*1000)", {0, 0, 12, 0, 12, 1, 0, 1}, 50, 5},  // overflows for x > 11.36
        {"0/(X-X)", kQuad, 5, 5},                            // the first node
        {"1/(X+Y-3)", kRectangle, 7, 5},                     // the last node only
        {"COS(EXP(X*20000))", kQuad, 9, 9},                  // EXP overflows in its slow path
        {"1/0", kQuad, 3, 3},
        {"X", kQuad, 0, 5},  // a count of 0 divides by zero before any node
        {"X", kQuad, 5, 0},
        // The mapping itself overflows, or meets an infinity.
        {"1", {1e4930L, 0, 1, 0, 1, 1, 0, 1}, 4, 4},
        {"X", {-1e4931L, 0, 1e4931L, 0, 1, 1, 0, 1}, 4, 4},
        {"1", {std::numeric_limits<long double>::infinity(), 0, 1, 0, 1, 1, 0, 1}, 4, 4},
        {"X+Y", {1e-4940L, 0, 1, 0, 1, 1e-4000L, 0, 1}, 4, 4},
    };
    for (const Case& c : cases) ExpectSameAsPlain(c);
}

TEST(IntegrateDifferential, FaultsOnThreadedGrids) {
    const Case cases[] = {
        {"1/(X+Y-3)", kRectangle, 300, 250},        // only at the very last node
        {"1/(X+Y-2.75)", kRectangle, 16, 8192},     // first at row 14's last node
        {"1/(X-1.875)", kRectangle, 16, 5000},      // row 15, first node
        {"LN(0.875-Y)", kRectangle, 16, 8192},      // row 0, in its second stretch
        {"EXP(11344)*(2+X)", kSquare, 300, 250},    // terms beyond doubles; the sum overflows late
        {"EXP(-800)*X", kSquare, 300, 250},         // terms too tiny for pairs
        {"EXP(-2000*(X*X+Y*Y))", kQuad, 300, 250},  // underflows to zero and denormals
    };
    for (const Case& c : cases) ExpectSameAsPlain(c, {1, 2, 3});
}

// A fault raised when the gauge or the message pump throws: the same calls, then the
// callback's error, and no helper thread left behind.
TEST(IntegrateDifferential, CallbackErrors) {
    Formula f("X*Y");
    for (unsigned threads : {1u, 2u}) {
        int pumps = 0;
        const auto pump = [&pumps] {
            if (++pumps == 700) throw platform::Exception("stop");
        };
        EXPECT_THROW(quadint::Integrate(
                         f.root(), 300, 250, kQuad, [](std::uint64_t) {}, pump, threads),
                     platform::Exception);
        EXPECT_EQ(pumps, 700);
        int gauges = 0;
        const auto gauge = [&gauges](std::uint64_t) {
            if (++gauges == 5) throw platform::Exception("stop");
        };
        EXPECT_THROW(quadint::Integrate(
                         f.root(), 300, 250, kQuad, gauge, [] {}, threads),
                     platform::Exception);
        EXPECT_EQ(gauges, 5);
    }
}

// Grids too large to finish, stopped by the message pump after `pumps` calls: up to
// there the fast path (or the plain algorithm it hands them to) makes the same calls.
void ExpectSameUntilStopped(const Case& c, int pumps, std::initializer_list<unsigned> threads) {
    Formula f(c.formula);
    const auto stopping = [pumps](const quadint::ProcessMessagesFn& record) {
        return [record, pumps, n = 0]() mutable {
            record();
            if (++n == pumps) throw platform::Exception("stop");
        };
    };
    const Outcome plain = Record([&](const auto& gauge, const auto& pump, auto*) {
        return quadint::IntegrateReference(f.root(), c.XCount, c.YCount, c.p, gauge,
                                           stopping(pump));
    });
    EXPECT_NE(plain.error.find("stop"), std::string::npos) << Name(c);
    for (unsigned t : threads) {
        const Outcome fast = Record([&](const auto& gauge, const auto& pump, auto*) {
            return quadint::Integrate(f.root(), c.XCount, c.YCount, c.p, gauge, stopping(pump), t);
        });
        EXPECT_EQ(Difference(plain, fast), "") << Name(c) << ", threads " << t;
    }
}

// Counts of 2^40 and more go to the plain algorithm; 2^18 columns and more are computed
// per stretch instead of from a table.
TEST(IntegrateDifferential, HugeCounts) {
    const std::uint64_t huge = std::uint64_t{1} << 40;
    ExpectSameUntilStopped({"X*Y+1", kQuad, huge, 300}, 40, {1, 2});
    ExpectSameUntilStopped({"X*Y+1", kQuad, 3, huge}, 40, {1, 2});
    ExpectSameUntilStopped({"X*Y+1", kQuad, huge + 1, huge - 1}, 25, {1, 2});
    for (const char* formula : {"X*Y+1", "SIN(X)*COS(Y)+EXP(-(X*X+Y*Y))"})
        ExpectSameAsPlain({formula, kQuad, 2, std::uint64_t{1} << 18}, {1, 2});
    ExpectSameAsPlain({"1/(X-Y+0.25)", kQuad, 2, (std::uint64_t{1} << 18) + 3}, {1, 2});
}

// The helpers' rare branches: a helper that cannot start or cannot get its memory, and
// helpers so slow that the caller takes their stretches over or stores ahead itself.
TEST(IntegrateDifferential, HelpersInTrouble) {
    struct Trial {
        const char* name;
        quadint::WorkerTrials trials;
    };
    const Trial trials[] = {
        {"no helper starts", {.threadsThatStart = 0}},
        {"one helper of two starts", {.threadsThatStart = 1}},
        {"no helper gets its memory", {.scratchFails = true}},
        {"slow helpers", {.storeDelayMicroseconds = 300}},
    };
    for (const Trial& t : trials) {
        quadint::SetWorkerTrials(t.trials);
        ExpectSameAsPlain({"X*Y+1", kQuad, 300, 256}, {2, 3});
        ExpectSameAsPlain({"1/(X+Y-3)", kRectangle, 300, 256}, {2, 3});  // the last node faults
        quadint::SetWorkerTrials({});
        if (HasFailure()) ADD_FAILURE() << t.name;
    }
}

Corners RandomRegion(std::mt19937& rng) {
    std::uniform_int_distribution<int> hundredths(-300, 300);
    const auto coordinate = [&] { return hundredths(rng) / 100.0L; };
    Corners p{coordinate(), coordinate(), coordinate(), coordinate(),
              coordinate(), coordinate(), coordinate(), coordinate()};
    switch (rng() % 8) {
        case 0:  // a degenerate region: two corners equal
            p.x3 = p.x2;
            p.y3 = p.y2;
            break;
        case 1:  // an axis-parallel rectangle
            p = {p.x1, p.y1, p.x3, p.y1, p.x3, p.y3, p.x1, p.y3};
            break;
        default:
            break;
    }
    return p;
}

TEST(IntegrateDifferential, RandomFormulasAndRegions) {
    std::mt19937 rng(20240611);
    RandomFormula formulas(7);
    int faults = 0;
    for (int n = 0; n < 400; ++n) {
        const std::uint64_t xc = 1 + rng() % 24, yc = 1 + rng() % 24;
        const Case c{formulas.Next(2 + n % 4), RandomRegion(rng), xc, yc};
        faults += !ExpectSameAsPlain(c, {n % 2 ? 1u : 2u}).error.empty();
    }
    // The generator must reach the fault paths as well as the values.
    EXPECT_GT(faults, 40);
    EXPECT_LT(faults, 360);
}

TEST(IntegrateDifferential, RandomFormulasOnThreadedGrids) {
    std::mt19937 rng(31);
    RandomFormula formulas(11);
    for (int n = 0; n < 6; ++n) ExpectSameAsPlain({formulas.Next(4), RandomRegion(rng), 300, 250});
}

// Deep trees: the flattened form is built without recursion, and a tree that needs
// more waiting values than the registers hold spills them to memory.
TEST(IntegrateDifferential, DeepAndWideFormulas) {
    std::string leftDeep = "X";
    for (int n = 0; n < 100000; ++n) leftDeep += n % 2 ? "+Y" : "*X";
    std::string rightDeep;
    for (int n = 0; n < 3000; ++n) rightDeep += "X/(1+";
    rightDeep += "Y" + std::string(3000, ')');
    std::string nested = "X";
    for (int n = 0; n < 5000; ++n) nested = n % 2 ? "SIN(" + nested + ")" : "-" + nested;
    // A balanced tree of complex operands: each level keeps one more value waiting.
    std::string balanced = "(X*Y)";
    for (int level = 0; level < 7; ++level)
        balanced = "(" + balanced + (level % 2 ? "/" : "-") + balanced + "*(X+0.5))";
    for (const std::string& formula : {leftDeep, rightDeep, nested, balanced})
        ExpectSameAsPlain({formula, kQuad, 3, 2});
    // A long formula gets short stretches: several per row here, with the threads.
    ExpectSameAsPlain({balanced, kQuad, 60, 1000});
}

}  // namespace

// A tree the flattening refuses (a leaf with an operand, which only ValFun defines):
// the integration gives ValFun's answer all the same, the node's own Value after
// evaluating its operand.
TEST(IntegrateDifferential, TreeTheFastPathRefuses) {
    Valfxy::ElemDrzewa five{Valfxy::kNumber, 5, nullptr, nullptr};
    Valfxy::ElemDrzewa leafWithOperand{Valfxy::kX, 7, nullptr, &five};
    const Corners square{1, 1, 1, -1, -1, -1, -1, 1};
    const auto none = [](std::uint64_t) {};
    const auto pump = [] {};
    const long double plain =
        quadint::IntegrateReference(&leafWithOperand, 4, 4, square, none, pump);
    const long double fast = quadint::Integrate(&leafWithOperand, 4, 4, square, none, pump, 1);
    EXPECT_EQ(std::memcmp(&plain, &fast, 10), 0);
    EXPECT_EQ(fast, 28);  // 7 over the area 4
}
