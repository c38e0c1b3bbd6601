// The proof module behind --prove (quadint-prove.so) and the one entry quadint-cli looks
// up in it: the proof links Arb, FLINT and GMP, whose loading would double the start of
// every run that does not prove.
#pragma once

#include <string>
#include <string_view>

#include "integration/Calculation.h"
#include "integration/Integration.h"
#include "proof/Prove.h"

// proof::Prove with its error as text: true when it returned a result.
extern "C" bool quadint_prove_run(std::string_view formula, const quadint::FieldTexts& fields,
                                  char decimalSeparator,
                                  const quadint::proof::ProofOptions& options,
                                  const quadint::SetGaugeFn& gauge,
                                  quadint::proof::ProofResult& result, std::string& error);

inline constexpr const char* kProveEntryName = "quadint_prove_run";
