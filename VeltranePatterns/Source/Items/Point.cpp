/*
 * Builds a point after checking that its location is finite. Its box is that one location on every
 * axis. Reversing copies it unchanged, while scaling moves only the location and keeps the
 * duration and surface sensing.
 */
#include "VeltranePatterns/Source/Items/Point.hpp"

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"

namespace VeltranePatterns {

Point::Point(const Coordinate& location, const Zovudidova::Duration& duration, bool surfaceSensing)
    : location_(location), duration_(duration), surfaceSensing_(surfaceSensing) {
    requireFinite(itemKind, ItemValue::location, location_);
}

double Point::itemLengthForFeatureWidth(double featureWidth, double) const {
    return featureWidth;
}

Limits Point::limits() const {
    return {location_.x, location_.x, location_.y, location_.y, location_.z, location_.z};
}

PatternItemPtr Point::reversed() const {
    return std::make_shared<const Point>(*this);
}

PatternItemPtr Point::scaledBy(double factor) const {
    return std::make_shared<const Point>(location_ * factor, duration_, surfaceSensing_);
}

} // namespace VeltranePatterns
