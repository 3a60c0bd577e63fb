// DropwrightIIa: speeds, the motors' filter gains and the tuning update.

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "Dotfield/Robotics/AxisComponents.hpp"
#include "Dotfield/Robotics/Models/DropwrightIIa.hpp"
#include "Dotfield/Robotics/SmartMotor/AnimaticsCommands.hpp"

namespace Dotfield {

namespace {

// Intermediate integral limits sent before the configured one, each after a settling pause. A
// configured limit of 1000 goes out as 50, then 200, then 1000; these two steps are sent whatever
// the configured value is.
constexpr std::int64_t integralLimitSteps[] = {50, 200};

} // namespace

// X, Y and Z all get the same bound: the largest value a signed 32-bit setting can hold, converted
// through the model row's velocity and acceleration factors.
SpeedLimits DropwrightIIa::speedLimits() const {
    const SmartMotorModelRow& row = modelRow();
    const double velocity = largestValueForSigned32BitSetting(row.velocityFactor);
    const double acceleration = largestValueForSigned32BitSetting(row.accelerationFactor);
    return {.maximumVelocity = {velocity, velocity, velocity},
            .maximumAcceleration = {acceleration, acceleration, acceleration}};
}

// The speed is scaled to motor units with velocityFactor and raised to the row's minimumVelocity.
// The value recorded is count / velocityFactor, the speed actually sent and not the one asked for.
// With factor 10 and minimum 1, a request of 0.02 scales to 0.2; if animaticsInteger makes that 0,
// the floor sends 1 and 0.1 is recorded.
void DropwrightIIa::setVelocity(double velocity, MotorPosition motor) {
    const SmartMotorModelRow& row = modelRow();
    const std::int64_t count =
        std::max<std::int64_t>(animaticsInteger(velocity * row.velocityFactor), row.minimumVelocity);
    sendValue(row.velocityCommand, count, motor);
    // Until the first velocity is recorded, axes never given one take
    // physicalLimits().maximumVelocity. Only the components chosen by motor get the sent speed.
    sentVelocities_ = replacingAxisComponents(
        sentVelocities_.value_or(physicalLimits().maximumVelocity), motor,
        [&](MotorPosition) { return static_cast<double>(count) / row.velocityFactor; });
}

void DropwrightIIa::setAcceleration(double acceleration, MotorPosition motor) {
    const SmartMotorModelRow& row = modelRow();
    const std::int64_t count = std::max<std::int64_t>(animaticsInteger(acceleration * row.accelerationFactor),
                                                      row.minimumAcceleration);
    sendValue(row.accelerationCommand, count, motor);
    // Axes never given an acceleration read as infinity rather than as a physical limit.
    constexpr double unknown = std::numeric_limits<double>::infinity();
    sentAccelerations_ = replacingAxisComponents(
        sentAccelerations_.value_or(AxisValues{unknown, unknown, unknown}), motor,
        [&](MotorPosition) { return static_cast<double>(count) / row.accelerationFactor; });
}

// Gains and the integral limit are sent as whole numbers from animaticsInteger without any unit
// scaling.
void DropwrightIIa::sendGain(std::string_view command, double value, MotorPosition motor) {
    sendValue(command, animaticsInteger(value), motor);
}

void DropwrightIIa::setProportionalGain(double gain, MotorPosition motor) {
    sendGain("KP=", gain, motor);
}

void DropwrightIIa::setIntegralGain(double gain, MotorPosition motor) {
    sendGain("KI=", gain, motor);
}

void DropwrightIIa::setDerivativeGain(double gain, MotorPosition motor) {
    sendGain("KD=", gain, motor);
}

void DropwrightIIa::setIntegralLimit(double limit, MotorPosition motor) {
    sendGain("KL=", limit, motor);
}

void DropwrightIIa::setVelocityFeedforward(double gain, MotorPosition motor) {
    sendGain("KV=", gain, motor);
}

void DropwrightIIa::setAccelerationFeedforward(double gain, MotorPosition motor) {
    sendGain("KA=", gain, motor);
}

void DropwrightIIa::updatePIDFilterForMotor(MotorPosition motor) {
    send("F", motor);
}

void DropwrightIIa::updateMotorTuningParameters() {
    // One copy, so a value edited meanwhile cannot mix into the values sent.
    const std::array<AxisValues, TuningValues::count> values = tuningValues_.values();
    // The positions follow the order of the TuningValues keys. The entry for acceleration
    // feed-forward is not read here.
    const AxisValues& proportionalGain = values[0];
    const AxisValues& integralGain = values[1];
    const AxisValues& derivativeGain = values[2];
    const AxisValues& integralLimit = values[3];
    const AxisValues& velocityFeedforward = values[4];
    // Every value is checked before the first command, so a bad setting
    // leaves the motors' filters as they were.
    for (const AxisValues* triple :
         {&proportionalGain, &integralGain, &derivativeGain, &integralLimit, &velocityFeedforward}) {
        for (const MotorPosition motor : xyzMotors) {
            // The converted value is discarded; the call is made only so that a value
            // animaticsInteger refuses fails before anything is sent.
            animaticsInteger(axisComponent(*triple, motor));
        }
    }
    for (const MotorPosition motor : xyzMotors) {
        // All three axes are cleared before the first gain goes to any of them.
        clearPositionerErrorForMotor(motor);
    }
    // The motors are tuned one after another. Each takes its gains, KA=0 and "F", then KL in three
    // steps with a pause before each, so every motor costs three delayForPIDValuesToSettle pauses.
    for (const MotorPosition motor : xyzMotors) {
        setProportionalGain(axisComponent(proportionalGain, motor), motor);
        setIntegralGain(axisComponent(integralGain, motor), motor);
        setDerivativeGain(axisComponent(derivativeGain, motor), motor);
        setVelocityFeedforward(axisComponent(velocityFeedforward, motor), motor);
        // The acceleration feed-forward is kept but the motors run without it.
        setAccelerationFeedforward(0.0, motor);
        updatePIDFilterForMotor(motor);
        // The integral limit is raised in steps, so the integrator winds up gently.
        for (const std::int64_t step : integralLimitSteps) {
            pause(delayForPIDValuesToSettle);
            setIntegralLimit(static_cast<double>(step), motor);
        }
        pause(delayForPIDValuesToSettle);
        setIntegralLimit(axisComponent(integralLimit, motor), motor);
    }
}

} // namespace Dotfield
