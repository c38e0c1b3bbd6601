// Python's part in an integration that runs without the GIL: the engine's gauge and
// message-pump calls (made on the calling thread) take the GIL back now and then to run
// pending signal handlers (Ctrl-C raises KeyboardInterrupt there) and the caller's
// progress callback. An exception from either stops the integration the way the
// window's pump stops it: by a throw the engine lets through after joining its helper
// threads.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>

#include "integration/Integration.h"

namespace quadint::python {

// A tolerance run calls its gauge once per 1/10000 of a grid; a proof's gauge moves at
// most every twentieth of a second, and each of its calls reads the clock.
inline constexpr std::uint64_t kGaugeCallWeight = 16;
inline constexpr std::uint64_t kEveryGaugeCall = 64;

// Thrown out of the engine when Python has an error to raise; the error waits in the
// calling thread's error indicator (RaiseStopped raises it).
struct Stopped {};

class Callbacks {
  public:
    // Made and destroyed with the GIL held; `progress` is None or a callable taking a
    // fraction 0..1.
    explicit Callbacks(pybind11::object progress);

    // For the engine, called without the GIL on the calling thread.
    // `weight`: pump calls a gauge call counts for before the clock is read.
    SetGaugeFn Gauge(std::uint64_t weight = kGaugeCallWeight);
    ProcessMessagesFn Pump();
    // A check between other work (n items done since the last one).
    void Poll(std::uint64_t n = 1);

    // With the GIL held, after a run that ended normally: progress(1.0).
    void Finish();

  private:
    void Call();

    pybind11::object progress_;
    std::uint64_t position_ = 0, reported_ = UINT64_MAX;
    std::uint64_t sinceClock_ = 0;
    std::chrono::steady_clock::time_point next_;
};

// With the GIL held, in the handler of Stopped: raises the error waiting in the
// thread's error indicator.
[[noreturn]] void RaiseStopped();

}  // namespace quadint::python
