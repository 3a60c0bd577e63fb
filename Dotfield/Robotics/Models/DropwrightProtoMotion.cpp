// DropwrightProto: moves, halting, position, motion and fault reports, fault
// clearing and the reference test.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Robotics/AgreedReading.hpp"
#include "Dotfield/Robotics/Models/DropwrightProto.hpp"
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"
#include "Dotfield/Robotics/Proto/ProtoCommands.hpp"

namespace Dotfield {

namespace {

// The X, Y, Z order of this table is the order of every three-element array below and of the
// Coordinate and AxisFlags built from them: index 0 is X, 1 is Y, 2 is Z.
constexpr MotorPosition axes[] = {MotorPosition::xMotor, MotorPosition::yMotor, MotorPosition::zMotor};
// A "$" reply read whole: "1$: 160" and its CR.
constexpr std::size_t statusReplyLength = 8;

// The target as counts to send: a target that is not a number is refused
// before it could be clamped onto an end of the travel.
std::int64_t targetCounts(double target, double a, double b) {
    if (!std::isfinite(target)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    // The ends are ordered with min and max, so an axis whose converted far end lies below its
    // converted zero is still clamped between them. With ends 0 and -1000, a target of 200 gives 0
    // and a target of -1500 gives -1000.
    return Proto::nearestInteger(std::clamp(target, std::min(a, b), std::max(a, b)));
}

} // namespace

// Moves one axis. Its target is set with "s", the move is recorded through noteMoveTo, and then
// only that motor's controller is started with "A".
void DropwrightProto::moveMotor(MotorPosition motor, double toPosition) {
    // A NaN or infinite target is refused here, before clampedDistance or nearestInteger sees it,
    // just as targetCounts does for X/Y moves.
    if (!std::isfinite(toPosition)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    const std::int64_t target = Proto::nearestInteger(clampedDistance(toPosition, motor));
    if (motor == MotorPosition::zMotor) {
        // The target is cleared before any exchange. If a send throws, Z's target stays unknown,
        // and the next X/Y move then holds Z at its read position rather than at a target that may
        // never have been taken.
        zTarget_.reset(); // unknown until the target is taken
    }
    send(Proto::commandWithValue("s", target), motor);
    noteMoveTo(target, motor);
    send("A", motor);
    if (motor == MotorPosition::zMotor) {
        // The target is set only once both "s" and "A" have returned.
        zTarget_ = target;
    }
}

// Sets the X, Y and Z targets first, records all three, and then starts them with a single start.
// If any target is refused, nothing is sent.
void DropwrightProto::moveXandYMotorsToPosition(double xPosition, double yPosition) {
    const Coordinate maximum = maximumMotorPosition();
    // Each axis is bounded by the counts of its converted zero and its converted maximum position.
    const std::int64_t x = targetCounts(xPosition, convertPositionToMotorCoordinateSpaceInX(0.0),
                                        convertPositionToMotorCoordinateSpaceInX(maximum.x));
    const std::int64_t y = targetCounts(yPosition, convertPositionToMotorCoordinateSpaceInY(0.0),
                                        convertPositionToMotorCoordinateSpaceInY(maximum.y));
    // Z keeps the target it stands at or runs to; where that is not known
    // (after a halt, homing or a fault), where the robot stands.
    const std::int64_t z = zTarget_.value_or(Proto::nearestInteger(clampedDistance(
        convertPositionToMotorCoordinateSpaceInZ(currentCoordinate().z), MotorPosition::zMotor)));
    // Z is sent a target as well, because the start below goes to every controller, Z's included.
    // Z is given the target it already holds, or its present position.
    send(Proto::commandWithValue("s", x), MotorPosition::xMotor);
    send(Proto::commandWithValue("s", y), MotorPosition::yMotor);
    send(Proto::commandWithValue("s", z), MotorPosition::zMotor);
    // This is recorded as soon as Z's "s" has been sent. The target now stands on the controller
    // even if the start fails.
    zTarget_ = z;
    noteMoveTo(x, MotorPosition::xMotor);
    noteMoveTo(y, MotorPosition::yMotor);
    noteMoveTo(z, MotorPosition::zMotor);
    // One start for all controllers: X and Y set off together, so a line
    // whose speeds are proportioned stays straight.
    send("A", MotorPosition::allMotors);
}

// Stops each controller in turn. Z's target becomes unknown because Z halts wherever it is.
void DropwrightProto::haltMovement() {
    zTarget_.reset();
    for (const MotorPosition motor : axes) {
        send("S", motor);
    }
}

// Asks X, Y and Z for "ZC" in that order and returns raw counts, not microns. Each axis's query is
// repeated once unless it got no answer at all.
Robot::Coordinate DropwrightProto::readCountsOnce() {
    double counts[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < 3; ++i) {
        counts[i] = Proto::queriedReply(link(), "ZC", axes[i], Proto::parsePositionReply);
    }
    return {counts[0], counts[1], counts[2]};
}

// Reads the same raw counts, but turns a failed exchange into the RoboticsError the model reports.
Robot::Coordinate DropwrightProto::readRawCurrentPosition() {
    try {
        return readCountsOnce();
    } catch (const CommunicationsError& error) {
        throw Proto::convertedError(error);
    }
}

// Counts are converted to microns measured from the home position. For example, an X count of 1280
// gives 1280 × 0.78125 = 1000 µm, minus offset.x. Y counts run the other way. Z is measured down
// from zTravelInCounts, so a Z count equal to zTravelInCounts gives -offset.z.
double DropwrightProto::micronsOfCount(double count, MotorPosition motor) const {
    const Coordinate offset = offsetFromHomePositionToLimit();
    switch (motor) {
    case MotorPosition::xMotor:
        return count * Proto::micronsPerCountInX - offset.x;
    case MotorPosition::yMotor:
        return -(count * Proto::micronsPerCountInY) - offset.y;
    // This default branch covers zMotor and any other motor value.
    default:
        return (zTravelInCounts - count) * Proto::micronsPerCountInZ - offset.z;
    }
}

Robot::Coordinate DropwrightProto::positionCount() const {
    return {Proto::micronsPerCountInX, Proto::micronsPerCountInY, Proto::micronsPerCountInZ};
}

// Records a move to a target count in microns, together with the velocity and acceleration last
// sent to that axis. If no velocity has been sent, the axis's physical maximum is used. If no
// acceleration has been sent, infinity stands for "not known". The motor's enum value selects the
// array element.
void DropwrightProto::noteMoveTo(std::int64_t count, MotorPosition motor) {
    const auto axis = static_cast<std::size_t>(motor);
    constexpr double unknown = std::numeric_limits<double>::infinity();
    const AxisValues velocities = sentVelocities_.value_or(physicalLimits().maximumVelocity);
    const AxisValues accelerations = sentAccelerations_.value_or(AxisValues{unknown, unknown, unknown});
    const double velocity[] = {velocities.x, velocities.y, velocities.z};
    const double acceleration[] = {accelerations.x, accelerations.y, accelerations.z};
    noteMoveGiven(motor, micronsOfCount(static_cast<double>(count), motor), velocity[axis],
                  acceleration[axis]);
}

// The reading in microns is passed to confirmedReading along with a one-pass moving check. Either
// one's failure leaves as a RoboticsError.
Robot::Coordinate DropwrightProto::readCurrentPosition() {
    try {
        return confirmedReading(
            [&] {
                const Coordinate counts = readCountsOnce();
                return Coordinate{micronsOfCount(counts.x, MotorPosition::xMotor),
                                  micronsOfCount(counts.y, MotorPosition::yMotor),
                                  micronsOfCount(counts.z, MotorPosition::zMotor)};
            },
            [&] { return axesMovingOnce(); });
    } catch (const CommunicationsError& error) {
        throw Proto::convertedError(error);
    }
}

// A "$" status is read as exactly statusReplyLength bytes, not up to its CR. It is asked once more
// if it fails, unless nothing came back at all.
std::int32_t DropwrightProto::readStatus(MotorPosition motor) {
    SerialPort& port = link();
    return repeatedOnceUnlessSilent([&] {
        return Proto::parseWholeStatusReply(
            Proto::commandResponse("$", motor, statusReplyLength, false, port));
    });
}

// Reads each axis's status once. There is no fault check and no agreement between readings here.
Robot::AxisFlags DropwrightProto::axesMovingOnce() {
    bool moving[3] = {false, false, false};
    for (std::size_t i = 0; i < 3; ++i) {
        moving[i] = Proto::statusMeansMoving(readStatus(axes[i]));
    }
    return {moving[0], moving[1], moving[2]};
}

// The two entry points differ only in movingTakenAlone. It is false here, so the predicate given
// to readingOrAgreed never holds.
Robot::AxisFlags DropwrightProto::checkIfAxesAreMoving(bool x, bool y, bool z, bool isHoming) {
    return axesMoving(x, y, z, isHoming, false);
}

// With movingTakenAlone true, a moving status (160 or 162) satisfies the predicate passed to
// readingOrAgreed.
Robot::AxisFlags DropwrightProto::pollAxesMoving(bool x, bool y, bool z, bool isHoming) {
    return axesMoving(x, y, z, isHoming, true);
}

Robot::AxisFlags DropwrightProto::axesMoving(bool x, bool y, bool z, bool isHoming, bool movingTakenAlone) {
    const bool asked[3] = {x, y, z};
    bool moving[3] = {false, false, false};
    for (std::size_t i = 0; i < 3; ++i) {
        // An axis that is not asked is reported as not moving and is never queried.
        if (!asked[i]) {
            continue;
        }
        const MotorPosition motor = axes[i];
        std::int32_t status = 0;
        try {
            const auto moves = [&](std::int32_t value) {
                return movingTakenAlone && Proto::statusMeansMoving(value);
            };
            status = readingOrAgreed([&] { return readStatus(motor); }, moves, "axis status");
        } catch (const CommunicationsError& error) {
            // A controller that answered nothing has stopped answering; any
            // other failure is a garbled status.
            if (answeredNothing(error)) {
                throw Proto::convertedError(error);
            }
            throw loggedRoboticsError(RoboticsError::Kind::corruptedCommunications);
        }
        if (Proto::statusIsFault(status)) {
            if (isHoming) {
                // While homing, a fault status (164 to 166, a limit switch among them) is how a
                // reference run ends. The axis is reported as not moving and the check goes on to
                // the next axis.
                continue;
            }
            // Every axis is halted before this axis's fault is cleared. The later axes are not
            // checked, because the obstruction ends the operation.
            haltMovement();
            clearPositionerErrorForMotor(motor);
            Diagnostics::printWithContext(std::string("Hit obstruction in ") + axisLetter(motor));
            throw loggedRoboticsError(RoboticsError::Kind::hitObstruction);
        }
        moving[i] = Proto::statusMeansMoving(status);
    }
    return {moving[0], moving[1], moving[2]};
}

// Clears a fault by reading the axis's count and sending it back with "D". Z's target becomes
// unknown, since clearing leaves Z wherever it stopped.
void DropwrightProto::clearPositionerErrorForMotor(MotorPosition motor) {
    zTarget_.reset();
    std::int32_t counts = 0;
    try {
        // The count becomes the axis's position: a garbled one would shift
        // every position read after it.
        counts = agreedReading(
            [&] { return Proto::queriedReply(link(), "ZC", motor, Proto::parseClearingPositionReply); },
            "position count");
    } catch (const CommunicationsError& error) {
        throw Proto::convertedError(error);
    }
    send(Proto::commandWithValue("D", counts), motor);
}

// Asks X, Y and Z in turn and returns true at the first axis that is not referenced. The axes
// after it are not asked. Each answer must agree between readings.
bool DropwrightProto::needsToHome() {
    try {
        for (const MotorPosition motor : axes) {
            const std::string reply =
                agreedReading([&] { return query(":is_referenced", motor); }, "reference state");
            if (!Proto::isReferencedReply(reply, motor)) {
                return true;
            }
        }
    } catch (const CommunicationsError& error) {
        throw Proto::convertedError(error);
    }
    return false;
}

} // namespace Dotfield
