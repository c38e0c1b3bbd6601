// --prove in a build without Arb: the proof library is the stub that says so, and small
// enough to link into the program.
#include "cli/Proving.h"

namespace quadint::cli {

void UseProveModule(const std::string&) {}

proof::ProofResult RunProof(std::string_view formula, const FieldTexts& fields,
                            char decimalSeparator, const proof::ProofOptions& options,
                            const SetGaugeFn& gauge) {
    return proof::Prove(formula, fields, decimalSeparator, options, gauge);
}

}  // namespace quadint::cli
