// The process's memory as a leak check sees it: the heap's bytes in use and the
// resident size.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace memory_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

struct Usage {
    std::size_t heapInUse;  // bytes handed out and not yet freed, every thread's
    std::size_t resident;   // bytes of the process in memory
};

inline Usage Measure() {
    Usage usage{};
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks wait in the sanitizer's quarantine but no longer count here.
    usage.heapInUse = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    usage.heapInUse = heap.uordblks + heap.hblkhd;
#endif
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, residentPages = 0;
    statm >> pages >> residentPages;
    usage.resident = residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return usage;
}

}  // namespace memory_test
