// --prove in a module of its own that quadint-cli loads only when asked for a proof.
#include "cli/ProveModule.h"

#include <exception>
#include <new>

extern "C" [[gnu::visibility("default")]] bool quadint_prove_run(
    std::string_view formula, const quadint::FieldTexts& fields, char decimalSeparator,
    const quadint::proof::ProofOptions& options, const quadint::SetGaugeFn& gauge,
    quadint::proof::ProofResult& result, std::string& error) {
    // No exception crosses the module's edge: the loader turns the text into its own
    // (every error the proof raises is shown by its text alone).
    try {
        result = quadint::proof::Prove(formula, fields, decimalSeparator, options, gauge);
        return true;
    } catch (const std::bad_alloc&) {
        error = "Out of memory";
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "quadint-cli: the proof failed";
    }
    return false;
}
