// quadint-cli --prove: the proven enclosure, printed on one line or as JSON.
#pragma once

#include <string>

#include "cli/Cli.h"
#include "cli/Options.h"
#include "integration/Calculation.h"
#include "proof/Prove.h"

namespace quadint::cli {

// `formula` and `fields` in Windows-1250, as the engine reads them. Returns the exit
// status; raises what the compiler, the conversions and the region raise.
int RunProven(const Options& options, const std::string& formula, const FieldTexts& fields,
              const Console& console);

// "0.333333333333333 ± 1.2E-17 [0.33333333333333331, 0.33333333333333336]", the
// separator the locale's; with a decimal comma the bounds are parted by "; ".
std::string ProvenLine(const proof::ProofResult& r, char decimalSeparator);

// One line of JSON: the bounds as decimal strings ('.'), null when not finite.
std::string ProvenJson(const proof::ProofResult& r);

}  // namespace quadint::cli
