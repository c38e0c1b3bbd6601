#include "python/Callbacks.h"

#include "integration/Integration.h"

namespace py = pybind11;

namespace quadint::python {
namespace {

// How often Python gets a turn: Ctrl-C takes effect within about this long, and
// progress is reported at most this often.
constexpr std::chrono::milliseconds kInterval(50);
// The clock is read once per this many pump calls (100 nodes each): a read costs about
// as much as a few nodes of a cheap formula. A gauge call counts for more (Callbacks.h):
// the tolerance runs make no pump calls.
constexpr std::uint64_t kCallsPerClockRead = kEveryGaugeCall;

}  // namespace

Callbacks::Callbacks(py::object progress)
    : progress_(std::move(progress)), next_(std::chrono::steady_clock::now() + kInterval) {}

SetGaugeFn Callbacks::Gauge(std::uint64_t weight) {
    return [this, weight](std::uint64_t position) {
        position_ = position;
        Poll(weight);
    };
}

ProcessMessagesFn Callbacks::Pump() {
    return [this] { Poll(); };
}

void Callbacks::Poll(std::uint64_t n) {
    sinceClock_ += n;
    if (sinceClock_ < kCallsPerClockRead) return;
    sinceClock_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + kInterval;
    Call();
}

void Callbacks::Call() {
    py::gil_scoped_acquire gil;
    // Signal handlers run only on the main thread; elsewhere this returns 0 at once.
    if (PyErr_CheckSignals() != 0) throw Stopped{};
    if (progress_.is_none() || position_ == reported_) return;
    reported_ = position_;
    try {
        progress_(static_cast<double>(position_) / static_cast<double>(kGaugeEnd));
    } catch (py::error_already_set& e) {
        e.restore();
        throw Stopped{};
    }
}

void Callbacks::Finish() {
    if (!progress_.is_none()) progress_(1.0);
}

void RaiseStopped() {
    throw py::error_already_set();
}

}  // namespace quadint::python
