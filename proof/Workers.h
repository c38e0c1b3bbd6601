// A small pool of helper threads for one proof: the calling thread and the helpers take
// the indices of a batch in turn until it is done or stopped. Each thread is told its
// number, so that it works with its own evaluator.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quadint::proof {

class Workers {
  public:
    // threads >= 1, the caller counted.
    explicit Workers(unsigned threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    unsigned count() const { return static_cast<unsigned>(helpers_.size()) + 1; }

    // Calls work(thread, index) for every index below `count`, the caller as thread 0,
    // until `stop` returns true (asked by the caller between its own items; the
    // helpers then finish the item they hold). `stop` may throw: the batch is abandoned
    // and the exception rethrown once every helper has let go. An exception from
    // `work` is rethrown the same way. Returns false when stopped.
    bool Run(std::size_t count, const std::function<void(unsigned, std::size_t)>& work,
             const std::function<bool()>& stop);

  private:
    void Help(unsigned thread);
    void Take(unsigned thread);

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::size_t generation_ = 0;
    bool quit_ = false;
    unsigned busy_ = 0;

    // The batch in progress.
    const std::function<void(unsigned, std::size_t)>* work_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> abandon_{false};
    std::exception_ptr failure_;
};

}  // namespace quadint::proof
