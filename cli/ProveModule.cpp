// --prove in a module of its own that quadint-cli loads only when asked for a proof.
#include "cli/ProveModule.h"

#include "proof/Prove.h"

extern "C" [[gnu::visibility("default")]] bool quadint_prove_run(
    std::string_view formula, const quadint::FieldTexts& fields, char decimalSeparator,
    const quadint::proof::ProofOptions& options, const quadint::SetGaugeFn& gauge,
    quadint::proof::ProofResult& result, std::string& error) {
    // The loader turns the text into its own (every error the proof raises is shown by
    // its text alone).
    return quadint::proof::ProveCaught(formula, fields, decimalSeparator, options, gauge, result,
                                       error, "quadint-cli: the proof failed");
}
