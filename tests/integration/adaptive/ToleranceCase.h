// A row of the adaptive rule's tolerance tables: an integral with its reference, and how
// cheaply it must be reached.
#pragma once

#include <cstdint>
#include <ostream>

#include "integration/Integration.h"

namespace adaptive_test {

struct Case {
    const char* name;
    const char* formula;
    quadint::Corners corners;
    long double tolerance;
    long double reference;
    // Must reach the tolerance within this many evaluations; 0: the run may end without
    // reaching it, but never claim what it did not reach.
    std::uint64_t reachWithin;
};

inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace adaptive_test
