/*
 * Runs batches of indexed work on threads that live as long as the pool. Run fills the batch
 * fields, then raises generation_ under the mutex to wake the helpers, and caller and helpers draw
 * indices from one atomic counter until it passes the count or abandon_ is set. Run leaves only
 * once busy_ is back at 0, so batches never overlap.
 */
#include "proof/Workers.h"

#include <flint/flint.h>

namespace quadint::proof {

Workers::Workers(unsigned threads) {
    for (unsigned t = 1; t < threads; ++t) helpers_.emplace_back([this, t] { Help(t); });
}

Workers::~Workers() {
    {
        // Set under the mutex, so that a helper between testing its condition and going to sleep
        // cannot miss the wake-up.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void Workers::Take(unsigned thread) {
    for (;;) {
        if (abandon_.load(std::memory_order_relaxed)) return;
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) return;
        try {
            (*work_)(thread, i);
        } catch (...) {
            std::lock_guard lock(mutex_);
            // The first exception is kept and later ones are dropped.
            if (!failure_) failure_ = std::current_exception();
            abandon_ = true;
        }
    }
}

void Workers::Help(unsigned thread) {
    std::size_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Comparing generations lets a helper that starts late still join the batch, for which
            // busy_ already counts it.
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_) break;
            seen = generation_;
        }
        Take(thread);
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        done_.notify_all();
    }
    // Arb keeps caches per thread.
    flint_cleanup();
}

bool Workers::Run(std::size_t count, const std::function<void(unsigned, std::size_t)>& work,
                  const std::function<bool()>& stop) {
    work_ = &work;
    count_ = count;
    next_ = 0;
    abandon_ = false;
    failure_ = nullptr;
    // Without helpers, or for a single item, the caller does everything and the helpers stay
    // asleep.
    const bool helped = !helpers_.empty() && count > 1;
    if (helped) {
        {
            std::lock_guard lock(mutex_);
            busy_ = static_cast<unsigned>(helpers_.size());
            ++generation_;
        }
        wake_.notify_all();
    }
    std::exception_ptr stopFailure;
    for (;;) {
        try {
            if (stop()) {
                abandon_ = true;
                break;
            }
        } catch (...) {
            stopFailure = std::current_exception();
            abandon_ = true;
            break;
        }
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_ || abandon_) break;
        try {
            work(0, i);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            abandon_ = true;
            break;
        }
    }
    if (helped) {
        std::unique_lock lock(mutex_);
        // The batch fields and the caller's work object must outlive the last helper's use of
        // them.
        done_.wait(lock, [&] { return busy_ == 0; });
    }
    work_ = nullptr;
    if (stopFailure) std::rethrow_exception(stopFailure);
    if (failure_) std::rethrow_exception(failure_);
    return !abandon_;
}

}  // namespace quadint::proof
