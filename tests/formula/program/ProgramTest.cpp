// The flattened formula: it computes ValFun's bits, raises a fault flag wherever ValFun
// raises an error, has the shape the integration relies on, and is refused for trees
// that break the node invariants (the integration then takes the plain algorithm).
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "formula/Valfxy.h"
#include "formula/program/ExactPair.h"
#include "formula/program/Program.h"
#include "formula/program/RunProgram.h"
#include "formula/program/Unchecked.h"
#include "tests/formula/ExpGolden.h"
#include "tests/formula/program/RunAs.h"

namespace {

using Valfxy::ElemDrzewa;
using Valfxy::Op;

using Formula = Valfxy::OwnedTree;

// Underflow is left out because ValFun lets it pass silently, and inexact because ordinary
// rounding raises it.
constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Each level writes the previous text twice, so Balanced(6) holds 64 copies of (X*Y). Both
// operands of the outer operator grow with the level, which forces one result to wait while the
// other is computed. Level 0 gives ((X*Y)-(X*Y)*(X+0.5)), and the next level divides.
std::string Balanced(int levels) {
    std::string text = "(X*Y)";
    for (int level = 0; level < levels; ++level)
        text = "(" + text + (level % 2 ? "/" : "-") + text + "*(X+0.5))";
    return text;
}

std::vector<Op> Ops(const Valfxy::Program& p) {
    std::vector<Op> ops;
    // Drops the operands and keeps the closing End, so a whole program compares against a plain
    // list.
    for (const Valfxy::Instruction& in : p.code) ops.push_back(in.op);
    return ops;
}

using Valfxy::ConstantForm;
using Valfxy::RunShape;

// One way the loops run a program: a shape, and x and y in registers or as pairs in
// memory. `scratch` holds the two kept values, then the spill stack.
struct Runner {
    const char* name;
    long double (*run)(const Valfxy::Program&, long double x, long double y, long double* scratch);
    // Must be asked before run: a shape compiled without some operations cannot execute a program
    // that contains them.
    bool (*takes)(const Valfxy::Program&);  // the shape allows the program's operations
    // Such a runner is used only at points where both coordinates split exactly into pairs.
    bool inMemory;
};

using program_test::RunAs;

template <bool kFunctions, bool kPushes>
bool Takes(const Valfxy::Program& p) {
    // A library call rules the program out whatever the arguments; inline functions and pushes
    // rule it out only where the shape lacks them. X*X-Y*Y, which has to push, is thus refused by
    // Takes<false, false> and accepted by Takes<false, true>.
    return !p.callsLibrary && (kFunctions || !p.inlineFunctions) && (kPushes || !p.pushes);
}
// For the shapes that leave calls, functions and pushes at their defaults.
bool TakesAll(const Valfxy::Program&) {
    return true;
}

// The first two arguments must be the same as those of the Takes beside it in kRunners; otherwise
// a program could reach a shape that lacks its operations.
template <bool kFunctions, bool kPushes, ConstantForm kForm>
constexpr RunShape kWithoutCalls{
    .calls = false, .functions = kFunctions, .pushes = kPushes, .form = kForm};

template <ConstantForm kForm>
constexpr Runner kRunners[] = {
    {"every operation", RunAs<RunShape{.form = kForm}, false>, TakesAll, false},
    {"live values kept, x and y in memory",
     RunAs<RunShape{.keepLiveOnly = true, .form = kForm}, true>, TakesAll, true},
    {"arithmetic", RunAs<kWithoutCalls<false, false, kForm>, false>, Takes<false, false>, false},
    {"arithmetic, pushes", RunAs<kWithoutCalls<false, true, kForm>, false>, Takes<false, true>,
     false},
    {"inline functions", RunAs<kWithoutCalls<true, false, kForm>, false>, Takes<true, false>,
     false},
    {"inline functions, pushes", RunAs<kWithoutCalls<true, true, kForm>, false>, Takes<true, true>,
     false},
};

struct RunnersOfForm {
    const char* name;
    // A span, so that the table refers to the runner arrays without copying them.
    std::span<const Runner> runners;
};
// Two forms with six runners each. The first runner of each takes any program at any point, so no
// formula goes untested in either form.
const RunnersOfForm kRunnersOfForms[] = {{"pairs", kRunners<ConstantForm::Pairs>},
                                         {"extended", kRunners<ConstantForm::Extended>}};

// Every way of running the program, in both forms of the constants, against ValFun: the
// same bits, and a fault flag exactly where ValFun raises an error. x and y go to memory
// only where pairs hold them (as the grid's coordinates always are).
TEST(RunProgram, ComputesTheBitsOfValFunAndFlagsItsFaults) {
    // Some constants are here for their range: 1 after 400 zeros is 1e-401, too small for a
    // double, and EXP(800), about 2.7e347, is too large for one but fits 80 bits. EXP(12000) and
    // 1/0 fault at every point even though they depend on no coordinate. SQRT(-0*X) and -(-X)
    // watch the sign of zero.
    const std::string formulas[] = {"X*X",
                                    "X*Y+1",
                                    "SIN(X)*COS(Y)+EXP(-(X*X+Y*Y))",
                                    "SQRT(X*X+Y*Y)/(1+ABS(X-Y))*LN(2+X*X)",
                                    "(X*X-Y*Y)/(1+X*X+Y*Y)+3*X*Y-(X-2*Y)*(X+0.5)",
                                    "1",
                                    "PI",
                                    "-X*Y",
                                    "X-Y-1",
                                    "X/Y/2",
                                    "Y-X",
                                    "X-3.25",
                                    "3.25-X",
                                    "Y/3",
                                    "3/Y",
                                    "X+X",
                                    "Y*Y",
                                    "X/X",
                                    "Y-Y",
                                    "2*PI*Y",
                                    "EXP(X)",
                                    "EXP(-X)",
                                    "COS(X)",
                                    "SIN(X*Y)",
                                    "COS(EXP(X))",
                                    "SIN(EXP(X))",
                                    "LN(X)",
                                    "SQRT(Y)",
                                    "ARCTG(X/Y)",
                                    "1/X",
                                    "ABS(X-Y)-ABS(Y-X)",
                                    "(X-Y)/(X+Y)",
                                    "1/0*X",
                                    "EXP(12000)+X",
                                    "EXP(800)*X",
                                    "X+0." + std::string(400, '0') + "1",
                                    "-(-X)",
                                    "SQRT(-0*X)",
                                    Balanced(6)};
    // The points sit near borders: EXP(11356.5) is almost the largest finite result and
    // EXP(-11400) is 0, 11090.4 times log2 e is just above 16000, where the unchecked EXP changes
    // path, and 9.3e18 is just above 2^63. 1e-4000 and 1e4000 lie outside a double's range, so the
    // runner with x and y in memory skips that point.
    const long double points[][2] = {
        {0, 0},       {1, 2},           {-1.5L, 0.25L}, {3, -2},        {11356.5L, 1},
        {-11400, 1},  {11090.4L, 0.5L}, {9.3e18L, 1},   {-9.3e18L, -1}, {1e-4000L, 1e4000L},
        {0.5L, -0.0L}};
    std::vector<long double> spill(66);
    for (const std::string& text : formulas) {
        Formula f(text);
        const std::optional<Valfxy::Program> program = Valfxy::Flatten(f.root());
        ASSERT_TRUE(program) << text;
        ASSERT_LT(program->spillDepth, spill.size());
        for (const auto& [x, y] : points) {
            bool faults = false;
            long double expected = 0;
            try {
                expected = Valfxy::ValFun(f.root(), x, y);
            } catch (const std::exception&) {
                // Only the fact of a fault is kept, not its kind, because the flags are compared
                // as one yes or no.
                faults = true;
            }
            Valfxy::ExactPair pair;
            // Both calls write to the same pair, which is then discarded: only their answers
            // matter here.
            const bool inPairs = Valfxy::SplitExactly(x, pair) && Valfxy::SplitExactly(y, pair);
            for (const RunnersOfForm& form : kRunnersOfForms) {
                for (const Runner& runner : form.runners) {
                    if (!runner.takes(*program) || (runner.inMemory && !inPairs)) continue;
                    // The flags are sticky: those left by ValFun or by the previous runner would
                    // otherwise count against this one.
                    std::feclearexcept(kFaultFlags);
                    const long double got = runner.run(*program, x, y, spill.data());
                    // Read before the message is put together, since formatting numbers may raise
                    // flags of its own.
                    const bool flagged = std::fetestexcept(kFaultFlags) != 0;
                    std::ostringstream where;
                    where << text << " at (" << x << ", " << y << "), " << runner.name << ", "
                          << form.name;
                    if (faults) {
                        // The value is not compared: a program that runs on past a fault may end
                        // with an infinity, a NaN or even a finite number, as 1/(1/0) would.
                        EXPECT_TRUE(flagged) << where.str();
                    } else {
                        // Compares bits because == takes 0 and -0 for equal, and a lost sign would
                        // go unnoticed.
                        EXPECT_TRUE(Valfxy::SameBits(got, expected))
                            << where.str() << ": " << got << " != " << expected;
                        EXPECT_FALSE(flagged) << where.str();
                    }
                }
            }
        }
    }
}

// The unchecked EXP gives the bits of the checked one, computed independently, without
// a flag.
TEST(UncheckedExp, GivesTheGoldenBits) {
    // The rows cover both paths, which part where |x| times log2 e reaches 16000: 11000 gives
    // about 15870 and stays on the fast one, 11090.5 gives about 16000.2 and takes the slow one.
    for (const exp_golden::Row& row : exp_golden::kRows) {
        std::feclearexcept(kFaultFlags);
        const long double v = Valfxy::unchecked::Exp(row.x);
        EXPECT_FALSE(std::fetestexcept(kFaultFlags)) << "EXP(" << row.x << ")";
        EXPECT_TRUE(Valfxy::SameBits(v, row.Expected()))
            << "EXP(" << row.x << ") = " << exp_golden::BitsText(v) << ", not "
            << exp_golden::BitsText(row.Expected());
    }
}

TEST(Flatten, FusesOperandsAndFoldsConstants) {
    struct ShapeCase {
        std::string text;
        std::vector<Op> ops;
        // Folded constants count for nothing here: SQRT(2)*X needs no library call at run time,
        // while SIN(Y) does.
        bool usesX, usesY, callsLibrary;
    };
    // A constant that is exactly a double gets a D operation, as 3 does, and one that needs all 80
    // bits a K operation, as 0.1 does. In 1-X*Y the product is computed first, so the subtraction
    // has to be the reversed one. The same holds for PopRSub in X*X-Y*Y/(Y-X): at (1, 3) the
    // quotient 9/2 = 4.5 waits, X*X = 1 is loaded on top, and the result must be 1-4.5 = -3.5, not
    // 3.5.
    const ShapeCase cases[] = {
        {"1", {Op::LoadD, Op::End}, false, false, false},
        {"X*X", {Op::MulXX, Op::End}, true, false, false},
        {"2*PI*Y", {Op::MulYK, Op::End}, false, true, false},
        {"3-X", {Op::SubDX, Op::End}, true, false, false},
        {"0.1-X", {Op::SubKX, Op::End}, true, false, false},  // 0.1 is no double
        {"X*Y+1", {Op::MulXY, Op::AddD, Op::End}, true, true, false},
        {"1-X*Y", {Op::MulXY, Op::RSubD, Op::End}, true, true, false},
        {"0.1-X*Y", {Op::MulXY, Op::RSubK, Op::End}, true, true, false},
        {"SIN(Y)", {Op::LoadY, Op::Sin, Op::End}, false, true, true},
        {"X*X-Y*Y", {Op::MulXX, Op::PushMulYY, Op::PopSub, Op::End}, true, true, false},
        // The right side needs more room, so it goes first and the left one waits.
        {"X*X-Y*Y/(Y-X)",
         {Op::MulYY, Op::PushSubYX, Op::PopDiv, Op::PushMulXX, Op::PopRSub, Op::End},
         true,
         true,
         false},
        {"EXP(800)", {Op::LoadE, Op::End}, false, false, false},  // beyond doubles
        {"SQRT(2)*X", {Op::MulXK, Op::End}, true, false, false},
    };
    for (const ShapeCase& c : cases) {
        Formula f(c.text);
        const std::optional<Valfxy::Program> p = Valfxy::Flatten(f.root());
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(Ops(*p), c.ops) << c.text;
        EXPECT_EQ(p->usesX, c.usesX) << c.text;
        EXPECT_EQ(p->usesY, c.usesY) << c.text;
        EXPECT_EQ(p->callsLibrary, c.callsLibrary) << c.text;
    }
}

// A pushing load has no pushing twin: it once answered with the next load's.
TEST(PushingLoad, GivesTheTwinOfAPlainLoadOnly) {
    EXPECT_EQ(Valfxy::PushingLoad(Op::LoadY), Op::PushLoadY);
    EXPECT_EQ(Valfxy::PushingLoad(Op::SubKX), Op::PushSubKX);
    EXPECT_EQ(Valfxy::PushingLoad(Op::PushLoadY), std::nullopt);
    EXPECT_EQ(Valfxy::PushingLoad(Op::PushSubKX), std::nullopt);
    // An operation that loads nothing has no twin either.
    EXPECT_EQ(Valfxy::PushingLoad(Op::PopAdd), std::nullopt);
}

TEST(Flatten, SpillsWhatTheRegistersCannotHold) {
    Formula small(Balanced(1));
    EXPECT_EQ(Valfxy::Flatten(small.root())->spillDepth, 0u);
    Formula big(Balanced(6));
    const std::optional<Valfxy::Program> p = Valfxy::Flatten(big.root());
    // The exact depth is pinned, so a change in the order of evaluation or in the number of
    // registers used shows up here even when the values stay right.
    EXPECT_EQ(p->spillDepth, 4u);
}

TEST(Flatten, TakesADeepTreeWithoutRecursion) {
    std::string text = "X";
    // Gives X*X+Y+Y*X+Y+Y*X and so on: a chain of 66666 additions down the left links, whose right
    // operands are at most a product. The running sum therefore never has to leave the registers,
    // and the spill depth stays 0.
    for (int n = 0; n < 100000; ++n) text += n % 3 ? "+Y" : "*X";
    Formula f(text);
    const std::optional<Valfxy::Program> p = Valfxy::Flatten(f.root());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->spillDepth, 0u);
    // One element although nothing spills, so that data() points at real storage.
    std::vector<long double> spill(1);
    const long double v = Valfxy::RunProgram<false>(p->code.data(), p->extendedConstants.data(),
                                                    0.5L, 0.25L, spill.data());
    EXPECT_TRUE(Valfxy::SameBits(v, Valfxy::ValFun(f.root(), 0.5L, 0.25L)));
}

