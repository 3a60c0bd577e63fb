/*
 * Builds circular arc items and derives their end points, length, bounds and transformed copies
 * from the stored centre, radius, angles and direction. The constructor stores every value first
 * and then checks it, throwing before a malformed arc can exist. Angles are kept as a value and a
 * unit apart and rebuilt into an Angle on each read, so they keep the unit they were given.
 * Reversal and scaling build a new item through the same constructor, so their results are checked
 * again.
 */
#include "VeltranePatterns/Source/Items/Arc.hpp"

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"

#include <cmath>

namespace VeltranePatterns {

using Zovudidova::Angle;

Coordinate pointOnCircle(const Coordinate& center, double radius, const Angle& angle) {
    // For example, centre (0, 0, 5), radius 2 and 90 degrees give about (0, 2, 5). A negative
    // radius lands on the opposite side of the same circle.
    return {center.x + radius * Zovudidova::cos(angle), center.y + radius * Zovudidova::sin(angle), center.z};
}

Arc::Arc(const Coordinate& centerPoint, const Angle& startAngle, const Angle& endAngle, double radius,
         RotationalDirection direction, std::optional<double> velocity, std::optional<double> acceleration,
         bool surfaceSensing)
    : centerPoint_(centerPoint), startAngleValue_(startAngle.value(startAngle.unit())),
      endAngleValue_(endAngle.value(endAngle.unit())), radius_(radius), motion_(velocity, acceleration),
      startAngleUnit_(startAngle.unit()), endAngleUnit_(endAngle.unit()), direction_(direction),
      surfaceSensing_(surfaceSensing) {
    // These checks read the stored members, so they run after the initialiser list.
    requireFinite(itemKind, ItemValue::center, centerPoint_);
    requireFinite(itemKind, ItemValue::radius, radius_);
    // The angles are judged against this radius because one unit of an angle's rounding moves a
    // point by that amount times the radius.
    requireAnglesPlacePoints(itemKind, startAngle, endAngle, radius_);
}

Coordinate Arc::startingCoordinate() const {
    return pointOnCircle(centerPoint_, radius_, startAngle());
}

std::optional<Coordinate> Arc::endingCoordinate() const {
    return pointOnCircle(centerPoint_, radius_, endAngle());
}

// A negative radius puts every point on the circle of its magnitude, half a
// turn round, so lengths and limits take the magnitude.
double Arc::itemLengthForFeatureWidth(double, double) const {
    return std::fabs(radius_) * arcSweepRadians(startAngle(), endAngle(), direction_);
}

Limits Arc::limits() const {
    const Coordinate& c = centerPoint_;
    const double r = std::fabs(radius_);
    // Centre (10, 0, 0) and radius -3 give x from 7 to 13 and y from -3 to 3.
    return {c.x - r, c.x + r, c.y - r, c.y + r, c.z, c.z};
}

PatternItemPtr Arc::reversed() const {
    // Swapping the angles and flipping the direction keeps the sweep the same. A clockwise arc
    // sweeps end - start, and the counter-clockwise reversal sweeps -(start - end), which is the
    // same amount.
    return std::make_shared<const Arc>(centerPoint_, endAngle(), startAngle(), radius_, opposite(direction_),
                                       velocity(), acceleration(), surfaceSensing_);
}

PatternItemPtr Arc::scaledBy(double factor) const {
    // The angles are unchanged. Scaling the centre and radius together keeps each point at its
    // scaled place.
    return std::make_shared<const Arc>(centerPoint_ * factor, startAngle(), endAngle(), radius_ * factor,
                                       direction_, velocity(), acceleration(), surfaceSensing_);
}

} // namespace VeltranePatterns
