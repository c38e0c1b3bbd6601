// Prove for the modules that load the proof (quadint-cli's, Python's): no exception may
// cross a module's edge, so every one the proof raises becomes its text.
#include <exception>
#include <new>

#include "proof/Prove.h"

namespace quadint::proof {

bool ProveCaught(std::string_view formula, const FieldTexts& fields, char decimalSeparator,
                 const ProofOptions& options, const SetGaugeFn& gauge, ProofResult& result,
                 std::string& error, std::string_view unknownError) {
    try {
        result = Prove(formula, fields, decimalSeparator, options, gauge);
        return true;
    } catch (const std::bad_alloc&) {
        error = "Out of memory";
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = unknownError;
    }
    return false;
}

}  // namespace quadint::proof
