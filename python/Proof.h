// A proof for Python: quadint::proof::Prove on the formula's text and the corners' exact
// decimal texts, its answer as a Result. The proof lives in an extension of its own,
// quadint._prove, imported on the first proof: loading Arb, FLINT and GMP takes tens of
// milliseconds, which every `import quadint` would pay otherwise.
#pragma once

#include <string>

#include "integration/Integration.h"
#include "python/ProveEntry.h"
#include "python/Result.h"
#include "python/Run.h"

namespace quadint::python {

// With the GIL: whether this build proves (it was built with Arb).
bool ProofAvailable();

// With the GIL: the entry, quadint._prove imported on first use. Raises RuntimeError
// in a build without Arb.
ProveEntry LoadProof();

struct ProofAnswer {
    Result result;
    bool noIntegral = false;  // the integral may not exist: reason says where
};

// Without the GIL. `formula` in Windows-1250, already compiled once (its errors raised
// as Python's). A refusal (the integral may not exist) comes back with noIntegral set,
// to be raised with the GIL held. Raises what proof::Prove raises as platform::Exception;
// when the gauge throws, the same exception once the proof has stopped.
ProofAnswer RunProof(ProveEntry prove, const std::string& formula, const Request& request,
                     const SetGaugeFn& gauge);

}  // namespace quadint::python