TEST(Flatten, RefusesTreesThatBreakTheInvariants) {
    // The nodes live on the stack and are only read, so they must never be handed to UsunFun. The
    // first two are valid leaves, so a refusal below comes from the node that uses them: a sum
    // with one operand missing, a sine with two, and a leaf that has one. The other two have a
    // kind that is no operation or operand.
    ElemDrzewa x{Valfxy::kX, 0, nullptr, nullptr};
    ElemDrzewa five{Valfxy::kNumber, 5, nullptr, nullptr};
    ElemDrzewa punctuation{Valfxy::kOpen, 0, nullptr, nullptr};
    ElemDrzewa unknown{19, 0, nullptr, nullptr};
    ElemDrzewa halfSum{Valfxy::kAdd, 0, nullptr, &x};
    ElemDrzewa twoSidedSine{Valfxy::kSin, 0, &x, &five};
    ElemDrzewa leafWithOperand{Valfxy::kX, 7, nullptr, &five};
    for (const ElemDrzewa* tree :
         {&punctuation, &unknown, &halfSum, &twoSidedSine, &leafWithOperand})
        EXPECT_FALSE(Valfxy::Flatten(tree)) << int(tree->Kind);
}

TEST(ExactPair, HoldsValuesInItsRangeToTheBit) {
    // Several of these need both halves of a pair: 0.1L fills a 64-bit mantissa where a double has
    // 53 bits, and the neighbour of 1 is 1+2^-63, far finer than a double's step of 2^-52 there.
    // DBL_MAX is the largest finite double.
    const long double held[] = {0,
                                -0.0L,
                                1,
                                0.1L,
                                -1e300L,
                                DBL_MAX,
                                0x1p-1000L,
                                std::nextafter(1.0L, 2.0L),
                                -3.14159265358979323846L};
    for (long double v : held) {
        Valfxy::ExactPair pair;
        EXPECT_TRUE(Valfxy::SplitExactly(v, pair)) << v;
        // Checked by bits so that -0 has to come back with its sign.
        EXPECT_TRUE(Valfxy::SameBits(pair.Value(), v)) << v;
    }
    // 1e309 is just past the largest double, about 1.8e308. -1e-310 is still within reach of a
    // double, but only as a denormal, which has too few bits left to hold the value exactly.
    const long double refused[] = {std::numeric_limits<long double>::infinity(),
                                   std::numeric_limits<long double>::quiet_NaN(), 1e309L, -1e-310L,
                                   LDBL_MAX};
    for (long double v : refused) {
        Valfxy::ExactPair pair;
        EXPECT_FALSE(Valfxy::SplitExactly(v, pair)) << v;
    }
}

}  // namespace
