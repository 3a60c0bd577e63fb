#include "Dotfield/Robotics/SpeedLimits.hpp"

#include <cmath>
#include <cstdint>

namespace Dotfield {

double largestValueForSigned32BitSetting(double settingUnitsPerValue) {
    constexpr auto largestSetting = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    double value = std::floor(largestSetting / settingUnitsPerValue);
    // The division may round up by a unit in the last place.
    while (std::round(value * settingUnitsPerValue) > largestSetting) {
        value -= 1.0;
    }
    return value;
}

} // namespace Dotfield
