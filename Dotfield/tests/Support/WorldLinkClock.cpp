#include "Dotfield/tests/Support/WorldLinkClock.hpp"

#include <chrono>

namespace Dotfield::Testing {

namespace {

// How often a wait on a stepped world looks whether a busy line went idle.
constexpr std::chrono::microseconds busyLinePoll{100};

// Waits on the signal for this long in the machine's time; false when it came.
bool machineWait(std::chrono::nanoseconds duration, WakeSignal& signal) {
    return systemClock()->waitUntil(systemClock()->now() + duration, signal);
}

} // namespace

Clock::TimePoint WorldLinkClock::now() const {
    return TimePoint{} + world_->now();
}

bool WorldLinkClock::waitUntil(TimePoint deadline, WakeSignal& signal) {
    if (deadline == TimePoint::max()) {
        return systemClock()->waitUntil(deadline, signal);
    }
    const std::chrono::nanoseconds due = deadline - TimePoint{};
    if (lineIdle_) {
        return waitOnStepped(due, signal);
    }
    const std::chrono::nanoseconds ahead = due - world_->now();
    if (ahead.count() > 0 && !machineWait(ahead, signal)) {
        return false;
    }
    // A world slower than the machine still has some way to go.
    while (world_->now() < due) {
        const std::chrono::nanoseconds rest = world_->realTimeUntil(due);
        if (rest.count() > 0 && !machineWait(rest, signal)) {
            return false;
        }
    }
    return true;
}

bool WorldLinkClock::waitOnStepped(std::chrono::nanoseconds due, WakeSignal& signal) {
    while (true) {
        if (!machineWait(std::chrono::nanoseconds(0), signal)) {
            return false;
        }
        if (world_->now() >= due) {
            return true;
        }
        // Bytes that reached the host before the line went idle raised the
        // signal on their way: looked at once more, they end the wait
        // without moving the world.
        if (lineIdle_() && machineWait(std::chrono::nanoseconds(0), signal)) {
            world_->realTimeUntil(due);
            return true;
        }
        if (!machineWait(busyLinePoll, signal)) {
            return false;
        }
    }
}

} // namespace Dotfield::Testing
