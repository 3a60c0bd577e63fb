#include "Dotfield/tests/Support/WorldLinkClock.hpp"

#include <chrono>

namespace Dotfield::Testing {

Clock::TimePoint WorldLinkClock::now() const {
    return TimePoint{} + world_->now();
}

bool WorldLinkClock::waitUntil(TimePoint deadline, WakeSignal& signal) {
    if (deadline == TimePoint::max()) {
        return systemClock()->waitUntil(deadline, signal);
    }
    const std::chrono::nanoseconds due = deadline - TimePoint{};
    const std::chrono::nanoseconds ahead = due - world_->now();
    if (ahead.count() > 0 && !systemClock()->waitUntil(systemClock()->now() + ahead, signal)) {
        return false;
    }
    // A world slower than the machine still has some way to go; a stepped
    // one is moved to the deadline.
    while (world_->now() < due) {
        const std::chrono::nanoseconds rest = world_->realTimeUntil(due);
        if (rest.count() > 0 && !systemClock()->waitUntil(systemClock()->now() + rest, signal)) {
            return false;
        }
    }
    return true;
}

} // namespace Dotfield::Testing
