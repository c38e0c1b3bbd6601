/*
 * Spreads the cells of one round over the calling thread and helper threads, which claim tasks
 * through a shared atomic index. Evaluate first works alone and times its tasks, and publishes the
 * round to the helpers only if the rest looks long enough. Each thread evaluates with its own
 * Evaluator, so the threads share just the round's atomics and the fields under mutex_. The Round
 * lives on the caller's stack, so Evaluate must not return or throw before busy_ is back to zero.
 */
#include "integration/adaptive/CellWorkers.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "integration/adaptive/TreeCopy.h"
#include "integration/refine/NodeValues.h"

namespace quadint::adaptive {
namespace {

constexpr const GaussKronrodRule& kRule = kGaussKronrod;
// How often the waiting caller reports progress (and so may be stopped).
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

bool IsGauss(std::size_t k) {
    return kRule.gaussWeight[k] != 0;
}

}  // namespace

// The member order matters: copy is initialised before values, which is built from copy->root(),
// and is destroyed after it.
struct CellWorkers::Evaluator {
    Evaluator(Valfxy::ElemDrzewa* tree, Precision precision) : values(tree, precision) {}
    Evaluator(std::unique_ptr<TreeCopy> own, Precision precision)
        : copy(std::move(own)), values(copy->root(), precision) {}

    std::unique_ptr<TreeCopy> copy;  // none for the calling thread, which has the tree
    refine::NodeValues values;
};

namespace {

// The task's nodes row by row (u fixed), stopping at the first row that faults.
template <class AfterRow>
void EvaluateTask(CellTask& t, refine::NodeValues& values, std::atomic<std::uint64_t>& evaluated,
                  const std::atomic<bool>& stop, AfterRow&& afterRow) {
    const CellNodes n = NodesOf(t.box);
    long double etas[kKronrodPoints], out[kKronrodPoints];
    // Maps the packed output back to node columns, since a row may skip some: out[k] belongs to
    // column[k].
    std::size_t column[kKronrodPoints];
    for (std::size_t i = 0; i < kKronrodPoints; ++i) {
        std::size_t m = 0;
        if (t.twoNodes) {
            if (i != kTwoNodeRow && i != kKronrodPoints - 1 - kTwoNodeRow) continue;
            column[m] = kMiddleNode;
            etas[m++] = n.v[kMiddleNode];
        } else {
            for (std::size_t j = 0; j < kKronrodPoints; ++j) {
                // A row at a Gauss node takes every column, any other row only the Gauss columns.
                if (!IsGauss(i) && !IsGauss(j)) continue;  // not a node of the rule
                column[m] = j;
                etas[m++] = n.v[j];
            }
        }
        try {
            values.Row(*t.quadrilateral, n.u[i], {etas, m}, {out, m});
        } catch (...) {
            // The faulting row is neither stored nor counted, and the estimate stays at its
            // default, so fault must be checked before estimate is used.
            t.fault = std::current_exception();
            return;
        }
        for (std::size_t k = 0; k < m; ++k) t.g[NodeIndex(i, column[k])] = out[k];
        evaluated.fetch_add(m, std::memory_order_relaxed);
        afterRow();
        // Leaves the task without an estimate, which no caller sees as a result: stop is set only
        // when Evaluate is going to rethrow.
        if (stop.load(std::memory_order_relaxed)) return;
    }
    t.estimate = t.twoNodes ? EstimateTwoNodes(t.box, t.g) : EstimateCell(t.box, t.g);
}

}  // namespace

CellWorkers::CellWorkers(Valfxy::ElemDrzewa* tree, unsigned threads, Precision precision)
    : tree_(tree),
      threads_(threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency())),
      precision_(precision),
      own_(std::make_unique<Evaluator>(tree, precision)) {}

