// The build without Arb: everything else works, a proof says it is not available.
#include "platform/Exceptions.h"
#include "proof/Prove.h"

namespace quadint::proof {

bool ProofAvailable() {
    return false;
}

ProofResult Prove(std::string_view, const FieldTexts&, char, const ProofOptions&,
                  const SetGaugeFn&) {
    throw platform::Exception(
        "Proven enclosures are not available: this quadint was built without the Arb library");
}

}  // namespace quadint::proof
