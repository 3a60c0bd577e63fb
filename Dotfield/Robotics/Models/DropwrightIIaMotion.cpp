// DropwrightIIa: moves, halting, position and motion reports, the contour
// buffer query and homing.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Robotics/AgreedReading.hpp"
#include "Dotfield/Robotics/Models/DropwrightIIa.hpp"
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"
#include "Dotfield/Robotics/SmartMotor/AnimaticsCommands.hpp"

namespace Dotfield {

namespace {

// X, Y, Z in that order: readPositionOnce, axesMovingOnce and axesMoving index this array and
// their own three-element results by the same position.
constexpr MotorPosition axes[] = {MotorPosition::xMotor, MotorPosition::yMotor, MotorPosition::zMotor};

// Takes its bounds in either order, because a bound converted into motor space can come out
// reversed (micronsOfCount negates Y's count); std::clamp itself needs its low bound first. For
// example, bounds 0 and -50000 clamp 12000 to 0.
double clampedBetween(double value, double a, double b) {
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

} // namespace

// The target goes out first, then the move is noted, then "G" starts it, so the motor already
// holds the new target when told to go.
void DropwrightIIa::moveMotor(MotorPosition motor, double toPosition) {
    // Clamping would turn a NaN into an end of the travel.
    if (!std::isfinite(toPosition)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    const std::int32_t target = animaticsInteger(clampedDistance(toPosition, motor));
    sendValue(std::string(modelRow().targetCommand) + "=", target, motor);
    noteMoveTo(target, motor);
    send("G", motor);
}

// Both targets are sent before either "G", so the two axes start as close together as the link
// allows.
void DropwrightIIa::moveXandYMotorsToPosition(double xPosition, double yPosition) {
    if (!std::isfinite(xPosition) || !std::isfinite(yPosition)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    // Each axis is held between its motor-space images of 0 and the maximum position, before the
    // conversion to a 32-bit integer.
    const Coordinate maximum = maximumMotorPosition();
    const std::int32_t x =
        animaticsInteger(clampedBetween(xPosition, convertPositionToMotorCoordinateSpaceInX(0.0),
                                        convertPositionToMotorCoordinateSpaceInX(maximum.x)));
    const std::int32_t y =
        animaticsInteger(clampedBetween(yPosition, convertPositionToMotorCoordinateSpaceInY(0.0),
                                        convertPositionToMotorCoordinateSpaceInY(maximum.y)));
    const std::string target = std::string(modelRow().targetCommand) + "=";
    sendValue(target, x, MotorPosition::xMotor);
    sendValue(target, y, MotorPosition::yMotor);
    noteMoveTo(x, MotorPosition::xMotor);
    noteMoveTo(y, MotorPosition::yMotor);
    send("G", MotorPosition::xMotor);
    send("G", MotorPosition::yMotor);
}

// After every axis is stopped with "S", each motor is given its current position as a target, so
// its stored target is where it stands; its errors are then cleared with "ZS". The position read
// checks motion with axesMovingOnce, not motorMoving, which itself calls haltMovement.
void DropwrightIIa::haltMovement() {
    for (const MotorPosition motor : axes) {
        send("S", motor);
    }
    const Coordinate here = readCurrentPosition();
    moveMotor(MotorPosition::xMotor, convertPositionToMotorCoordinateSpaceInX(here.x));
    moveMotor(MotorPosition::yMotor, convertPositionToMotorCoordinateSpaceInY(here.y));
    moveMotor(MotorPosition::zMotor, convertPositionToMotorCoordinateSpaceInZ(here.z));
    for (const MotorPosition motor : axes) {
        clearPositionerErrorForMotor(motor);
    }
}

// X scales the count; Y scales it negated; Z counts down from the row's Z range on the old motors
// and up from it on the new ones, rounded to whole µm. With k 0.5, range 1000 and no offset, count
// 200 gives old Z (1000−200)·0.5 = 400 and new Z round(1200·0.5) = 600.
double DropwrightIIa::micronsOfCount(double count, MotorPosition motor) const {
    const SmartMotorModelRow& row = modelRow();
    const Coordinate off = offsetFromHomePositionToLimit();
    const double k = row.motorScaleFactor;
    const double rangeZ = row.rangeOfMotion.z;
    switch (motor) {
    case MotorPosition::xMotor:
        return count * k - off.x;
    case MotorPosition::yMotor:
        return -count * k - off.y;
    default:
        return row.newMotors ? std::round((count + rangeZ) * k - off.z) : (rangeZ - count) * k - off.z;
    }
}

// The three counts come from three queries, one motor after another, so they are not read at one
// instant.
Robot::Coordinate DropwrightIIa::readPositionOnce() {
    const SmartMotorModelRow& row = modelRow();
    double counts[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < 3; ++i) {
        counts[i] = static_cast<double>(queryInteger(row.positionReportCommand, axes[i]));
    }
    return {micronsOfCount(counts[0], MotorPosition::xMotor),
            micronsOfCount(counts[1], MotorPosition::yMotor),
            micronsOfCount(counts[2], MotorPosition::zMotor)};
}

Robot::AxisFlags DropwrightIIa::axesMovingOnce() {
    // The moving bit alone: a position read recovers no error.
    const std::int64_t movingBit = modelRow().movingBit;
    bool moving[3] = {false, false, false};
    for (std::size_t i = 0; i < 3; ++i) {
        moving[i] = (queryInteger("RW", axes[i]) & movingBit) != 0;
    }
    return {moving[0], moving[1], moving[2]};
}

// With k 0.5, the new motors' Z count is reported as 1.5 µm.
Robot::Coordinate DropwrightIIa::positionCount() const {
    const SmartMotorModelRow& row = modelRow();
    const double k = row.motorScaleFactor;
    // The new motors' Z is rounded to whole µm besides.
    return {k, k, row.newMotors ? k + 1.0 : k};
}

// Before any velocity has been sent, the axis's top speed is assumed, and before any acceleration,
// an unbounded one. The target is converted to µm by micronsOfCount.
void DropwrightIIa::noteMoveTo(double count, MotorPosition motor) {
    const auto axis = static_cast<std::size_t>(motor);
    const AxisValues velocities = sentVelocities_.value_or(physicalLimits().maximumVelocity);
    const AxisValues accelerations = sentAccelerations_.value_or(
        AxisValues{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()});
    const double velocity[] = {velocities.x, velocities.y, velocities.z};
    const double acceleration[] = {accelerations.x, accelerations.y, accelerations.z};
    noteMoveGiven(motor, micronsOfCount(count, motor), velocity[axis], acceleration[axis]);
}

void DropwrightIIa::noteContour(double velocity, double acceleration, bool zFollowsSurface) {
    // Every axis runs no faster than the path; the target is not one point.
    constexpr double unknownTarget = std::numeric_limits<double>::quiet_NaN();
    noteMoveGiven(MotorPosition::xMotor, unknownTarget, velocity, acceleration);
    noteMoveGiven(MotorPosition::yMotor, unknownTarget, velocity, acceleration);
    // Following the surface, Z moves at whatever speed the map's heights ask, so only its motion
    // is noted.
    if (zFollowsSurface) {
        noteMotionOfUnknownSpeed(MotorPosition::zMotor);
    } else {
        noteMoveGiven(MotorPosition::zMotor, unknownTarget, velocity, acceleration);
    }
}

Robot::Coordinate DropwrightIIa::readCurrentPosition() {
    try {
        // A position and a motion check are passed together, so the reading can take account of
        // whether the axes move.
        return confirmedReading([&] { return readPositionOnce(); }, [&] { return axesMovingOnce(); });
    } catch (const CommunicationsError& error) {
        throw convertedAnimaticsError(error);
    }
}

void DropwrightIIa::clearPositionerErrorForMotor(MotorPosition motor) {
    send("ZS", motor);
}

// Without runningTakenAlone, every status word needs two agreeing reads. With it, a word showing
// motion and no error (during homing, motion alone) is believed from one read. Outside homing, an
// error bit gets one "ZS". It is then read again with agreement, and if the error stays, every
// axis is halted and hitObstruction thrown. During homing, the error bit is ignored.
bool DropwrightIIa::motorMoving(MotorPosition motor, bool isHoming, bool runningTakenAlone) {
    const SmartMotorModelRow& row = modelRow();
    const auto read = [&] { return queryInteger("RW", motor); };
    const auto running = [&](std::int64_t word) {
        return runningTakenAlone && (word & row.movingBit) != 0 && (isHoming || (word & row.errorBit) == 0);
    };
    std::int64_t status = readingOrAgreed(read, running, "status word");
    if ((status & row.errorBit) != 0 && !isHoming) {
        Diagnostics::printWithContext(std::string(toString(motor)) + " hit error, trying to recover");
        send("ZS", motor);
        status = agreedReading(read, "status word");
        if ((status & row.errorBit) != 0) {
            haltMovement();
            throw loggedRoboticsError(RoboticsError::Kind::hitObstruction);
        }
    }
    return (status & row.movingBit) != 0;
}

// Always asks for two agreeing reads.
bool DropwrightIIa::checkIfAnimaticsMotorIsMoving(MotorPosition motor, bool isHoming) {
    return motorMoving(motor, isHoming, false);
}

// An axis that is not asked is not queried and reports false. A CommunicationsError from any motor
// stops the loop and goes up converted; a RoboticsError such as hitObstruction passes as it is.
Robot::AxisFlags DropwrightIIa::axesMoving(bool x, bool y, bool z, bool isHoming, bool runningTakenAlone) {
    const bool asked[3] = {x, y, z};
    bool moving[3] = {false, false, false};
    try {
        for (std::size_t i = 0; i < 3; ++i) {
            moving[i] = asked[i] && motorMoving(axes[i], isHoming, runningTakenAlone);
        }
    } catch (const CommunicationsError& error) {
        throw convertedAnimaticsError(error);
    }
    return {moving[0], moving[1], moving[2]};
}

Robot::AxisFlags DropwrightIIa::checkIfAxesAreMoving(bool x, bool y, bool z, bool isHoming) {
    return axesMoving(x, y, z, isHoming, false);
}

Robot::AxisFlags DropwrightIIa::pollAxesMoving(bool x, bool y, bool z, bool isHoming) {
    return axesMoving(x, y, z, isHoming, true);
}

// A reply that does not fail is returned at once. One that fails costs a second read, and that
// second reply is returned whatever it shows.
std::vector<std::uint8_t>
DropwrightIIa::confirmedBufferReply(const std::function<std::vector<std::uint8_t>()>& read,
                                    bool (*fails)(const std::vector<std::uint8_t>&)) {
    const std::vector<std::uint8_t> reply = read();
    return fails(reply) ? read() : reply;
}

// If byte 1 is 0x81 or more, the count is byte 1 less 0x80, so 0x85 gives 5 places. A byte 1 of
// 0x40 that two replies in a row carry throws corruptedCommunications. Any other reply gives byte
// 2.
std::uint8_t DropwrightIIa::availableBufferSpaceOnMotor(MotorPosition motor) {
    const auto stalled = [](const std::vector<std::uint8_t>& reply) { return reply[1] == 0x40; };
    const std::vector<std::uint8_t> reply = confirmedBufferReply(
        [&] { return queryBytes("Q", motor, dropwrightIIaRow.bufferReplyLength); }, stalled);
    const std::uint8_t b1 = reply[1];
    if (b1 >= 0x81) {
        return static_cast<std::uint8_t>(b1 - 0x80);
    }
    if (stalled(reply)) {
        Diagnostics::printWithContext("Stalled on motor:" + std::string(toString(motor)));
        throw loggedRoboticsError(RoboticsError::Kind::corruptedCommunications);
    }
    return reply[2];
}

// Only the chosen axes are queried, in X, Y, Z order; the others stay empty. Any error from a
// query ends the call.
DropwrightIIa::BufferSpace DropwrightIIa::availableBufferSpaceOnAxes(bool x, bool y, bool z) {
    BufferSpace space;
    if (x) {
        space.x = availableBufferSpaceOnMotor(MotorPosition::xMotor);
    }
    if (y) {
        space.y = availableBufferSpaceOnMotor(MotorPosition::yMotor);
    }
    if (z) {
        space.z = availableBufferSpaceOnMotor(MotorPosition::zMotor);
    }
    return space;
}

// The state is read from the X motor alone. Any agreed value other than 1, such as 0, means homing
// is needed.
bool DropwrightIIa::needsToHome() {
    try {
        // Only a plain integer counts; anything else is a garbled reply.
        return agreedReading([&] { return queryInteger("Rh", MotorPosition::xMotor); }, "homing state") != 1;
    } catch (const CommunicationsError& error) {
        throw convertedAnimaticsError(error);
    }
}

// The start time is taken before waiting, so the limit is measured across the whole wait. Errors
// other than an abort past the limit go up without a halt.
void DropwrightIIa::waitForHoming(bool x, bool y, bool z) {
    const Clock::TimePoint start = clock()->now();
    try {
        waitForMovementToFinishOnAxes(x, y, z, true, homingTimeLimit);
    } catch (const RoboticsError& error) {
        // A homing program that never ends is stopped before the error goes up
        // (an abort has halted the axes already).
        if (error.kind() == RoboticsError::Kind::abortedDuringMove &&
            std::chrono::duration<double>(clock()->now() - start).count() > homingTimeLimit) {
            haltMovement();
        }
        throw;
    }
}

// Every axis is first marked as moving at an unknown speed, since the stored programs choose their
// own speeds. Z homes alone and is waited for before X and Y start.
Robot::Coordinate DropwrightIIa::home() {
    for (const MotorPosition motor : axes) {
        noteMotionOfUnknownSpeed(motor);
    }
    activateStoredProgramOnAnimaticsMotor(MotorPosition::zMotor, link());
    pause(delayForHomeValues);
    waitForHoming(false, false, true);

    activateStoredProgramOnAnimaticsMotor(MotorPosition::xMotor, link());
    activateStoredProgramOnAnimaticsMotor(MotorPosition::yMotor, link());
    // The pause gives the programs time to start before the first motion check.
    pause(delayForHomeValues);
    // X and Y are waited on twice. Each wait has its own limit, so together they may last up to
    // twice homingTimeLimit.
    waitForHoming(true, true, false);
    waitForHoming(true, true, false);

    // After homing, the filter values are sent again, the manual positioning speeds are restored,
    // and the position is read.
    updateMotorTuningParameters();
    useManualPositioningMovementParameters();
    return readCurrentPosition();
}

} // namespace Dotfield
