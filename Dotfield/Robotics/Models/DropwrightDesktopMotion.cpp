// DropwrightDesktop: backlash correction, moves, position and status reads,
// halting, homing and the line with its backlash take-up.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Diagnostics/ProgramStop.hpp"
#include "Dotfield/Instrument/SerialLink/AsciiBytes.hpp"
#include "Dotfield/Instrument/SerialLink/RepeatedExchange.hpp"
#include "Dotfield/Robotics/AgreedReading.hpp"
#include "Dotfield/Robotics/AxisComponents.hpp"
#include "Dotfield/Robotics/Gilson/GilsonCommands.hpp"
#include "Dotfield/Robotics/Models/DropwrightDesktop.hpp"
#include "Dotfield/Robotics/PositionerLinkLoss.hpp"
#include "Dotfield/Robotics/SpeedOverride.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {

using VeltranePatterns::Coordinate;

double component(const Coordinate& coordinate, MotorPosition motor) {
    switch (motor) {
    case MotorPosition::xMotor:
        return coordinate.x;
    case MotorPosition::yMotor:
        return coordinate.y;
    default:
        return coordinate.z;
    }
}

// A position the controller reported, in mm, written exactly as it writes
// one (gilsonMillimetres); any other reply is a corrupted one.
double reportedPosition(std::string_view text) {
    const std::optional<double> value = gilsonMillimetres(text);
    if (!value) {
        Diagnostics::printWithContext("Refused a position reply of the controller: " + std::string(text));
        throw Diagnostics::logAndReturnError(CommunicationsError::corruptedResponse({0}, {0}));
    }
    return *value;
}

// Whether the axis status character says the axis moves; "U" and "I" (not
// homed) count as moving while a homing runs.
bool axisMoves(char status, bool isHoming) {
    switch (status) {
    case 'P':
        return false;
    case 'R':
        return true;
    case 'U':
    case 'I':
        if (isHoming) {
            return true;
        }
        throw loggedRoboticsError(RoboticsError::Kind::needsToHome);
    case 'E':
        throw loggedRoboticsError(RoboticsError::Kind::hitObstruction);
    default:
        throw loggedRoboticsError(RoboticsError::Kind::corruptedCommunications);
    }
}

// The axes a status reply (three known letters) says may run: "R", and "I"
// and "U", which a homing under way reports.
VeltranePatterns::AxisFlags statusAxesMoving(const std::string& reply) {
    const auto runs = [](char status) { return status == 'R' || status == 'I' || status == 'U'; };
    return {runs(reply[0]), runs(reply[1]), runs(reply[2])};
}

Coordinate axisCoordinate(const AxisValues& values) {
    return {values.x, values.y, values.z};
}

} // namespace

// ---- Backlash and moves ---------------------------------------------------------------

