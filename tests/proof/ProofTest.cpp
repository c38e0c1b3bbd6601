// Prove as a whole: what it refuses and flags, how its enclosures behave across
// tolerances, threads and budgets, and formulas of any shape.
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "proof/Prove.h"
#include "tests/RegionTable.h"
#include "tests/proof/Rationals.h"

namespace {

using namespace proof_test;
using quadint::proof::ProofOptions;
using quadint::proof::ProofResult;
using quadint::proof::ProofStatus;
using quadint::proof::Prove;

ProofResult Proof(const std::string& formula, const std::array<std::string, 8>& corners = kSquare,
                  double tolerance = 1e-10, double seconds = 20, unsigned threads = 1,
                  char separator = '.') {
    ProofOptions o;
    o.relativeTolerance = tolerance;
    o.maxSeconds = seconds;
    o.threads = threads;
    return Prove(formula, Corners(corners), separator, o);
}

const std::array<std::string, 8> kUnitSquare = {"0", "0", "1", "0", "1", "1", "0", "1"};

// Where f has no integral, or none this method can bound: the status and how the
// reason begins. Never a finite enclosure.
struct Flag {
    std::string formula;
    std::array<std::string, 8> corners;
    ProofStatus status;
    std::string reason;
};

TEST(Prove, FlagsWhereTheIntegralMayNotExist) {
    const std::string undefined = "f is undefined on part of B: near ";
    const std::string unbounded = "f may be unbounded or undefined near ";
    const std::string edge = "not proven: f may be unbounded or undefined at the edge of B near ";
    const std::vector<Flag> flags = {
        // A pole inside B: along a line, at a point.
        {"1/(X-0.3)", kSquare, ProofStatus::NoIntegral, unbounded + "x = 0.3, y = "},
        {"1/(X*X+Y*Y)", kSquare, ProofStatus::NoIntegral, unbounded},
        // Removable, but not in a way this method sees (SIN(X-0.3)/(X-0.3) is: the
        // numerator vanishes where the divisor does, through the same value).
        {"(EXP(X-0.3)-1)/(X-0.3)", kSquare, ProofStatus::NoIntegral, unbounded + "x = 0.3, y = "},
        // Undefined on a part of B with area.
        {"LN(X-0.3)", kSquare, ProofStatus::NoIntegral, undefined},
        {"SQRT(0.5-X)", kSquare, ProofStatus::NoIntegral, undefined},
        {"SQRT(-1-X*X)", kSquare, ProofStatus::NoIntegral, undefined},
        {"LN(0)*X", kSquare, ProofStatus::NoIntegral, undefined},
        {"1/(PI-PI)", kSquare, ProofStatus::NoIntegral, undefined},
        // 0.1 + 0.2 - 0.3 is 0 as written, though not in binary.
        {"1/(0.1+0.2-0.3)", kSquare, ProofStatus::NoIntegral, unbounded},
        // On B's edge: integrable or not, which this method cannot tell where the
        // bounds grow as 1/x or faster, or where two such lines meet.
        {"LN(X)*LN(Y)", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"1/X", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"LN(X)/X", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"1/(X*SQRT(X))", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        // e^(1/x): EXP(0) is 1, not at most 0, so EXP of its quotient by X is not bounded.
        {"EXP(EXP(X-X)/X)", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        // Not integrable however written: an integrable part beside, a step, a root
        // squared, a quotient whose numerator vanishes too slowly, a point seen along
        // one direction only.
        {"LN(X)+1/X", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"EXP(1/X)", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"EXP(-LN(X))", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"SQRT(1/X)*SQRT(1/X)", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"(1+(X-0.5)/ABS(X-0.5))/X", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"SIN(X)/(X*X)", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"1/(X*X+Y*Y*Y*Y)", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"Y/(X*X+Y*Y)/SQRT(X*X+Y*Y)", kUnitSquare, ProofStatus::NotProven, edge + "x = "},
        {"1/ABS(X-0.5)+LN(X)", kUnitSquare, ProofStatus::NoIntegral, unbounded + "x = 0.5"},
        // Not integrable across a line inside B, even where cells meet on it.
        {"1/ABS(X-0.5)", kSquare, ProofStatus::NoIntegral, unbounded + "x = 0.5, y = "},
        {"1/(X*X)", kSquare, ProofStatus::NoIntegral, unbounded + "x = "},
        // Bounded, but beyond what a ball holds: not proven, and not said to have no
        // integral.
        {"EXP(EXP(EXP(EXP(X+4))))", kSquare, ProofStatus::NotProven, "not proven: near x = "},
        // A pole from corner to corner, through the inside.
        {"1/(X-Y)", kUnitSquare, ProofStatus::NoIntegral, unbounded},
    };
    for (const Flag& f : flags) {
        const ProofResult r = Proof(f.formula, f.corners);
        EXPECT_EQ(r.status, f.status) << f.formula << ": " << r.reason;
        EXPECT_FALSE(r.finite) << f.formula << ": [" << r.lower << ", " << r.upper << "]";
        EXPECT_EQ(r.reason.substr(0, f.reason.size()), f.reason) << f.formula;
    }
}

TEST(Prove, BoundsWhatIsOnlyNearTrouble) {
    // The pole lies outside B; SQRT touches 0 on B's edge exactly (also at a corner
    // written 0.1, which is not a binary fraction); X*X over a cell around 0 must not
    // go below 0, or EXP of it blows up.
    const std::vector<std::pair<std::string, std::array<std::string, 8>>> cases = {
        {"1/(X-0.3)", {"0.5", "0", "1", "0", "1", "1", "0.5", "1"}},
        {"SQRT(X)", kUnitSquare},
        {"SQRT(X-0.1)", {"0.1", "0", "1", "0", "1", "1", "0.1", "1"}},
        {"EXP(-20000*X*X)+SQRT(X*X)", kSquare},
    };
    for (const auto& [formula, corners] : cases) {
        const ProofResult r = Proof(formula, corners);
        EXPECT_EQ(r.status, ProofStatus::Proven) << formula << ": " << r.reason;
    }
    EXPECT_HOLDS(Proof("SQRT(X)", kUnitSquare), Exact("2/3"));
    // A divisor 1E-20 as written, whose balls at 64 bits hold 0.
    EXPECT_HOLDS(Proof("1/(0.1+0.2-0.30000000000000000001)"), Exact("-4E20"));
}

TEST(Prove, RegionsAsTheIntegrationClassifiesThem) {
    // The same classes and refusals as the grid's; for f = 1 the enclosure holds B's
    // area from the exact corners (the shoelace formula).
    for (const region_table::Row& row : region_table::Rows()) {
        if (row.region.empty()) {
            try {
                Proof(row.formula, row.corners);
                ADD_FAILURE() << row.name << ": not refused";
            } catch (const platform::Exception& e) {
                EXPECT_EQ(e.Message() + ".", row.answer) << row.name;
            }
            continue;
        }
        const ProofResult r = Proof(row.formula, row.corners);
        EXPECT_EQ(quadint::RegionName(r.region), row.region) << row.name;
        if (row.formula != "1") continue;
        Rational area, term, a, b;
        for (int k = 0; k < 4; ++k) {
            const int n = (k + 1) % 4;
            fmpq_mul(a.get(), Exact(row.corners[2 * k]).get(), Exact(row.corners[2 * n + 1]).get());
            fmpq_mul(b.get(), Exact(row.corners[2 * n]).get(), Exact(row.corners[2 * k + 1]).get());
            fmpq_sub(term.get(), a.get(), b.get());
            fmpq_add(area.get(), area.get(), term.get());
        }
        fmpq_abs(area.get(), area.get());
        fmpq_div_2exp(area.get(), area.get(), 1);
        EXPECT_HOLDS(r, area) << " " << row.name;
    }
}

TEST(Prove, ExactDecimalsDecideTheRegion) {
    // Collinear as written (0.1, 0.2, 0.3 on y = x), not as rounded to binary: a
    // triangle with a straight corner, not a slightly non-convex quadrilateral.
    const ProofResult r = Proof("1", {"0", "0", "0.1", "0.1", "0.3", "0.3", "0", "1"});
    EXPECT_EQ(r.region, quadint::RegionKind::Degenerate);
    EXPECT_HOLDS(r, Exact("0.15"));
    // No area at all: the integral is 0 whatever f, even where f is undefined.
    const ProofResult segment =
        Proof("LN(X-5)", {"0", "0", "0.1", "0.1", "0.3", "0.3", "0.2", "0.2"});
    EXPECT_EQ(segment.status, ProofStatus::Proven);
    EXPECT_EQ(segment.lower, "0");
    EXPECT_EQ(segment.upper, "0");
}

TEST(Prove, ErrorsInTheWindowsOrder) {
    const std::array<std::string, 8> badX1 = {"abc", "1", "1", "-1", "-1", "-1", "-1", "1"};
    EXPECT_THROW(Proof("(x", badX1), platform::Exception);
    try {
        Proof("(x", badX1);
    } catch (const platform::EConvertError&) {
        ADD_FAILURE() << "the corner's error came before the formula's";
    } catch (const platform::Exception&) {
    }
    try {
        Proof("x", badX1);
        ADD_FAILURE() << "not refused";
    } catch (const platform::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
    }
    // Beyond what an exact reading takes.
    EXPECT_THROW(Proof("x", {"1E-30000", "1", "1", "-1", "-1", "-1", "-1", "1"}),
                 platform::EConvertError);
}

TEST(Prove, CornersInTheLocalesWritingWithExponents) {
    const ProofResult comma =
        Proof("X*Y", {"0,1", "0", "1", "0", "1", "1", "1E-1", "1"}, 1e-10, 20, 1, ',');
    EXPECT_EQ(comma.status, ProofStatus::Proven);
    EXPECT_HOLDS(comma, Exact("0.2475"));
}

TEST(Prove, EnclosuresNestAcrossTolerances) {
    // A kink, an edge singularity and a smooth part; an unbounded but integrable f on a
    // line and at a point: each enclosure holds the next.
    for (const std::string formula :
         {"ABS(X-Y)*EXP(X)+SQRT(X+1)+COS(3*Y)", "LN(X*X+Y*Y)+1/SQRT(ABS(X-0.5))"}) {
        std::vector<ProofResult> runs;
        for (const double tol : {1e-3, 1e-4, 1e-5}) runs.push_back(Proof(formula, kSquare, tol));
        for (std::size_t k = 0; k < runs.size(); ++k) {
            ASSERT_EQ(runs[k].status, ProofStatus::Proven) << formula << ": " << runs[k].reason;
            if (k == 0) continue;
            EXPECT_HOLDS(runs[k - 1], Exact(runs[k].lower)) << " " << formula;
            EXPECT_HOLDS(runs[k - 1], Exact(runs[k].upper)) << " " << formula;
        }
    }
}

TEST(Prove, EnclosesSteps) {
    // u/ABS(u) is undefined on the line u = 0 only, which has no area: the step is
    // integrable. Along a grid direction it is proven; across, the cells it cuts each
    // count their area, and the budget ends first.
    const ProofResult aligned = Proof("(1+(X-0.3)/ABS(X-0.3))/2", kUnitSquare, 1e-8);
    EXPECT_EQ(aligned.status, ProofStatus::Proven) << aligned.reason;
    EXPECT_HOLDS(aligned, Exact("0.7"));
    const ProofResult disk =
        Proof("(1+(0.25-X*X-Y*Y)/ABS(0.25-X*X-Y*Y))/2", kUnitSquare, 1e-8, 0.5);
    EXPECT_EQ(disk.status, ProofStatus::NotProven);
    EXPECT_TRUE(disk.finite) << disk.reason;
    // pi / 16 to 36 digits
    EXPECT_HOLDS(disk, Exact("0.19634954084936207740391521145496893"));
}

TEST(Prove, AnIntegrableSingularityNarrowsAsFarAsTheCellsGo) {
    // The mass next to x = 0 shrinks as the square root of the cells' width, which
    // stops at 2^-47: a proven enclosure, not a claim of 1e-10.
    const ProofResult r = Proof("1/SQRT(X)", kUnitSquare, 1e-10);
    EXPECT_EQ(r.status, ProofStatus::NotProven);
    EXPECT_TRUE(r.finite);
    EXPECT_EQ(r.reason.substr(0, 44), "not proven: the cells left are at the smalle") << r.reason;
    EXPECT_HOLDS(r, Exact("2"));
    // On a line inside B, off every cell's edge (2 sqrt(c) + 2 sqrt(1 - c) to 36 digits).
    const ProofResult line = Proof("1/SQRT(ABS(X-0.7))", kUnitSquare, 1e-6);
    EXPECT_TRUE(line.finite) << line.reason;
    EXPECT_HOLDS(line, Exact("2.76876516807848332287028361717197925"));
}

TEST(Prove, ThreadsDoNotChangeTheResult) {
    const std::string formula = "ABS(X-Y*Y)*EXP(-3*X*X)+SQRT(2-X-Y)";
    const ProofResult one = Proof(formula, kSquare, 1e-5, 60, 1);
    for (const unsigned threads : {2u, 3u}) {
        const ProofResult many = Proof(formula, kSquare, 1e-5, 60, threads);
        EXPECT_EQ(many.lower, one.lower) << threads;
        EXPECT_EQ(many.upper, one.upper) << threads;
        EXPECT_EQ(many.cells, one.cells) << threads;
    }
}

TEST(Prove, ABudgetThatEndsStillGivesAProvenEnclosure) {
    const ProofResult r = Proof("ABS(X-Y)*EXP(X)", kSquare, 1e-14, 0.2);
    EXPECT_EQ(r.status, ProofStatus::NotProven);
    EXPECT_EQ(r.reason.substr(0, 34), "not proven: the budget of 0.2 seco");
    EXPECT_HOLDS(r, Exact("3.22928700988943654114743232173655979"));
}

TEST(Prove, AZeroIntegralMeetsNoRelativeTolerance) {
    const ProofResult r = Proof("X*ABS(Y-0.3)");
    EXPECT_EQ(r.status, ProofStatus::NotProven);
    EXPECT_HOLDS(r, Exact("0"));
    EXPECT_NE(r.reason.find("holds 0"), std::string::npos) << r.reason;
    ProofOptions absolute;
    absolute.absoluteTolerance = 1e-6;
    absolute.threads = 1;
    const ProofResult a = Prove("X*ABS(Y-0.3)", Corners(kSquare), '.', absolute);
    EXPECT_EQ(a.status, ProofStatus::Proven) << a.reason;
    EXPECT_HOLDS(a, Exact("0"));
}

TEST(Prove, FormulasOfAnyShape) {
    // 100,000 parentheses deep; a long sum of one shared square; a right-deep chain;
    // a chain of functions 200 deep.
    const std::string nested = std::string(100000, '(') + "X+2" + std::string(100000, ')');
    EXPECT_HOLDS(Proof(nested), Exact("8"));
    std::string sum = "X*X";
    for (int k = 1; k < 5000; ++k) sum += "+X*X";
    EXPECT_HOLDS(Proof(sum), Exact("20000/3"));
    std::string chain = "Y";
    for (int k = 0; k < 3000; ++k) chain = "X*Y+(" + chain + ")";
    // 3000 x*y + y, whose integral over the square is 0: an absolute tolerance.
    ProofOptions o;
    o.absoluteTolerance = 1e-9;
    o.threads = 1;
    const ProofResult c = Prove(chain, Corners(kSquare), '.', o);
    EXPECT_EQ(c.status, ProofStatus::Proven) << c.reason;
    EXPECT_HOLDS(c, Exact("0"));
    std::string deep = "X";
    for (int k = 0; k < 200; ++k) deep = "SIN(" + deep + ")";
    const ProofResult d = Proof(deep + "+2", kSquare, 1e-6, 5);
    EXPECT_TRUE(d.finite) << d.reason;
    EXPECT_HOLDS(d, Exact("8"));  // SIN^k is odd: the integral is that of 2
    // An integral near e^-400000000, far below what is written: the bounds move out to 0
    // and 2^-100000, and the midpoint is theirs (its own digits would not fit in memory).
    const ProofResult tiny = Proof("EXP(-20000*20000+Y)", kSquare, 1e-10, 0.5);
    EXPECT_TRUE(tiny.finite) << tiny.reason;
    EXPECT_EQ(tiny.lower, "0");
    EXPECT_EQ(tiny.midpoint.substr(0, 6), "5.0049") << tiny.midpoint;
}

TEST(Prove, AGaugeThatThrowsStopsIt) {
    for (const unsigned threads : {1u, 2u}) {
        std::atomic<int> calls = 0;
        ProofOptions o;
        o.relativeTolerance = 1e-14;
        o.threads = threads;
        const quadint::SetGaugeFn gauge = [&](std::uint64_t) {
            if (++calls == 3) throw std::runtime_error("closed");
        };
        try {
            Prove("ABS(X-Y)*EXP(X)", Corners(kSquare), '.', o, gauge);
            ADD_FAILURE() << "not stopped";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "closed");
        }
    }
}

TEST(Prove, TheGaugeRunsToItsEnd) {
    std::vector<std::uint64_t> positions;
    ProofOptions o;
    o.threads = 1;
    Prove("EXP(X*Y)", Corners(kSquare), '.', o, [&](std::uint64_t p) { positions.push_back(p); });
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), quadint::kGaugeEnd);
    for (std::size_t k = 1; k < positions.size(); ++k) EXPECT_LE(positions[k - 1], positions[k]);
}

}  // namespace
