/*
 * Keeps one motor's queued contour items and turns them into timed track points. takeTime
 * completes each item and derives its sample count. start and moveStartTo fix the due times, and
 * dropReached frees items whose time has passed unless a stall has frozen draining.
 */
#include "simulators/instrument/Positioners/SmartMotor/SmartMotorContourBuffer.hpp"

#include <algorithm>
#include <cmath>

namespace Simulators {

namespace {

constexpr std::int32_t closingFlag = 32768;

} // namespace

// The sample period is stored in nanoseconds, e.g. 0.001 s becomes 1e6.
SmartMotorContourBuffer::SmartMotorContourBuffer(std::size_t capacity, double samplePeriodSeconds,
                                                 bool segmentTimes)
    : capacity_(capacity), samplePeriodNs_(samplePeriodSeconds * 1e9), segmentTimes_(segmentTimes) {}

void SmartMotorContourBuffer::clear() {
    items_.clear();
    pendingPosition_.reset();
    lastPosition_.reset();
    lastTime_.reset();
    closed_ = false;
    startedAtNs_.reset();
    lastDueNs_ = 0;
    // A stalled motor stays stalled.
}

void SmartMotorContourBuffer::takePosition(double position) {
    pendingPosition_ = position;
}

bool SmartMotorContourBuffer::takeTime(std::int32_t time, std::int64_t nowNs) {
    // A time with no new position repeats the last one. Before any position, or after the closing
    // item, the time is accepted and ignored.
    const std::optional<double> position = pendingPosition_ ? pendingPosition_ : lastPosition_;
    pendingPosition_.reset();
    if (closed_ || !position) {
        return true;
    }
    std::int64_t samples = 0;
    // Newer: 32768 plus a count closes the contour, e.g. 32868 closes with 100 samples, and
    // negative durations become 0. Older: absolute times 100, 250, 0 give 100 and 150 samples,
    // then close with 0.
    if (segmentTimes_) {
        closed_ = time >= closingFlag;
        samples = closed_ ? time - closingFlag : std::max(time, 0);
    } else {
        closed_ = lastTime_ && time <= *lastTime_;
        samples = closed_ ? 0 : time - lastTime_.value_or(0);
        lastTime_ = time;
    }
    // Reached items are dropped first so their places count as free.
    dropReached(nowNs);
    if (items_.size() >= capacity_) {
        return false;
    }
    Item item{*position, samples, 0};
    if (startedAtNs_) {
        schedule(item, nowNs);
    }
    items_.push_back(item);
    lastPosition_ = position;
    return true;
}

void SmartMotorContourBuffer::schedule(Item& item, std::int64_t nowNs) {
    // An empty buffer leaves the motor waiting: the segment counts from now.
    const std::int64_t from = std::max(lastDueNs_, nowNs);
    // E.g. 100 samples at 1e6 ns land 100 ms after the later of the previous due time and now.
    item.dueNs = from + std::llround(static_cast<double>(item.samples) * samplePeriodNs_);
    lastDueNs_ = item.dueNs;
}

void SmartMotorContourBuffer::start(std::int64_t nowNs) {
    if (startedAtNs_) {
        return;
    }
    startedAtNs_ = nowNs;
    lastDueNs_ = nowNs;
    for (Item& item : items_) {
        schedule(item, nowNs);
    }
}

void SmartMotorContourBuffer::moveStartTo(std::int64_t startNs) {
    if (!startedAtNs_) {
        return;
    }
    const std::int64_t by = startNs - *startedAtNs_;
    startedAtNs_ = startNs;
    lastDueNs_ += by;
    for (Item& item : items_) {
        item.dueNs += by;
    }
}

void SmartMotorContourBuffer::stall(std::int64_t nowNs) {
    dropReached(nowNs);
    if (!stalledAtNs_) {
        stalledAtNs_ = nowNs;
    }
}

void SmartMotorContourBuffer::dropReached(std::int64_t nowNs) {
    if (!startedAtNs_) {
        return;
    }
    // A stall caps draining at its time, so items due afterwards stay queued for good.
    const std::int64_t until = stalledAtNs_ ? std::min(nowNs, *stalledAtNs_) : nowNs;
    while (!items_.empty() && items_.front().dueNs <= until) {
        items_.pop_front();
    }
}

std::size_t SmartMotorContourBuffer::freePlaces(std::int64_t nowNs) {
    dropReached(nowNs);
    return capacity_ - std::min(capacity_, items_.size());
}

std::vector<TrackPoint> SmartMotorContourBuffer::track(std::int64_t nowNs) {
    dropReached(nowNs);
    std::vector<TrackPoint> points;
    if (!startedAtNs_ || stalledAtNs_) {
        return points;
    }
    points.reserve(items_.size());
    for (const Item& item : items_) {
        points.push_back({std::chrono::nanoseconds(item.dueNs), item.position});
    }
    return points;
}

} // namespace Simulators
