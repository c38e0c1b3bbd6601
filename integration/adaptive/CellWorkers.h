// Evaluates the cells of one round of the adaptive rule on several threads, and applies
// the rule to each. Each task is one cell; any thread may take any task, and a task's
// values depend on nothing else, so the results are the same bits for any number of
// threads. The calling thread works too, and alone reports progress; the others each
// evaluate their own copy of the formula (TreeCopy). A fault at a node (the plain
// algorithm's error) stays with its task, for the caller to raise in the tasks' order.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "formula/Valfxy.h"
#include "integration/Integration.h"
#include "integration/Rule.h"
#include "integration/adaptive/CellRule.h"

namespace quadint::adaptive {

struct CellTask {
    const Corners* quadrilateral = nullptr;
    ParameterBox box{};
    bool twoNodes = false;  // the two-node rule (EstimateTwoNodes) in place of the pair
    std::array<long double, kCellNodes> g{};  // the values, at NodeIndex(i, j)
    CellEstimate estimate;                    // the rule on them
    std::exception_ptr fault;                 // what the evaluation raised

    std::uint64_t Evaluations() const { return twoNodes ? kTwoNodes : kRuleNodes; }
};

// Reports the evaluations done so far in this call; may throw to stop the call.
using CellProgressFn = std::function<void(std::uint64_t evaluations)>;

class CellWorkers {
  public:
    // `threads` counts the calling thread; 0 means one per core. Helpers start with the
    // first round worth sharing (a thread the system refuses is done without).
    CellWorkers(Valfxy::ElemDrzewa* tree, unsigned threads,
                Precision precision = Precision::Extended);
    ~CellWorkers();  // stops the helpers and waits for them
    CellWorkers(const CellWorkers&) = delete;
    CellWorkers& operator=(const CellWorkers&) = delete;

    // Evaluates every task. The round is shared with the helpers when what is left of it
    // would take the calling thread alone longer than kShareAbove (timed on its own tasks:
    // waking a helper, and waiting for one the system has not run yet, cost about as much
    // as a small round); which thread evaluates a task changes none of its bits. When
    // `progress` throws, the helpers leave their tasks at the next row and the exception
    // leaves once every helper is idle again.
    void Evaluate(std::span<CellTask> tasks, const CellProgressFn& progress);

    static constexpr double kShareAbove = 1e-3;  // seconds

  private:
    struct Evaluator;
    struct Round {
        std::span<CellTask> tasks;
        std::atomic<std::size_t> next{0};
        std::atomic<std::uint64_t> evaluated{0};
        std::atomic<bool> stop{false};
    };

    void StartHelpers();
    void Help(Evaluator& evaluator);
    // Takes tasks of the round until none is left; `afterRow` runs after each row.
    static void Work(Round& round, Evaluator& evaluator, const std::function<void()>& afterRow);

    Valfxy::ElemDrzewa* tree_;
    unsigned threads_;
    Precision precision_;
    bool started_ = false;
    double secondsPerTask_ = -1;  // the calling thread's, from its last task alone; -1: none yet
    std::unique_ptr<Evaluator> own_;
    std::vector<std::unique_ptr<Evaluator>> helperEvaluators_;
    std::vector<std::thread> helpers_;

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    Round* round_ = nullptr;  // the round helpers may join
    std::uint64_t generation_ = 0;
    unsigned busy_ = 0;  // helpers inside a round
    bool quit_ = false;
};

}  // namespace quadint::adaptive
