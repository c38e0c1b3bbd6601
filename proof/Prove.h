// quadint's proven answer: an interval [lower, upper] that contains the exact integral
// of f over B, with the formula's numbers and the corners taken as the decimals
// written and PI as pi. No GUI and no Arb types here, so that the window, the console
// and other callers use it alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "integration/Calculation.h"
#include "integration/Integration.h"
#include "integration/Region.h"

namespace quadint::proof {

struct ProofOptions {
    double relativeTolerance = 1e-10;  // the width aimed at, against the smallest |value| in it
    double absoluteTolerance = 0;      // ... or this width, whichever is larger
    double maxSeconds = 10;            // the budget; the answer is proven whenever it ends
    unsigned threads = 0;              // 0: every core
};

enum class ProofStatus {
    Proven,      // [lower, upper] holds the integral and meets the tolerance
    NotProven,   // it holds the integral but is wider than asked, or f has no finite
                 // bound where this method looks (finite false): reason says why
    NoIntegral,  // f is undefined on part of B, or may be unbounded inside it: the
                 // integral may not exist; reason says where
};

struct ProofResult {
    ProofStatus status = ProofStatus::NotProven;
    bool finite = false;       // lower, upper, midpoint and radius hold
    std::string lower, upper;  // decimal texts rounded outward, '.' as the separator
    std::string midpoint;      // 15 significant digits, rounded to nearest
    std::string radius;        // 2 significant digits, rounded up: midpoint +- radius
                               // holds [lower, upper]
    std::string reason;        // empty when proven
    RegionKind region = RegionKind::Convex;
    std::uint64_t cells = 0;      // in the final subdivision
    std::uint64_t evaluated = 0;  // cells bounded in all
    double seconds = 0;
    int precision = 0;     // the highest working precision, in bits
    double goalWidth = 0;  // the width the tolerance asked for last
};

// Whether this build proves (it needs the Arb library).
bool ProofAvailable();

// Compiles `formula` (Windows-1250, as the window's field holds it), reads the corners of
// `fields` (their counts are not used), and encloses the integral. Raises, in the
// window's order, the compiler's platform::Exception, the corners' EConvertError, and
// platform::Exception with CrossedRegionMessage for a crossed B; without Arb,
// platform::Exception saying so. The gauge gets positions 0..kGaugeEnd and may throw to
// stop: the exception leaves once every helper thread has let go.
ProofResult Prove(std::string_view formula, const FieldTexts& fields, char decimalSeparator,
                  const ProofOptions& options, const SetGaugeFn& gauge = {});

// Prove with what it raises as text: true and `result`, or false and `error` (the
// exception's text; "Out of memory"; `unknownError` for anything else).
bool ProveCaught(std::string_view formula, const FieldTexts& fields, char decimalSeparator,
                 const ProofOptions& options, const SetGaugeFn& gauge, ProofResult& result,
                 std::string& error, std::string_view unknownError);

}  // namespace quadint::proof
