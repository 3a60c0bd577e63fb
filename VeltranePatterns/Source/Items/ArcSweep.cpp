#include "VeltranePatterns/Source/Items/ArcSweep.hpp"

#include <cmath>
#include <limits>

namespace VeltranePatterns {

using Zovudidova::Angle;
using Zovudidova::AngleUnit;

double arcSweepRadians(const Angle& startAngle, const Angle& endAngle, RotationalDirection direction) {
    const AngleUnit unit = startAngle.unit();
    const double turn = Zovudidova::degrees(360.0).value(unit);
    const double difference = (endAngle - startAngle).value(unit);
    if (!std::isfinite(difference)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double sweep = std::fmod(direction == RotationalDirection::clockwise ? difference : -difference, turn);
    if (sweep <= 0.0) {
        sweep += turn;
    }
    return Angle(sweep, unit).value(AngleUnit::radians);
}

double signedArcSweepRadians(const Angle& startAngle, const Angle& endAngle, RotationalDirection direction) {
    const double sweep = arcSweepRadians(startAngle, endAngle, direction);
    return direction == RotationalDirection::clockwise ? sweep : -sweep;
}

} // namespace VeltranePatterns
