#include "VeltranePatterns/Source/Items/ArcSweep.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VeltranePatterns {

using Zovudidova::Angle;
using Zovudidova::AngleUnit;

namespace {

// The tolerance, in the angles' unit, for two angles read in one unit.
double wholeTurnsTolerance(double startAngle, double endAngle) {
    const double largest = std::max(std::fabs(startAngle), std::fabs(endAngle));
    const double unitInTheLastPlace =
        std::nextafter(largest, std::numeric_limits<double>::infinity()) - largest;
    return wholeTurnsToleranceUlps * unitInTheLastPlace;
}

} // namespace

double arcSweepRadians(const Angle& startAngle, const Angle& endAngle, RotationalDirection direction) {
    const AngleUnit unit = startAngle.unit();
    const double turn = Zovudidova::degrees(360.0).value(unit);
    const double start = startAngle.value(unit);
    const double end = endAngle.value(unit);
    if (!std::isfinite(start) || !std::isfinite(endAngle.value(endAngle.unit()))) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double difference = end - start;
    // Finite angles whose difference is not (1e308 and -1e308 degrees, or an
    // angle in radians beyond the largest double once read in degrees) lie
    // so far out that one unit in their last place is many turns: within the
    // tolerance of whole turns, whatever their difference.
    if (!std::isfinite(difference)) {
        return fullTurnRadians;
    }
    // fmod is exact: what is left over from whole turns is the difference's
    // own rounding, which the tolerance covers.
    double sweep = std::fmod(direction == RotationalDirection::clockwise ? difference : -difference, turn);
    if (sweep < 0.0) {
        sweep += turn;
    }
    const double tolerance = wholeTurnsTolerance(start, end);
    if (sweep <= tolerance || sweep >= turn - tolerance) {
        return fullTurnRadians;
    }
    // A sweep of a few units in the last place of a subnormal number of
    // degrees is smaller than any double in radians: it is kept the least
    // turn there is rather than none, and no rounding takes it past a turn.
    const double radians = Angle(sweep, unit).value(AngleUnit::radians);
    return std::clamp(radians, std::numeric_limits<double>::denorm_min(), fullTurnRadians);
}

double signedArcSweepRadians(const Angle& startAngle, const Angle& endAngle, RotationalDirection direction) {
    const double sweep = arcSweepRadians(startAngle, endAngle, direction);
    return direction == RotationalDirection::clockwise ? sweep : -sweep;
}

} // namespace VeltranePatterns
