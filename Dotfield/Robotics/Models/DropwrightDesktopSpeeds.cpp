// DropwrightDesktop: velocities, accelerations, the Z axis power and clearing
// the controller's errors.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Dotfield/Robotics/Gilson/GilsonCommands.hpp"
#include "Dotfield/Robotics/Models/DropwrightDesktop.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

constexpr const char* setAccelerationName = "setAcceleration(_:forMotor:)";

} // namespace

// Rounds half away from zero, so 12.5 becomes 13 and -12.5 becomes -13. A NaN, an infinity, or a
// rounded value at or past the 64-bit range throws abortedDuringMove. The value -2^63 itself is
// accepted because it fits.
std::int64_t DropwrightDesktop::settingInteger(double value) {
    const double rounded = std::round(value);
    // 2^63: the first double above the 64-bit range.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(rounded) || rounded < -limit || rounded >= limit) {
        throw Diagnostics::logAndReturnError(RoboticsError(RoboticsError::Kind::abortedDuringMove));
    }
    return static_cast<std::int64_t>(rounded);
}

SpeedLimits DropwrightDesktop::speedLimits() const {
    // The acceleration ceiling uses the same factor of 3 that setAcceleration multiplies by before
    // it sends the setting.
    const double acceleration = largestValueForSigned32BitSetting(3.0);
    return {.maximumVelocity = {topSpeed, topSpeed, topSpeed},
            .maximumAcceleration = {acceleration, acceleration, acceleration}};
}

void DropwrightDesktop::setVelocity(double velocity, MotorPosition motor) {
    // Nothing is sent now, but the next move carries the speed in digits: one
    // that is not finite or does not fit 64 bits is refused here.
    settingInteger(velocity);
    // Only the stored velocities change; allMotors sets all three. The update is a copy of all
    // three values written back under fieldsMutex_, so a caller racing on another axis can
    // overwrite this one.
    AxisValues velocities = currentVelocities();
    switch (motor) {
    case MotorPosition::xMotor:
        velocities.x = velocity;
        break;
    case MotorPosition::yMotor:
        velocities.y = velocity;
        break;
    case MotorPosition::zMotor:
        velocities.z = velocity;
        break;
    case MotorPosition::allMotors:
        velocities = {velocity, velocity, velocity};
        break;
    }
    std::lock_guard lock(fieldsMutex_);
    currentVelocities_ = velocities;
}

// The motor is ignored: every axis converts its speed the same way.
double DropwrightDesktop::attainedVelocity(double velocity, MotorPosition) const {
    return gilsonAttainedSpeed(velocity);
}

void DropwrightDesktop::setAcceleration(double acceleration, MotorPosition motor) {
    link();
    // The controller takes acceleration times 3 as an integer; for example, 100.2 gives 300.6,
    // which rounds to 301.
    const std::int64_t setting = settingInteger(acceleration * 3.0);
    const std::string value = std::to_string(setting);
    switch (motor) {
    case MotorPosition::xMotor:
        sendBuffered("@13=" + value, setAccelerationName);
        break;
    case MotorPosition::yMotor:
        sendBuffered("@14=" + value, setAccelerationName);
        break;
    case MotorPosition::zMotor:
        sendBuffered("@15=" + value, setAccelerationName);
        break;
    // The three registers go out in X, Y, Z order. If one send throws, the later ones are not sent
    // and sentAccelerations_ keeps its old values.
    case MotorPosition::allMotors:
        sendBuffered("@13=" + value, setAccelerationName);
        sendBuffered("@14=" + value, setAccelerationName);
        sendBuffered("@15=" + value, setAccelerationName);
        break;
    }
    // What the controller takes, for the readings of the moves that follow.
    constexpr double unknown = std::numeric_limits<double>::infinity();
    // Axes never set stay at infinity, which drawLineToCoordinate never matches, so it sends their
    // acceleration.
    AxisValues accelerations = sentAccelerations_.value_or(AxisValues{unknown, unknown, unknown});
    // The value recorded is what the rounded setting means; 301 is recorded as 100.333…, not the
    // 100.2 asked for.
    const double taken = static_cast<double>(setting) / 3.0;
    if (motor == MotorPosition::xMotor || motor == MotorPosition::allMotors) {
        accelerations.x = taken;
    }
    if (motor == MotorPosition::yMotor || motor == MotorPosition::allMotors) {
        accelerations.y = taken;
    }
    if (motor == MotorPosition::zMotor || motor == MotorPosition::allMotors) {
        accelerations.z = taken;
    }
    sentAccelerations_ = accelerations;
}

void DropwrightDesktop::updateMotorTuningParameters() {
    link();
    const std::optional<double> level = userDefaults()->doubleForKey(zAxisPowerLevelKey);
    // A missing key, a NaN, or a level outside the open range 0 to 100 sends nothing at all, not
    // even the first register.
    if (!level || !(*level > 0.0) || !(*level < 100.0)) {
        return;
    }
    const std::string power = std::to_string(settingInteger(*level));
    sendBuffered("@12=2000", "updateMotorTuningParameters()");
    sendBuffered("@1=" + power, "updateMotorTuningParameters()");
}

// The motor is ignored: one "e" command goes to the controller for every axis.
void DropwrightDesktop::clearPositionerErrorForMotor(MotorPosition) {
    sendGilsonBufferedCommand("e", link());
}

} // namespace Dotfield
