// Enclosures against values computed without quadint (references.py): every one must
// hold its reference and meet its tolerance.
#include <gtest/gtest.h>

#include "proof/Prove.h"
#include "tests/proof/ProofReferences.h"
#include "tests/proof/Rationals.h"

namespace {

using namespace proof_test;
using quadint::proof::ProofOptions;
using quadint::proof::ProofResult;
using quadint::proof::ProofStatus;

ProofResult Proof(const std::string& formula, const std::array<std::string, 8>& corners,
                  double tolerance) {
    ProofOptions o;
    o.relativeTolerance = tolerance;
    o.maxSeconds = 120;
    return quadint::proof::Prove(formula, Corners(corners), '.', o);
}

TEST(ProofReference, HoldsTheReferenceWithinTheTolerance) {
    for (const NumericReference& c : kNumeric) {
        const ProofResult r = Proof(c.formula, c.corners, c.tolerance);
        EXPECT_EQ(r.status, ProofStatus::Proven) << c.name << ": " << r.reason;
        EXPECT_HOLDS(r, Exact(c.value)) << " " << c.name;
        // The width against the reference's magnitude, which the enclosure's smallest
        // magnitude is at most.
        Rational limit = Exact(c.value);
        fmpq_abs(limit.get(), limit.get());
        fmpq_mul(limit.get(), limit.get(), FromDouble(c.tolerance).get());
        EXPECT_LE(fmpq_cmp(Width(r).get(), limit.get()), 0) << c.name;
    }
}

TEST(ProofReference, PolynomialsOverTheCornersAsWritten) {
    // So narrow that the corners rounded to binary, as the grid reads them, would give
    // an interval that misses the exact value: the enclosure must hold the integral
    // over the decimal corners, and not the one over their binary neighbours.
    for (const ExactReference& c : kExact) {
        const ProofResult r = Proof(c.formula, c.corners, 1e-24);
        EXPECT_EQ(r.status, ProofStatus::Proven) << c.name << ": " << r.reason;
        EXPECT_HOLDS(r, Exact(c.value)) << " " << c.name;
        EXPECT_FALSE(Holds(r, Exact(c.binary))) << c.name;
        EXPECT_GT(r.precision, 64) << c.name << ": no more precision was needed?";
    }
}

}  // namespace
