/*
 * Reads or replaces one axis of an AxisValues triple chosen by MotorPosition, or several axes
 * through a callback. Any motor other than xMotor or yMotor, allMotors included, falls to z in the
 * single-axis functions.
 */
#include "Dotfield/Robotics/AxisComponents.hpp"

namespace Dotfield {

double axisComponent(const AxisValues& values, MotorPosition motor) {
    switch (motor) {
    case MotorPosition::xMotor:
        return values.x;
    case MotorPosition::yMotor:
        return values.y;
    default:
        return values.z;
    }
}

AxisValues replacingAxisComponent(AxisValues values, MotorPosition motor, double value) {
    switch (motor) {
    case MotorPosition::xMotor:
        values.x = value;
        break;
    case MotorPosition::yMotor:
        values.y = value;
        break;
    default:
        values.z = value;
        break;
    }
    return values;
}

AxisValues replacingAxisComponents(AxisValues values, MotorPosition motor,
                                   const std::function<double(MotorPosition)>& value) {
    // For allMotors the callback is asked for x, y and z in that order; otherwise it is asked only
    // for the matching axis.
    for (const MotorPosition axis : {MotorPosition::xMotor, MotorPosition::yMotor, MotorPosition::zMotor}) {
        if (motor == axis || motor == MotorPosition::allMotors) {
            values = replacingAxisComponent(values, axis, value(axis));
        }
    }
    return values;
}

} // namespace Dotfield
