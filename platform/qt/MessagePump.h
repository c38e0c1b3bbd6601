// Processing pending window messages from inside a long calculation.
#pragma once

#include <chrono>

namespace platform {

// Processes every pending event once.
void ProcessMessages();

// A pump for a calculation that asks for one very often: it does the real work at most
// once per interval, so the window keeps repainting while the loop stays fast.
class MessagePump {
  public:
    explicit MessagePump(std::chrono::milliseconds interval = std::chrono::milliseconds(10))
        : interval_(interval) {}

    void operator()();

  private:
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace platform
