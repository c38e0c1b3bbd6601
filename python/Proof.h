// A proof for Python: quadint::proof::Prove on the formula's text and the corners' exact
// decimal texts, its answer as a Result.
#pragma once

#include <string>

#include "integration/Integration.h"
#include "python/Result.h"
#include "python/Run.h"

namespace quadint::python {

// Whether this build proves (it was built with Arb).
bool ProofAvailable();

// Without the GIL. `formula` in Windows-1250, already compiled once (its errors raised
// as Python's). A refusal (the integral may not exist) comes back with noIntegral set,
// to be raised with the GIL held. Raises what proof::Prove raises; the gauge may throw
// to stop.
struct ProofAnswer {
    Result result;
    bool noIntegral = false;
};
ProofAnswer RunProof(const std::string& formula, const Request& request, const SetGaugeFn& gauge);

}  // namespace quadint::python
