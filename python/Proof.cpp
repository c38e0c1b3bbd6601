#include "python/Proof.h"

#include "proof/Prove.h"

namespace quadint::python {

bool ProofAvailable() {
    return proof::ProofAvailable();
}

ProofAnswer RunProof(const std::string& formula, const Request& request, const SetGaugeFn& gauge) {
    proof::ProofOptions options;
    if (request.tolerance) options.relativeTolerance = static_cast<double>(*request.tolerance);
    options.absoluteTolerance = static_cast<double>(request.absoluteTolerance);
    if (request.maxSeconds) options.maxSeconds = *request.maxSeconds;
    options.threads = request.threads;
    const proof::ProofResult r = proof::Prove(formula, request.cornerTexts, '.', options, gauge);

    ProofAnswer answer;
    answer.noIntegral = r.status == proof::ProofStatus::NoIntegral;
    Result& result = answer.result;
    result.region = r.region;
    result.cells = r.cells;
    result.reason = r.reason;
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