CellWorkers::~CellWorkers() {
    {
        // Setting quit_ under the mutex keeps a helper from testing it, missing the notification
        // and then sleeping for good.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void CellWorkers::StartHelpers() {
    started_ = true;
    const unsigned wanted = threads_ - 1;
    helperEvaluators_.reserve(wanted);
    helpers_.reserve(wanted);
    for (unsigned k = 0; k < wanted; ++k) {
        try {
            helperEvaluators_.push_back(
                std::make_unique<Evaluator>(std::make_unique<TreeCopy>(tree_), precision_));
            helpers_.emplace_back([this, e = helperEvaluators_.back().get()] { Help(*e); });
        } catch (const std::system_error&) {
            helperEvaluators_.pop_back();
            break;
        } catch (const std::bad_alloc&) {
            // Tells whether the evaluator was already added: with two helpers running, sizes 3 and
            // 2 mean the thread failed and its evaluator goes, while 2 and 2 mean nothing was
            // added.
            if (helperEvaluators_.size() > helpers_.size()) helperEvaluators_.pop_back();
            break;
        }
    }
}

void CellWorkers::Work(Round& round, Evaluator& evaluator, const std::function<void()>& afterRow) {
    for (;;) {
        if (round.stop.load(std::memory_order_relaxed)) return;
        // Each index goes to one thread. The counter may run past the task count, as every thread
        // that finds nothing left still adds one.
        const std::size_t k = round.next.fetch_add(1, std::memory_order_relaxed);
        if (k >= round.tasks.size()) return;
        EvaluateTask(round.tasks[k], evaluator.values, round.evaluated, round.stop, afterRow);
    }
}

void CellWorkers::Help(Evaluator& evaluator) {
    std::unique_lock lock(mutex_);
    std::uint64_t seen = 0;
    for (;;) {
        // The generation keeps a helper from rejoining a round it has finished while round_ is
        // still set, and tells rounds apart even at the same stack address.
        wake_.wait(lock, [&] { return quit_ || (round_ != nullptr && generation_ != seen); });
        if (quit_) return;
        seen = generation_;
        Round& round = *round_;
        ++busy_;
        lock.unlock();
        Work(round, evaluator, [] {});
        lock.lock();
        // Taking the mutex here also makes the helper's task results visible to the caller, as the
        // atomics are all relaxed.
        if (--busy_ == 0) idle_.notify_all();
    }
}

void CellWorkers::Evaluate(std::span<CellTask> tasks, const CellProgressFn& progress) {
    Round round;
    round.tasks = tasks;
    // The caller's progress reports: the first exception stops the round.
    std::exception_ptr stopped;
    auto report = [&] {
        if (stopped) return;
        try {
            progress(round.evaluated.load(std::memory_order_relaxed));
        } catch (...) {
            stopped = std::current_exception();
            round.stop.store(true, std::memory_order_relaxed);
        }
    };

    // Until the round is worth sharing, the caller takes its tasks alone, timing them.
    bool shared = false;
    while (!shared && !round.stop.load(std::memory_order_relaxed)) {
        const std::size_t left = tasks.size() - round.next.load(std::memory_order_relaxed);
        if (left == 0) break;
        // With 0.3 ms a task, five tasks left (1.5 ms) are shared and three (0.9 ms) are not. A
        // first call has no timing yet, so its first task is always done alone.
        if (threads_ > 1 && left >= 2 && secondsPerTask_ >= 0 &&
            static_cast<double>(left) * secondsPerTask_ > kShareAbove) {
            if (!started_) StartHelpers();
            if (helpers_.empty()) {
                secondsPerTask_ = -2;  // none could start: never again
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                round_ = &round;
                ++generation_;
            }
            wake_.notify_all();
            shared = true;
            break;
        }
        const std::size_t k = round.next.fetch_add(1, std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        EvaluateTask(tasks[k], own_->values, round.evaluated, round.stop, report);
        // Keeps the -2 mark, so that sharing is not tried again.
        if (secondsPerTask_ != -2)
            secondsPerTask_ =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (shared) {
        Work(round, *own_, report);
        std::unique_lock lock(mutex_);
        // Helpers read round_ and raise busy_ under this same mutex, so once it is null and busy_
        // is zero no thread can still reach the round.
        round_ = nullptr;  // helpers that wake late stay out
        while (busy_ > 0) {
            idle_.wait_for(lock, kWaitSlice);
            if (busy_ == 0) break;
            // Progress runs unlocked because helpers need the mutex to lower busy_. If it throws,
            // the loop still waits for them.
            lock.unlock();
            report();
            lock.lock();
        }
    }
    if (stopped) std::rethrow_exception(stopped);
    // Reports the final total, even for an empty round, and may itself stop the call.
    report();
    if (stopped) std::rethrow_exception(stopped);
}

}  // namespace quadint::adaptive
