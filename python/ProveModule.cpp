// quadint._prove: the proof (Arb, FLINT, GMP) in an extension of its own, which
// quadint._quadint imports on the first prove=True. Its entry is a capsule (Proof.h).
#include <pybind11/pybind11.h>

#include "python/ProveEntry.h"

namespace {

bool Run(std::string_view formula, const quadint::FieldTexts& fields,
         const quadint::proof::ProofOptions& options, const quadint::SetGaugeFn& gauge,
         quadint::proof::ProofResult& result, std::string& error) {
    // The module's corner texts are written with '.'.
    return quadint::proof::ProveCaught(formula, fields, '.', options, gauge, result, error,
                                       "the proof was stopped");
}

}  // namespace

PYBIND11_MODULE(_prove, m) {
    namespace py = pybind11;
    m.doc() = "quadint's proof, loaded on the first prove=True.";
    const quadint::python::ProveEntry entry = &Run;
    m.attr("run") = py::capsule(reinterpret_cast<void*>(entry), quadint::python::kProveCapsule);
    m.attr("available") = quadint::proof::ProofAvailable();
}
