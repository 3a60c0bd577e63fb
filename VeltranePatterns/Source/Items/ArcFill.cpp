/*
 * Builds ring-sector fill items and derives their points, length, bounds and copies from two
 * radii, a centre, two angles and a direction. The constructor stores every value and then checks
 * it, throwing on the first that is unsound. Start and end lie on different circles: the outside
 * one at the start angle and the inside one at the end angle. Reversed and scaled copies go
 * through the same constructor and its checks.
 */
#include "VeltranePatterns/Source/Items/ArcFill.hpp"

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"

#include <algorithm>
#include <cmath>

namespace VeltranePatterns {

using Zovudidova::Angle;

ArcFill::ArcFill(double insideRadius, double outsideRadius, const Coordinate& centerPoint,
                 const Angle& startAngle, const Angle& endAngle, RotationalDirection direction,
                 std::optional<double> velocity, std::optional<double> acceleration, bool surfaceSensing)
    : insideRadius_(insideRadius), outsideRadius_(outsideRadius), centerPoint_(centerPoint),
      startAngleValue_(startAngle.value(startAngle.unit())), endAngleValue_(endAngle.value(endAngle.unit())),
      motion_(velocity, acceleration), startAngleUnit_(startAngle.unit()), endAngleUnit_(endAngle.unit()),
      direction_(direction), surfaceSensing_(surfaceSensing) {
    requireFinite(itemKind, ItemValue::center, centerPoint_);
    requireFinite(itemKind, ItemValue::radius, outsideRadius_);
    requireFinite(itemKind, ItemValue::insideRadius, insideRadius_);
    // The larger radius is used because a point on the larger circle moves most for one unit of an
    // angle's rounding.
    requireAnglesPlacePoints(itemKind, startAngle, endAngle,
                             std::max(std::fabs(insideRadius_), std::fabs(outsideRadius_)));
}

double ArcFill::scaledInsideRadius(double factor) const {
    // For example, an inside radius of 1.25 with factor 2 gives 2.5, which rounds to 3; -2.5
    // rounds to -3.
    return std::round(insideRadius_ * factor);
}

Coordinate ArcFill::startingCoordinate() const {
    return pointOnCircle(centerPoint_, outsideRadius_, startAngle());
}

std::optional<Coordinate> ArcFill::endingCoordinate() const {
    return pointOnCircle(centerPoint_, insideRadius_, endAngle());
}

// Radii count by their magnitude (a negative one puts the points half a turn
// round on the same circle), and the limits hold the larger circle also when
// the inside radius is the larger one.
double ArcFill::itemLengthForFeatureWidth(double, double) const {
    return std::fabs(outsideRadius_) * arcSweepRadians(startAngle(), endAngle(), direction_);
}

Limits ArcFill::limits() const {
    const Coordinate& c = centerPoint_;
    // The magnitudes are compared, so an inside radius of -7 with an outside radius of 5 gives a
    // half-width of 7.
    const double r = std::max(std::fabs(outsideRadius_), std::fabs(insideRadius_));
    return {c.x - r, c.x + r, c.y - r, c.y + r, c.z, c.z};
}

PatternItemPtr ArcFill::reversed() const {
    // The radii keep their roles. Only the angles swap and the direction flips, which keeps the
    // same sweep as for Arc.
    return std::make_shared<const ArcFill>(insideRadius_, outsideRadius_, centerPoint_, endAngle(),
                                           startAngle(), opposite(direction_), velocity(), acceleration(),
                                           surfaceSensing_);
}

PatternItemPtr ArcFill::scaledBy(double factor) const {
    // Both radii scale exactly here, unlike scaledInsideRadius, which rounds.
    return std::make_shared<const ArcFill>(insideRadius_ * factor, outsideRadius_ * factor,
                                           centerPoint_ * factor, startAngle(), endAngle(), direction_,
                                           velocity(), acceleration(), surfaceSensing_);
}

} // namespace VeltranePatterns
