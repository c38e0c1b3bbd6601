// A proven enclosure in words for the window's estimate line and its tooltip, in the
// console's notation. No GUI here.
#pragma once

#include <string>

#include "proof/Prove.h"

namespace quadint {

// "Proven: 0.25 ± 0 [0.25, 0.25]" (the console's --prove line, the locale's separator;
// with a decimal comma the bounds are parted by "; "). An enclosure wider than asked:
// "0.33 ± 1.2E-5 [...] (not proven: the budget of 10 s ended first ...)". No finite
// enclosure: the reason as the console and the error display show it, "f may be
// unbounded ... may not exist." (Refused tells which.)
std::string ProofLine(const proof::ProofResult& r, char decimalSeparator);

// Whether the line is a refusal: no enclosure at all.
bool Refused(const proof::ProofResult& r);

// The tooltip's account of it: what is proven and how the proof went.
std::string ProofDetail(const proof::ProofResult& r, const proof::ProofOptions& options,
                        char decimalSeparator);

}  // namespace quadint
