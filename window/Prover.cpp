/*
 * Keeps one process-wide prover, built from the defaults on first use; SetProver swaps it and
 * hands back the old one for restoring later.
 */
#include "window/Prover.h"

#include <utility>

namespace quadint {
namespace {

Prover& Current() {
    static Prover prover = DefaultProver();
    return prover;
}

}  // namespace

Prover DefaultProver() {
    return {proof::Prove, proof::ProofAvailable(), {}};
}

const Prover& CurrentProver() {
    return Current();
}

Prover SetProver(Prover prover) {
    if (!prover.prove) prover = DefaultProver();
    return std::exchange(Current(), std::move(prover));
}

}  // namespace quadint
