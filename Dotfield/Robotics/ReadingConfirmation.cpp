/*
 * Confirms position readings for any positioner model by handing its queries to
 * Dotfield::confirmedPosition, after adding two callbacks of its own: one that bounds each axis's
 * travel between two times, and one that records the axes an agreed status shows standing. Each
 * axis has an AxisTravel fed by moveGiven, motionOfUnknownSpeed and stood. Under one mutex it
 * keeps the last confirmed position and when it was read. moveGiven measures a move's length from
 * there, and motionOfUnknownSpeed forgets it.
 */
#include "Dotfield/Robotics/ReadingConfirmation.hpp"

#include <cmath>

#include "Diagnostics/ProgramStop.hpp"
#include "Dotfield/Robotics/ConfirmedPosition.hpp"

namespace Dotfield {

namespace {

// Maps the three single motors to slots 0, 1 and 2 of travel_ and of a Coordinate's axes; any
// other value, such as all motors, stops the program.
std::size_t axisIndex(MotorPosition motor) {
    switch (motor) {
    case MotorPosition::xMotor:
        return 0;
    case MotorPosition::yMotor:
        return 1;
    case MotorPosition::zMotor:
        return 2;
    default:
        Diagnostics::stopProgram("A reading's motion needs one axis");
    }
}

} // namespace

ReadingConfirmation::ReadingConfirmation(const Coordinate& topSpeeds, const Coordinate& topAccelerations)
    : topSpeeds_(topSpeeds), topAccelerations_(topAccelerations) {}

// Callers hold mutex_; the returned reference lives as long as this object.
AxisTravel& ReadingConfirmation::travelOf(MotorPosition motor) {
    return travel_[axisIndex(motor)];
}

VeltranePatterns::Coordinate ReadingConfirmation::confirmedPosition(const Queries& queries,
                                                                    const Clock& linkClock) {
    static constexpr MotorPosition motors[] = {MotorPosition::xMotor, MotorPosition::yMotor,
                                               MotorPosition::zMotor};
    // Taken before any reading, so lastConfirmedAt_ can be no later than the moment the confirmed
    // position held.
    const Clock::TimePoint start = linkClock.now();
    const Coordinate position = Dotfield::confirmedPosition(
        {.read = queries.read,
         .axesMoving = queries.axesMoving,
         .reach = [this](Clock::TimePoint from, Clock::TimePoint to) { return reach(from, to); },
         .oneCount = queries.oneCount,
         .plausible = queries.plausible,
         .statusAgreed =
             [this](const AxisFlags& moving, Clock::TimePoint at) {
                 // Only axes the agreed status shows standing are marked, each at the time the
                 // confirmation passes in; moving axes keep their travel bounds.
                 const bool moves[] = {moving.x, moving.y, moving.z};
                 for (std::size_t i = 0; i < 3; ++i) {
                     if (!moves[i]) {
                         stood(motors[i], at);
                     }
                 }
             }},
        linkClock);
    // The lock is taken only after the confirmation returns, because reach and stood take mutex_
    // themselves while it runs.
    std::lock_guard lock(mutex_);
    lastConfirmed_ = position;
    // The position held at some moment of the confirmation: its start is
    // the earliest.
    lastConfirmedAt_ = start;
    return position;
}

void ReadingConfirmation::moveGiven(MotorPosition motor, Clock::TimePoint at, double target, double velocity,
                                    double acceleration, double oneCount) {
    std::lock_guard lock(mutex_);
    AxisTravel& travel = travelOf(motor);
    const std::size_t axis = axisIndex(motor);
    std::optional<double> length;
    // With no confirmed position since the last motion of unknown speed, or a non-finite target,
    // the move has no length. Example: target 5000, last confirmed 4000 on that axis, 30 travelled
    // since then at most, oneCount 0.5: length = 1000 + 30 + 1 = 1031.
    if (lastConfirmed_ && std::isfinite(target)) {
        // Where the axis can be now: the last position confirmed, and as far
        // from it as it can have gone since.
        length = std::fabs(target - axisOf(*lastConfirmed_, axis)) + travel.farthest(lastConfirmedAt_, at) +
                 2.0 * std::fabs(oneCount);
    }
    // A non-finite velocity takes the axis's top speed. An acceleration that is non-finite, zero
    // or below takes the top acceleration.
    travel.moveGiven(at, std::isfinite(velocity) ? velocity : axisOf(topSpeeds_, axis),
                     std::isfinite(acceleration) && acceleration > 0.0 ? acceleration
                                                                       : axisOf(topAccelerations_, axis),
                     length);
}

void ReadingConfirmation::motionOfUnknownSpeed(MotorPosition motor, Clock::TimePoint at) {
    std::lock_guard lock(mutex_);
    const std::size_t axis = axisIndex(motor);
    travelOf(motor).moveGiven(at, axisOf(topSpeeds_, axis), axisOf(topAccelerations_, axis), std::nullopt);
    // Clearing the last position means later moves carry no length until the next confirmation,
    // since the readings' frame may have changed.
    lastConfirmed_.reset();
}

void ReadingConfirmation::stood(MotorPosition motor, Clock::TimePoint at) {
    std::lock_guard lock(mutex_);
    travelOf(motor).stood(at);
}

// Each axis's bound comes from its own AxisTravel, all three read under one lock.
VeltranePatterns::Coordinate ReadingConfirmation::reach(Clock::TimePoint from, Clock::TimePoint to) const {
    std::lock_guard lock(mutex_);
    return {travel_[0].farthest(from, to), travel_[1].farthest(from, to), travel_[2].farthest(from, to)};
}

} // namespace Dotfield
