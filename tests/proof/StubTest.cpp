// The build without Arb: a proof says it is not available, and nothing else changes.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "proof/Prove.h"

TEST(ProofStub, SaysItIsNotAvailable) {
    EXPECT_FALSE(quadint::proof::ProofAvailable());
    try {
        quadint::proof::Prove("X", {}, '.', {});
        ADD_FAILURE() << "no refusal";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Proven enclosures are not available: this quadint was built without the Arb "
                  "library");
    }
}
