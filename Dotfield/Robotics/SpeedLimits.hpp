#pragma once
// The largest velocity (µm/s) and acceleration (µm/s²) each axis of a
// positioner model takes: what its controller's speed settings can hold once
// the model has converted the value into the controller's units. A value
// above it cannot be sent (the model refuses it at the next move), so the
// preferences window refuses it at entry, naming the limit. Each model
// provides its own (Robot::speedLimits); infinity means no limit.

#include <limits>

#include "Dotfield/Instrument/Settings/UserDefaults.hpp"

namespace Dotfield {

struct SpeedLimits {
    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    AxisValues maximumVelocity{unlimited, unlimited, unlimited};
    AxisValues maximumAcceleration{unlimited, unlimited, unlimited};
};

// The same velocity and acceleration on every axis.
inline SpeedLimits onEveryAxis(double velocity, double acceleration) {
    return {.maximumVelocity = {velocity, velocity, velocity},
            .maximumAcceleration = {acceleration, acceleration, acceleration}};
}

// The largest whole value v whose setting, v × settingUnitsPerValue taken to
// the nearest integer, still fits a controller's signed 32-bit setting.
double largestValueForSigned32BitSetting(double settingUnitsPerValue);

} // namespace Dotfield
