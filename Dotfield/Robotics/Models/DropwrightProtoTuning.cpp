// DropwrightProto: speeds, accelerations and the closed-loop gains.

#include "Dotfield/Robotics/Models/DropwrightProto.hpp"

#include <array>
#include <limits>

#include "Dotfield/Robotics/AxisComponents.hpp"
#include "Dotfield/Robotics/Proto/ProtoCommands.hpp"
#include "Dotfield/Robotics/Proto/ProtoControllerSetup.hpp"

namespace Dotfield {

// Each axis's limit comes from the axis's counts per micron: 1 / 0.78125 = 1.28 for X, and the
// same factor for Y, and 1 / 0.15625 = 6.4 for Z.
SpeedLimits DropwrightProto::speedLimits() const {
    return {.maximumVelocity = {largestValueForSigned32BitSetting(1.0 / Proto::micronsPerCountInX),
                                largestValueForSigned32BitSetting(1.0 / Proto::micronsPerCountInX),
                                largestValueForSigned32BitSetting(1.0 / Proto::micronsPerCountInZ)}};
}

// Sends the velocity first and records it only once the send has returned, so a failed send leaves
// the recorded velocities as they were. What is recorded is the velocity the controller reaches in
// whole counts per second, not the velocity asked for.
void DropwrightProto::setVelocity(double velocity, MotorPosition motor) {
    send(Proto::velocityCommand(velocity, motor), motor);
    sentVelocities_ =
        replacingAxisComponents(sentVelocities_.value_or(physicalLimits().maximumVelocity), motor,
                                [&](MotorPosition axis) { return Proto::attainedVelocity(velocity, axis); });
}

// As with velocity, the attained acceleration is recorded only after the send. Axes never given an
// acceleration keep infinity, which stands for "not known".
void DropwrightProto::setAcceleration(double acceleration, MotorPosition motor) {
    send(Proto::accelerationCommand(acceleration, motor), motor);
    constexpr double unknown = std::numeric_limits<double>::infinity();
    sentAccelerations_ = replacingAxisComponents(
        sentAccelerations_.value_or(AxisValues{unknown, unknown, unknown}), motor,
        [&](MotorPosition axis) { return Proto::attainedAcceleration(acceleration, axis); });
}

double DropwrightProto::attainedVelocity(double velocity, MotorPosition motor) const {
    return Proto::attainedVelocity(velocity, motor);
}

double DropwrightProto::attainedAcceleration(double acceleration, MotorPosition motor) const {
    return Proto::attainedAcceleration(acceleration, motor);
}

// Gains go to the controller as whole numbers. A gain that is not finite, or lies outside the
// 64-bit range, throws before anything is sent.
void DropwrightProto::sendGain(std::string_view command, double gain, MotorPosition motor) {
    send(Proto::commandWithValue(command, Proto::nearestInteger(gain)), motor);
}

void DropwrightProto::setProportionalGain(double gain, MotorPosition motor) {
    sendGain(":CL_KP_s_Z", gain, motor);
}

void DropwrightProto::setIntegralGain(double gain, MotorPosition motor) {
    sendGain(":CL_KI_s_Z", gain, motor);
}

void DropwrightProto::setDerivativeGain(double gain, MotorPosition motor) {
    sendGain(":CL_KD_s_Z", gain, motor);
}

void DropwrightProto::setCascadingProportionalGain(double gain, MotorPosition motor) {
    sendGain(":CL_KP_css_Z", gain, motor);
}

void DropwrightProto::setCascadingIntegralGain(double gain, MotorPosition motor) {
    sendGain(":CL_KI_css_Z", gain, motor);
}

void DropwrightProto::setCascadingDerivativeGain(double gain, MotorPosition motor) {
    sendGain(":CL_KD_css_Z", gain, motor);
}

// Sends the six gains of tuningValues_ in this order: proportional, integral, derivative, then the
// cascading proportional, integral and derivative. The loop commands follow afterwards.
void DropwrightProto::updateMotorTuningParameters() {
    // One copy, so a value edited meanwhile cannot mix into the values sent.
    const std::array<AxisValues, TuningValues::count> gains = tuningValues_.values();
    // Every gain is checked first, so a bad setting leaves the controllers'
    // loops as they were.
    for (const AxisValues& values : gains) {
        for (const MotorPosition motor : xyzMotors) {
            // The result is discarded. The call is made only so that nearestInteger throws on a
            // value it refuses.
            Proto::nearestInteger(axisComponent(values, motor));
        }
    }
    // Each axis gets all six of its gains before the next axis gets any.
    for (const MotorPosition motor : xyzMotors) {
        setProportionalGain(axisComponent(gains[0], motor), motor);
        setIntegralGain(axisComponent(gains[1], motor), motor);
        setDerivativeGain(axisComponent(gains[2], motor), motor);
        setCascadingProportionalGain(axisComponent(gains[3], motor), motor);
        setCascadingIntegralGain(axisComponent(gains[4], motor), motor);
        setCascadingDerivativeGain(axisComponent(gains[5], motor), motor);
    }
    // The bare loop commands are sent to each axis only after every gain of every axis has been
    // sent.
    for (const MotorPosition motor : xyzMotors) {
        for (const std::string_view command : Proto::bareLoopCommands) {
            sendUnconverted(command, motor);
        }
    }
}

} // namespace Dotfield
