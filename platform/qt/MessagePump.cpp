/*
 * Stamps the time before processing events, so a handler calling the same pump within the interval
 * returns at once.
 */
#include "platform/qt/MessagePump.h"

#include <QCoreApplication>

namespace platform {

void ProcessMessages() {
    QCoreApplication::processEvents();
}

void MessagePump::operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < interval_) return;
    last_ = now;
    ProcessMessages();
}

}  // namespace platform
