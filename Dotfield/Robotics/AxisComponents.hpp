#pragma once
// One axis of a per-axis triple (x, y, z), read or replaced.

#include <functional>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Instrument/Axes/MotorPosition.hpp"

namespace Dotfield {

// The triple's value for one axis (z for allMotors, which no caller passes).
double axisComponent(const AxisValues& values, MotorPosition motor);
// The triple with one axis replaced.
AxisValues replacingAxisComponent(AxisValues values, MotorPosition motor, double value);
// The triple with the axis replaced, or every axis for allMotors, each by the
// value given for it.
AxisValues replacingAxisComponents(AxisValues values, MotorPosition motor,
                                   const std::function<double(MotorPosition)>& value);

} // namespace Dotfield
