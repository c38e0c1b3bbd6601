// How the window proves: proof::Prove with its default tolerance and budget, available
// where this build has the Arb library. Tests put another in its place, as they do the
// error display's presenter: a build without Arb, a proof with a longer budget.
#pragma once

#include <functional>
#include <string_view>

#include "integration/Calculation.h"
#include "integration/Integration.h"
#include "proof/Prove.h"

namespace quadint {

struct Prover {
    using ProveFn = std::function<proof::ProofResult(
        std::string_view formula, const FieldTexts& fields, char decimalSeparator,
        const proof::ProofOptions& options, const SetGaugeFn& gauge)>;
    ProveFn prove;
    bool available = false;
    proof::ProofOptions options;
};

// proof::Prove, available when proof::ProofAvailable() says so.
Prover DefaultProver();

// The prover windows made from now on use.
const Prover& CurrentProver();

// Replaces it (one without `prove` restores the default) and returns the previous one.
Prover SetProver(Prover prover);

}  // namespace quadint
