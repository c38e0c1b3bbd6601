/*
 * Runs a proof through a function pointer taken from the quadint._prove extension and maps the
 * answer onto Result. ProofAvailable and LoadProof go through Python's import system and need the
 * GIL, while RunProof itself works on C++ values.
 */
#include "python/Proof.h"

#include <exception>

#include "platform/Exceptions.h"

namespace py = pybind11;

namespace quadint::python {

bool ProofAvailable() {
    return py::module_::import("quadint._prove").attr("available").cast<bool>();
}

ProveEntry LoadProof() {
    static ProveEntry entry = nullptr;
    // The pointer is stored only after a successful load, so a failed attempt is repeated on the
    // next call.
    if (entry) return entry;
    if (!ProofAvailable())
        throw std::runtime_error(
            "proving is not available: this quadint was built without the Arb library");
    // ProofAvailable has already imported quadint._prove, so the dotted name resolves. The capsule
    // must carry this same name, or the import fails.
    void* pointer = PyCapsule_Import(kProveCapsule, 0);
    if (!pointer) throw py::error_already_set();
    entry = reinterpret_cast<ProveEntry>(pointer);
    return entry;
}

ProofAnswer RunProof(ProveEntry prove, const std::string& formula, const Request& request,
                     const SetGaugeFn& gauge) {
    proof::ProofOptions options;
    // A tolerance or time limit that was not given leaves the default in options.
    if (request.tolerance) options.relativeTolerance = static_cast<double>(*request.tolerance);
    options.absoluteTolerance = static_cast<double>(request.absoluteTolerance);
    if (request.maxSeconds) options.maxSeconds = *request.maxSeconds;
    options.threads = request.threads;

    // The gauge's exception is kept here and thrown again once the proof is out of the
    // other extension, which turns any exception into text.
    std::exception_ptr stopped;
    const SetGaugeFn keep = [&](std::uint64_t position) {
        try {
            gauge(position);
        } catch (...) {
            stopped = std::current_exception();
            throw;
        }
    };
    proof::ProofResult r;
    std::string error;
    const bool done = prove(formula, request.cornerTexts, options, keep, r, error);
    // Tested before done: a stopped proof may also report failure, and throwing its text would
    // hide the original exception, such as Stopped, from the caller's handler.
    if (stopped) std::rethrow_exception(stopped);
    if (!done) throw platform::Exception(error);

    ProofAnswer answer;
    answer.noIntegral = r.status == proof::ProofStatus::NoIntegral;
    Result& result = answer.result;
    result.region = r.region;
    result.cells = r.cells;
    result.reason = r.reason;
    // Having proof set is what marks this Result as a proof for the Python getters.
    ProofFields& p = result.proof.emplace();
    p.finite = r.finite;
    p.lower = r.lower;
    p.upper = r.upper;
    p.midpoint = r.midpoint;
    p.radius = r.radius;
    p.proven = r.status == proof::ProofStatus::Proven;
    p.evaluated = r.evaluated;
    p.precision = r.precision;
    p.seconds = r.seconds;
    p.tolerance = r.goalWidth;
    return answer;
}

}  // namespace quadint::python
