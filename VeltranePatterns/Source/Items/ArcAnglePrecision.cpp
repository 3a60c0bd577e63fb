/*
 * Measures how far the rounding of an arc's angle can move a point on its circle. It takes one
 * unit in the last place of the angle, converts it to radians and multiplies it by the radius.
 */
#include "VeltranePatterns/Source/Items/ArcAnglePrecision.hpp"

#include <cmath>
#include <limits>

namespace VeltranePatterns {

bool anglePlacesPointsWithinAStep(const Zovudidova::Angle& angle, double radius) {
    const double size = std::fabs(angle.value(angle.unit()));
    if (!std::isfinite(size) || !std::isfinite(radius)) {
        return false;
    }
    // This is the gap to the next larger double. At 360 degrees it is 2^-44, about 5.7e-14
    // degrees.
    const double unitInTheLastPlace = std::nextafter(size, std::numeric_limits<double>::infinity()) - size;
    const double movedBy =
        Zovudidova::Angle(unitInTheLastPlace, angle.unit()).value(Zovudidova::AngleUnit::radians) *
        std::fabs(radius);
    return movedBy <= largestAngleRoundingMicrons;
}

} // namespace VeltranePatterns
