/*
 * Builds a line after checking that both ends are finite, and derives its length, bounding box,
 * reversal and scaled copy from the two points. Reversal and scaling go through the same
 * constructor, so their results are checked again.
 */
#include "VeltranePatterns/Source/Items/Line.hpp"

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"

namespace VeltranePatterns {

// A vtable pointer, two points and the motion: a layer of strokes holds a line
// per stroke.
static_assert(sizeof(Line) <= 64);

Line::Line(const Coordinate& startingPoint, const Coordinate& endingPoint, std::optional<double> velocity,
           std::optional<double> acceleration, bool surfaceSensing)
    : startingPoint_(startingPoint), endingPoint_(endingPoint),
      motion_(velocity, acceleration, surfaceSensing) {
    // The start is checked first, so a line with both ends bad is reported by its location.
    requireFinite(itemKind, ItemValue::location, startingPoint_);
    requireFinite(itemKind, ItemValue::endingPoint, endingPoint_);
}

double Line::itemLengthForFeatureWidth(double, double) const {
    return distanceXY(startingPoint_, endingPoint_);
}

Limits Line::limits() const {
    const Coordinate& a = startingPoint_;
    const Coordinate& b = endingPoint_;
    // Each axis is ordered on its own: a line from (3, 1, 0) to (1, 2, 0) gives x from 1 to 3, y
    // from 1 to 2 and z from 0 to 0.
    return {a.x < b.x ? a.x : b.x, a.x < b.x ? b.x : a.x, a.y < b.y ? a.y : b.y,
            a.y < b.y ? b.y : a.y, a.z < b.z ? a.z : b.z, a.z < b.z ? b.z : a.z};
}

PatternItemPtr Line::reversed() const {
    return std::make_shared<const Line>(endingPoint_, startingPoint_, velocity(), acceleration(),
                                        surfaceSensing());
}

PatternItemPtr Line::scaledBy(double factor) const {
    return std::make_shared<const Line>(startingPoint_ * factor, endingPoint_ * factor, velocity(),
                                        acceleration(), surfaceSensing());
}

} // namespace VeltranePatterns
