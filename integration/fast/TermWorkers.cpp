#include "integration/fast/TermWorkers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>

namespace quadint {
namespace {

std::mutex trialsMutex;
WorkerTrials trials;

WorkerTrials CurrentTrials() {
    const std::lock_guard lock(trialsMutex);
    return trials;
}

// What adding one stored term costs the caller: the sum's extended additions, each
// waiting for the one before. The best of a few runs over a stretch of pairs.
double StoredTermNs() {
    StoredTerms terms;
    terms.form = Terms::Pairs;
    for (std::size_t k = 0; k < FastGrid::kMaxStretchNodes; ++k) {
        terms.hi[k] = 1.0 / static_cast<double>(k + 3);
        terms.lo[k] = 0;
    }
    const Stretch s{1, 0, FastGrid::kMaxStretchNodes - 1};
    double best = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 5; ++round) {
        LevelSums levels;
        const auto start = std::chrono::steady_clock::now();
        AddStoredTerms(terms, s, 0, levels, [] {});
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / FastGrid::kMaxStretchNodes);
    }
    return best;
}

}  // namespace

double CallerShare(double termNs, unsigned helpers) {
    static const double addNs = StoredTermNs();
    // The caller computes a share f of the stretches and adds the rest, each helper
    // computes (1 - f) / helpers: f T + (1 - f) a = (1 - f) T / helpers.
    const double perHelper = termNs / helpers;
    const double share = (perHelper - addNs) / (termNs + perHelper - addNs);
    return std::clamp(share, 0.0, 1.0 / (helpers + 1));
}

void SetWorkerTrials(const WorkerTrials& t) {
    const std::lock_guard lock(trialsMutex);
    trials = t;
}

TermWorkers::TermWorkers(const FastGrid& grid, unsigned helpers, std::uint64_t first,
                         double callerShare)
    : grid_(grid),
      perRow_(grid.StretchesPerRow()),
      count_((grid.shape().XCount + 1) * perRow_),
      ringSize_(std::min<std::uint64_t>(4 * (std::uint64_t{helpers} + 1), kMaxRing)),
      callerUnits_(std::clamp<std::uint64_t>(
          static_cast<std::uint64_t>(std::lround(callerShare * kShareUnits)), 1, kShareUnits)),
      ring_(new Slot[ringSize_]),
      claimed_(first),
      consumed_(first),
      trials_(CurrentTrials()) {
    std::fegetenv(&environment_);
    for (std::uint64_t k = 0; k < ringSize_; ++k)
        ring_[k].terms = StoredTerms(static_cast<std::size_t>(grid.StretchNodes()));
    try {
        for (unsigned h = 0; h < helpers; ++h) {
            if (h >= trials_.threadsThatStart)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            threads_.emplace_back([this] { Help(); });
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the caller computes what no helper takes.
    } catch (...) {
        Stop();
        throw;
    }
}

TermWorkers::~TermWorkers() {
    Stop();
}

void TermWorkers::Stop() {
    stop_.store(true);
    consumed_.store(count_);  // frees every slot: no helper waits any more
    consumed_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void TermWorkers::Help() {
    std::fesetenv(&environment_);
    FastGrid::Scratch scratch;
    try {
        if (trials_.scratchFails) throw std::bad_alloc();
        scratch = grid_.MakeScratch();
    } catch (...) {
        return;  // nothing taken yet: the others and the caller do the work
    }
    for (;;) {
        const std::uint64_t k = claimed_.fetch_add(1);
        if (k >= count_ || stop_.load()) return;
        if (CallersOwn(k)) continue;
        // Wait until the stretch's slot is free. The caller never waits for a slot, and
        // the stretch it waits for always has one, so this ends.
        for (std::uint64_t c = consumed_.load(std::memory_order_acquire); k >= c + ringSize_;
             c = consumed_.load(std::memory_order_acquire))
            consumed_.wait(c, std::memory_order_acquire);
        if (stop_.load()) return;
        Store(k, scratch, true);
    }
}

void TermWorkers::Store(std::uint64_t k, FastGrid::Scratch& scratch, bool byHelper) {
    if (byHelper && trials_.storeDelayMicroseconds != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(trials_.storeDelayMicroseconds));
    Slot& slot = ring_[k % ringSize_];
    try {
        slot.terms.form =
            grid_.StoreStretch(grid_.StretchOf(k / perRow_, k % perRow_), slot.terms.hi.get(),
                               slot.terms.lo.get(), slot.terms.extended.get(), scratch);
    } catch (...) {
        slot.terms.form = Terms::Unverified;  // the caller redoes it
    }
    slot.ready.store(k, std::memory_order_release);
    slot.ready.notify_all();
}

const StoredTerms* TermWorkers::Next(std::uint64_t k, FastGrid::Scratch& scratch) {
    if (CallersOwn(k)) return nullptr;
    Slot& slot = ring_[k % ringSize_];
    for (;;) {
        const std::uint64_t ready = slot.ready.load(std::memory_order_acquire);
        if (ready == k) return &slot.terms;
        // Not started by any helper: the caller takes it (all stretches below k are
        // done with, so none between claimed_ and k is with a helper).
        std::uint64_t c = claimed_.load();
        while (c <= k)
            if (claimed_.compare_exchange_weak(c, k + 1)) return nullptr;
        // A helper has it. Store the next stretch nobody has taken meanwhile, if its slot
        // is free (slots up to k + ringSize_ are: every stretch below k is done with).
        if (c < count_ && c < k + ringSize_) {
            if (claimed_.compare_exchange_strong(c, c + 1) && !CallersOwn(c))
                Store(c, scratch, false);
            continue;
        }
        slot.ready.wait(ready, std::memory_order_acquire);
    }
}

void TermWorkers::Done(std::uint64_t k) {
    consumed_.store(k + 1, std::memory_order_release);
    consumed_.notify_all();
}

}  // namespace quadint
