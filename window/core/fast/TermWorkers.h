// Threads that compute the terms of the grid's stretches ahead of the summation. The
// calling thread keeps the plain algorithm's order: it takes the stretches one by one,
// adds their terms to the sum, processes the messages and moves the gauge. Of every
// (helpers + 1) stretches it computes one itself, adding as it goes (cheapest: nothing
// stored); the helpers store the terms of the others in a bounded ring of slots, each
// with its own scratch, and the caller only adds them. A helper stretch that no helper
// has started when the caller reaches it, the caller computes itself; and rather than
// wait for a helper, it stores a later helper stretch itself (cores are not always
// equally fast).
#pragma once

#include <atomic>
#include <cfenv>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "window/core/fast/FastGrid.h"
#include "window/core/fast/StoredTerms.h"

namespace quadint {

// What tests make the helpers do, to reach the branches a healthy machine seldom takes:
// read when an integration starts its helpers. Not for the programs.
struct WorkerTrials {
    unsigned threadsThatStart = ~0u;      // later helpers fail to start, as when the
                                          // system refuses a thread
    bool scratchFails = false;            // no helper gets its memory
    unsigned storeDelayMicroseconds = 0;  // helpers pause before each stretch they store,
                                          // so the caller overtakes them
};
void SetWorkerTrials(const WorkerTrials& trials);

class TermWorkers {
  public:
    // Stretch k is the grid's (k % StretchesPerRow())-th stretch of row
    // k / StretchesPerRow(); their count must fit 64 bits with room to spare.
    TermWorkers(const FastGrid& grid, unsigned helpers);
    ~TermWorkers();  // stops the helpers and waits for them
    TermWorkers(const TermWorkers&) = delete;
    TermWorkers& operator=(const TermWorkers&) = delete;

    // The terms of stretch k, the next in order, once they are stored; null when the
    // caller is to compute it. `scratch` serves the caller while it waits.
    const StoredTerms* Next(std::uint64_t k, FastGrid::Scratch& scratch);

    // The caller is done with stretch k.
    void Done(std::uint64_t k);

  private:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    // Stretches stored ahead at most: with many threads the slots' memory, not the
    // threads, sets the limit.
    static constexpr std::uint64_t kMaxRing = 64;

    struct Slot {
        StoredTerms terms;
        std::atomic<std::uint64_t> ready{kNone};  // the stretch whose terms it holds
    };

    bool CallersOwn(std::uint64_t k) const { return k % period_ == 0; }
    void Help();
    void Store(std::uint64_t k, FastGrid::Scratch& scratch, bool byHelper);
    void Stop();

    const FastGrid& grid_;
    const std::uint64_t perRow_;
    const std::uint64_t count_;  // stretches in the grid
    const std::uint64_t ringSize_;
    std::uint64_t period_ = 1;  // the caller's own stretches are the multiples of it
    std::unique_ptr<Slot[]> ring_;
    std::fenv_t environment_;                // the caller's rounding and precision, for the helpers
    std::atomic<std::uint64_t> claimed_{0};  // no helper takes a stretch below it
    std::atomic<std::uint64_t> consumed_{0};  // stretches below it are done with
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
    WorkerTrials trials_;
};

}  // namespace quadint
