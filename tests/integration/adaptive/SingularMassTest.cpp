// The mass of |f J| over a cell where f is unbounded (SingularMass.h): an integrable
// singularity gets a bound at least the exact integral of |f| and within a small factor
// of it; a pole, a part where f is undefined, get none. References exact or from
// References.py (mpmath).
#include <optional>

#include <gtest/gtest.h>

#include "formula/OwnedTree.h"
#include "integration/Integration.h"
#include "integration/adaptive/SingularMass.h"
#include "integration/cells/AnalyseCell.h"

namespace {

using quadint::adaptive::ParameterBox;
using quadint::adaptive::SingularMass;

constexpr quadint::Corners kUnitSquare{0, 0, 1, 0, 1, 1, 0, 1};

std::optional<SingularMass> MassOverTheSquare(const char* formula) {
    const Valfxy::OwnedTree tree(formula);
    const auto program = quadint::cells::CellProgram::Compile(tree.root());
    const auto analyse = [&](const ParameterBox& b) {
        return quadint::cells::AnalyseCell(program, kUnitSquare, b.u0, b.u1, b.v0, b.v1);
    };
    const ParameterBox whole{-1, 1, -1, 1};
    return quadint::adaptive::BoundSingularMass(analyse, whole, analyse(whole));
}

struct IntegrableCase {
    const char* formula;
    long double absoluteIntegral;  // of |f| over [0, 1]^2
};

TEST(SingularMass, BoundsAnIntegrableSingularityWithinAFewTimesItsMass) {
    const IntegrableCase cases[] = {
        {"LN(X)", 1},
        {"1/SQRT(X)", 2},
        {"1/SQRT(X+Y)", 1.104569499661586796804503264559195L},
        {"LN(ABS(X-0.7071067811865476))", 1.604721937159285099916106325237940L},
        {"SIN(X)/X", 0.9460830703671830149413533138231797L},
        // A point on the cell's cuts (the middle of a side, the centre): the halves
        // that leave fewer parts unbounded are strips along it, whose mass never
        // shrinks; squares about the point show the decay.
        {"1/SQRT((X-0.5)*(X-0.5)+Y*Y)", 2.406059125298017237488794567121842L},
        {"1/SQRT((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5))", 3.525494348078172100930437299919169L},
    };
    for (const auto& c : cases) {
        const std::optional<SingularMass> mass = MassOverTheSquare(c.formula);
        ASSERT_TRUE(mass.has_value()) << c.formula;
        EXPECT_GE(mass->bound, c.absoluteIntegral) << c.formula;
        EXPECT_LE(mass->bound, 4 * c.absoluteIntegral) << c.formula;
    }
}

TEST(SingularMass, NoBoundForPolesOrUndefinedParts) {
    for (const char* formula :
         {"1/X", "1/(X-0.3)", "1/((X-0.3)*(X-0.3)+(Y-0.6)*(Y-0.6))", "1/(X*X)", "LN(X-0.5)",
          "SQRT(0.5-X)/(X-0.3)", "1/((X-0.5)*(X-0.5)+(Y-0.5)*(Y-0.5))"})
        EXPECT_FALSE(MassOverTheSquare(formula).has_value()) << formula;
}

}  // namespace
