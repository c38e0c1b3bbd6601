// How quadint-cli reaches the proof: through its module where Arb is built in, so that
// only --prove loads it; directly where the proof is the stub that says it is missing.
#pragma once

#include <string>
#include <string_view>

#include "integration/Calculation.h"
#include "integration/Integration.h"
#include "proof/Prove.h"

namespace quadint::cli {

// proof::Prove; its errors raised as platform::Exception with their text.
proof::ProofResult RunProof(std::string_view formula, const FieldTexts& fields,
                            char decimalSeparator, const proof::ProofOptions& options,
                            const SetGaugeFn& gauge);

// The module to load instead of the one beside the program: for tests that run the
// console in their own process, whose program lies elsewhere.
void UseProveModule(const std::string& path);

}  // namespace quadint::cli
