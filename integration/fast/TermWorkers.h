// Threads that compute the terms of the grid's stretches ahead of the summation. The
// calling thread keeps the plain algorithm's order: it takes the stretches one by one,
// adds their terms to the sum, processes the messages and moves the gauge. A share of
// the stretches, spread evenly, it computes itself, adding as it goes (cheapest: nothing
// stored); the helpers store the terms of the others in a bounded ring of slots, each
// with its own scratch, and the caller only adds them. Adding a stored term costs the
// caller a little too (one extended addition waiting for the one before it), so its
// share is a little below an equal one, the less the cheaper a term (CallerShare). A
// helper stretch that no helper has started when the caller reaches it, the caller
// computes itself; and rather than wait for a helper, it stores a later helper stretch
// itself (cores are not always equally fast).
#pragma once

#include <atomic>
#include <cfenv>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "integration/fast/FastGrid.h"
#include "integration/fast/StoredTerms.h"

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

// The share of the stretches the caller computes itself when a term costs `termNs`
// nanoseconds to compute and add (and the caller pays what adding a stored term costs on
// this processor, measured once per process): so much that it finishes with the helpers.
double CallerShare(double termNs, unsigned helpers);

class TermWorkers {
  public:
    // Stretch k is the grid's (k % StretchesPerRow())-th stretch of row
    // k / StretchesPerRow(); their count must fit 64 bits with room to spare. Those below
    // `first` are done with; of the others the caller computes `callerShare` (0 to 1).
    TermWorkers(const FastGrid& grid, unsigned helpers, std::uint64_t first, double callerShare);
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
        StoredTerms terms{0};  // sized for the grid's stretches when the ring is made
        std::atomic<std::uint64_t> ready{kNone};  // the stretch whose terms it holds
    };

    // Shares in 64ths: the caller's stretches are those where the multiples of its share
    // pass a whole number.
    static constexpr std::uint64_t kShareUnits = 64;
    bool CallersOwn(std::uint64_t k) const {
        return (k + 1) * callerUnits_ / kShareUnits > k * callerUnits_ / kShareUnits;
    }
    void Help();
    void Store(std::uint64_t k, FastGrid::Scratch& scratch, bool byHelper);
    void Stop();

    const FastGrid& grid_;
    const std::uint64_t perRow_;
    const std::uint64_t count_;  // stretches in the grid
    const std::uint64_t ringSize_;
    std::uint64_t callerUnits_;  // the caller's share, 1 to kShareUnits
    std::unique_ptr<Slot[]> ring_;
    std::fenv_t environment_;              // the caller's rounding and precision, for the helpers
    std::atomic<std::uint64_t> claimed_;   // no helper takes a stretch below it
    std::atomic<std::uint64_t> consumed_;  // stretches below it are done with
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
    WorkerTrials trials_;
};

}  // namespace quadint
