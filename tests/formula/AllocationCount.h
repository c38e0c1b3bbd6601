// Counts the blocks the global operator new hands out and operator delete takes back,
// so that a test can tell that code released everything it made, in every build (the
// leak checker only runs under the sanitizer). AllocationCount.cpp replaces the global
// operators for the program that links it.
#pragma once

#include <cstddef>

namespace allocation_count {

// Blocks handed out and not yet released, every thread's.
std::size_t Live();

}  // namespace allocation_count
