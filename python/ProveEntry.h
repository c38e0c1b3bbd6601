// The one entry of quadint._prove, the proof in an extension of its own (Proof.h).
#pragma once

#include <string>
#include <string_view>

#include "integration/Calculation.h"
#include "integration/Integration.h"
#include "proof/Prove.h"

namespace quadint::python {

// proof::Prove with its error as text: true when it returned a result. No exception
// crosses the edge of the extension. Given to quadint._quadint as a capsule named
// kProveCapsule.
using ProveEntry = bool (*)(std::string_view formula, const FieldTexts& fields,
                            const proof::ProofOptions& options, const SetGaugeFn& gauge,
                            proof::ProofResult& result, std::string& error);
inline constexpr const char* kProveCapsule = "quadint._prove.run";

}  // namespace quadint::python