double DropwrightDesktop::backlashCorrectionForMove(double target, MotorPosition motor,
                                                    bool movingInPositiveDirection) {
    if (motor == MotorPosition::allMotors) {
        Diagnostics::stopProgram("Must input a valid motor into the backlash correction calculations");
    }
    const AxisValues correction = backlashCorrection();
    // A correction that is no number (a damaged setting) would be clamped
    // onto an end of the travel, and the axis sent there. Every axis is
    // checked, so that a move of X and Y is refused before either records.
    if (!std::isfinite(correction.x) || !std::isfinite(correction.y) || !std::isfinite(correction.z)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    const double included = movingInPositiveDirection ? axisComponent(correction, motor) : 0.0;
    storeLastMoveCorrection(replacingAxisComponent(backlashCorrectionForLastMove(), motor, included));
    return target + included / 1000.0;
}

void DropwrightDesktop::moveMotor(MotorPosition motor, double toPosition) {
    if (motor == MotorPosition::allMotors) {
        Diagnostics::stopProgram("Error: no motor specified");
    }
    // Clamping would turn a NaN into an end of the travel.
    if (!std::isfinite(toPosition)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    if (std::fabs(deadBandReference(motor) - toPosition) <= deadBand) {
        return;
    }
    const double current = component(currentCoordinate(), motor) / 1000.0;
    moveMotorAccountingForBacklash(motor, toPosition, toPosition > current);
}

void DropwrightDesktop::requireSendableTarget(double millimetres) {
    settingInteger(millimetres * 1000.0);
}

double DropwrightDesktop::deadBandReference(MotorPosition motor) const {
    const auto axis = static_cast<std::size_t>(motor);
    return sentTargets_[axis].value_or(component(currentCoordinate(), motor) / 1000.0);
}

void DropwrightDesktop::moveMotorAccountingForBacklash(MotorPosition motor, double toPosition,
                                                       bool movingInPositiveDirection) {
    constexpr const char* function =
        "moveMotorAccountingForBacklash(_:toPosition:movingInPositiveDirection:)";
    if (motor == MotorPosition::allMotors) {
        Diagnostics::stopProgram("Error: no motor specified");
    }
    if (!std::isfinite(toPosition)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    SerialPort& port = link();
    // The correction first, the travel limit after it.
    const double target =
        clampedDistance(backlashCorrectionForMove(toPosition, motor, movingInPositiveDirection), motor);
    requireSendableTarget(target);
    const AxisValues velocities = currentVelocities();
    try {
        if (motor == MotorPosition::zMotor) {
            sendMove(gilsonMoveZCommand(target, velocities.z), velocities, {false, false, true},
                     {0.0, 0.0, target}, port);
        } else {
            // The controller moves X and Y only together: the other axis goes
            // on to the target it was last sent to while it is on its way
            // there (the command replaces that target), else to where it is.
            const bool movesX = motor == MotorPosition::xMotor;
            std::pair<double, double> xy = agreedXYPosition();
            if (const std::optional<double> otherTarget = sentXYCommandTargets_[movesX ? 1 : 0]) {
                (movesX ? xy.second : xy.first) = *otherTarget;
            }
            (movesX ? xy.first : xy.second) = target;
            sendMove(gilsonMoveXYCommand(xy.first, velocities.x, xy.second, velocities.y), velocities,
                     {true, true, false}, {xy.first, xy.second, 0.0}, port);
            sentXYCommandTargets_ = {xy.first, xy.second};
        }
    } catch (const CommunicationsError& error) {
        sentTargets_[static_cast<std::size_t>(motor)].reset();
        sentXYCommandTargets_ = {};
        throw translated(error, function);
    }
    sentTargets_[static_cast<std::size_t>(motor)] = toPosition;
}

void DropwrightDesktop::moveXandYMotorsToPosition(double xPosition, double yPosition) {
    if (!std::isfinite(xPosition) || !std::isfinite(yPosition)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    const Coordinate current = currentCoordinate() / 1000.0;
    const bool xMoves = std::fabs(deadBandReference(MotorPosition::xMotor) - xPosition) > deadBand;
    const bool yMoves = std::fabs(deadBandReference(MotorPosition::yMotor) - yPosition) > deadBand;
    if (xMoves && yMoves) {
        moveXandYMotorsToPositionAccountingForBacklash({xPosition, yPosition},
                                                       {xPosition > current.x, yPosition > current.y});
    } else if (xMoves) {
        moveMotorAccountingForBacklash(MotorPosition::xMotor, xPosition, xPosition > current.x);
    } else if (yMoves) {
        moveMotorAccountingForBacklash(MotorPosition::yMotor, yPosition, yPosition > current.y);
    }
}

void DropwrightDesktop::moveXandYMotorsToPositionAccountingForBacklash(std::pair<double, double> position,
                                                                       std::pair<bool, bool> positive) {
    if (!std::isfinite(position.first) || !std::isfinite(position.second)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    SerialPort& port = link();
    const double x =
        clampedDistance(backlashCorrectionForMove(position.first, MotorPosition::xMotor, positive.first),
                        MotorPosition::xMotor);
    const double y =
        clampedDistance(backlashCorrectionForMove(position.second, MotorPosition::yMotor, positive.second),
                        MotorPosition::yMotor);
    requireSendableTarget(x);
    requireSendableTarget(y);
    const AxisValues velocities = currentVelocities();
    try {
        sendMove(gilsonMoveXYCommand(x, velocities.x, y, velocities.y), velocities, {true, true, false},
                 {x, y, 0.0}, port);
        sentXYCommandTargets_ = {x, y};
    } catch (const CommunicationsError& error) {
        forgetSentTargets();
        throw translated(error,
                         "moveXandYMotorsToPositionAccountingForBacklash(_:movingInPositiveDirection:)");
    }
    sentTargets_[0] = position.first;
    sentTargets_[1] = position.second;
}

void DropwrightDesktop::forgetSentTargets() {
    sentTargets_ = {};
    sentXYCommandTargets_ = {};
}

void DropwrightDesktop::sendMove(const std::string& command, const AxisValues& speeds, const AxisFlags& moves,
                                 const Coordinate& targets, SerialPort& port) {
    // Told before the command goes: the axes start no earlier. Each runs at
    // the speed the command carries, never above topSpeed; the targets in
    // the readings' frame, less the corrections of the last moves.
    const Coordinate corrections = axisCoordinate(backlashCorrectionForLastMove());
    constexpr double unknown = std::numeric_limits<double>::infinity();
    const AxisValues accelerations = sentAccelerations_.value_or(AxisValues{unknown, unknown, unknown});
    const auto note = [&](MotorPosition motor, bool moved, double speed, double target, double correction,
                          double acceleration) {
        if (moved) {
            noteMoveGiven(motor, target * 1000.0 - correction, std::min(gilsonAttainedSpeed(speed), topSpeed),
                          acceleration);
        }
    };
    note(MotorPosition::xMotor, moves.x, speeds.x, targets.x, corrections.x, accelerations.x);
    note(MotorPosition::yMotor, moves.y, speeds.y, targets.y, corrections.y, accelerations.y);
    note(MotorPosition::zMotor, moves.z, speeds.z, targets.z, corrections.z, accelerations.z);
    sendGilsonBufferedCommand(command, port);
}

// ---- Position and status ------------------------------------------------------------------

std::string DropwrightDesktop::queryAxisStatus() {
    return repeatedOnceUnlessSilent([&] {
        std::string reply = queryImmediate("M");
        // One status letter per axis: a longer reply has a stray byte in it,
        // which shifts the letters onto the wrong axes.
        const auto known = [](char status) {
            return std::string_view("PRUIE").find(status) != std::string_view::npos;
        };
        if (reply.size() != 3 || !known(reply[0]) || !known(reply[1]) || !known(reply[2])) {
            throw Diagnostics::logAndReturnError(
                CommunicationsError::corruptedResponse({}, asciiBytes(reply)));
        }
        return reply;
    });
}

Robot::AxisFlags DropwrightDesktop::axesMovingOnce() {
    return statusAxesMoving(queryAxisStatus());
}

Robot::Coordinate DropwrightDesktop::confirmedPosition() {
    // The position without the corrections of the last moves.
    const Coordinate last = axisCoordinate(backlashCorrectionForLastMove());
    return confirmedReading(
        [&] {
            const std::pair<double, double> xy = readRawXYPosition();
            return Coordinate{xy.first, xy.second, readRawZPosition()} * 1000.0 - last;
        },
        [&] { return axesMovingOnce(); });
}

std::pair<double, double> DropwrightDesktop::agreedXYPosition() {
    const Coordinate position =
        (confirmedPosition() + axisCoordinate(backlashCorrectionForLastMove())) / 1000.0;
    return {position.x, position.y};
}

std::pair<double, double> DropwrightDesktop::readRawXYPosition() {
    const std::string reply = queryImmediate("X");
    // "<x>/<y>": one slash between two positions, nothing else.
    const std::size_t slash = reply.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == reply.size()) {
        throw Diagnostics::logAndReturnError(CommunicationsError::wrongByteCount(2, 1));
    }
    const std::string_view text = reply;
    return {reportedPosition(text.substr(0, slash)), reportedPosition(text.substr(slash + 1))};
}

double DropwrightDesktop::readRawZPosition() {
    return reportedPosition(queryImmediate("Z"));
}

Robot::Coordinate DropwrightDesktop::readCurrentPosition() {
    link();
    try {
        return confirmedPosition();
    } catch (const CommunicationsError& error) {
        throw translated(error, "readCurrentPosition()");
    }
}

Robot::AxisFlags DropwrightDesktop::checkIfAxesAreMoving(bool, bool, bool, bool isHoming) {
    return axesMoving(isHoming, {});
}

Robot::AxisFlags DropwrightDesktop::pollAxesMoving(bool x, bool y, bool z, bool isHoming) {
    return axesMoving(isHoming, AxisFlags{x, y, z});
}

Robot::AxisFlags DropwrightDesktop::axesMoving(bool isHoming, std::optional<AxisFlags> runningTakenAlone) {
    // A reply in which every axis polled runs, and nothing else calls for
    // action, may be taken alone.
    const auto running = [&](const std::string& status) {
        const auto runs = [&](char letter, bool polled) {
            return !polled || letter == 'R' || (isHoming && (letter == 'U' || letter == 'I'));
        };
        return runningTakenAlone && status.find('E') == std::string::npos &&
               (isHoming || status.find_first_of("UI") == std::string::npos) &&
               runs(status[0], runningTakenAlone->x) && runs(status[1], runningTakenAlone->y) &&
               runs(status[2], runningTakenAlone->z);
    };
    std::string reply;
    try {
        reply = readingOrAgreed([&] { return queryAxisStatus(); }, running, "axis status");
    } catch (const CommunicationsError& error) {
        throw translated(error, "checkIfAxesAreMoving(x:y:z:isHoming:)");
    }
    // In order: the first axis that fails ends the decoding.
    const bool x = axisMoves(reply[0], isHoming);
    const bool y = axisMoves(reply[1], isHoming);
    const bool z = axisMoves(reply[2], isHoming);
    return {x, y, z};
}

bool DropwrightDesktop::needsToHome() {
    try {
        // Read as strictly as any other status: three known letters, and
        // two readings in a row that agree.
        return agreedReading([&] { return queryAxisStatus(); }, "axis status").find('U') != std::string::npos;
    } catch (const CommunicationsError& error) {
        throw translated(error, "needsToHome()");
    }
}

// ---- Halting and waiting ---------------------------------------------------------------------

void DropwrightDesktop::haltMovement() {
    forgetSentTargets();
    // The controller takes no stop command. What can be done is to wait until
    // the axes stand, so that the position read next is where they are.
    const std::shared_ptr<SerialPort> port = serialPort();
    if (!port || port->isClosed()) {
        return;
    }
    const Clock::TimePoint start = clock()->now();
    while (std::chrono::duration<double>(clock()->now() - start).count() <= haltTimeLimit) {
        std::string reply;
        try {
            // As two replies in a row agree on it, like every status acted
            // on: one garbled status must not end the wait while an axis
            // still runs.
            reply = agreedReading([&] { return queryAxisStatus(); }, "axis status");
        } catch (const CommunicationsError& error) {
            if (answeredNothing(error)) {
                // The position read that follows reports the lost link.
                Diagnostics::printWithContext(std::string("No axis status while halting: ") + error.what());
                return;
            }
            // Replies that never agreed: ask again.
            continue;
        }
        // Read as the readings read it: "R" runs, and so do "I" and "U" (a
        // homing under way); only "P" and "E" stand.
        const AxisFlags moving = statusAxesMoving(reply);
        if (!moving.x && !moving.y && !moving.z) {
            noteStood({true, true, true});
            return;
        }
    }
    Diagnostics::printWithContext("The axes still moved when the halt gave up waiting");
}

void DropwrightDesktop::waitForAxesToStand(bool isHoming) {
    waitForMovementToFinishOnAxes(true, true, true, isHoming, waitTimeLimit);
}

Robot::Coordinate DropwrightDesktop::home() {
    forgetSentTargets();
    link();
    for (const MotorPosition motor : xyzMotors) {
        noteMotionOfUnknownSpeed(motor);
    }
    storeLastMoveCorrection(AxisValues{});
    updateMotorTuningParameters();
    sendBuffered("H", "home()");
    waitForAxesToStand(true);
    useManualPositioningMovementParameters();
    return readCurrentPosition();
}

// ---- Lines ---------------------------------------------------------------------------------------

void DropwrightDesktop::drawLineToCoordinate(const Coordinate& coordinate,
                                             const std::shared_ptr<SurfaceTopographyMap>& topographyMap,
                                             std::optional<double> overrideVelocity,
                                             std::optional<double> overrideAcceleration) {
    if (!VeltranePatterns::isFinite(coordinate)) {
        throw loggedRoboticsError(RoboticsError::Kind::abortedDuringMove);
    }
    const Coordinate current = currentCoordinate();
    const AxisFlags differ = coordinate.differenceAboveMargin(current, movementMargin);
    const int axesMoving = int(differ.x) + int(differ.y) + int(differ.z);
    if (axesMoving == 0) {
        return;
    }
    // Two or three axes: each first goes to where it is, approached from the
    // side the line leaves it by, so its backlash is taken up before the line.
    if (axesMoving > 1) {
        const Coordinate here = current / 1000.0;
        const bool xPositive = coordinate.x > current.x;
        const bool yPositive = coordinate.y > current.y;
        if (differ.z) {
            moveMotorAccountingForBacklash(MotorPosition::zMotor, here.z, coordinate.z > current.z);
        }
        if (differ.x && differ.y) {
            moveXandYMotorsToPositionAccountingForBacklash({here.x, here.y}, {xPositive, yPositive});
        } else if (differ.x) {
            moveMotorAccountingForBacklash(MotorPosition::xMotor, here.x, xPositive);
        } else if (differ.y) {
            moveMotorAccountingForBacklash(MotorPosition::yMotor, here.y, yPositive);
        }
        waitForAxesToStand(false);
    }
    // The line proportions its other axes to the leading one's pattern-
    // printing speeds, so the leading one must run at them too, whatever
    // was set before (the manual speeds a connection leaves): the velocity
    // costs nothing to set (it travels in the move), the acceleration is
    // sent only when the controller holds another.
    const AxisValues velocities = patternPrintingVelocities();
    const AxisValues accelerations = patternPrintingAccelerations();
    const bool differs[] = {differ.x, differ.y, differ.z};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!differs[i]) {
            continue;
        }
        // X and Y take the overrides instead.
        const MotorPosition motor = xyzMotors[i];
        const bool inPlane = motor != MotorPosition::zMotor;
        if (!(inPlane && usableSpeedOverride(overrideVelocity))) {
            setVelocity(axisComponent(velocities, motor), motor);
        }
        const double acceleration = axisComponent(accelerations, motor);
        if (inPlane && usableSpeedOverride(overrideAcceleration)) {
            continue;
        }
        if (!sentAccelerations_ || axisComponent(*sentAccelerations_, motor) !=
                                       static_cast<double>(settingInteger(acceleration * 3.0)) / 3.0) {
            setAcceleration(acceleration, motor);
        }
    }
    Robot::drawLineToCoordinate(coordinate, topographyMap, overrideVelocity, overrideAcceleration);
}

} // namespace Dotfield
