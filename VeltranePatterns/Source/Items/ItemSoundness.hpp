#pragma once
// The rules that make an item sound, kept by every kind's constructor so that
// no path (the pattern reader, the DXF and Gerber imports, scaling, reversal,
// the optimiser) can make an item the others would not accept: coordinates
// and radii are finite numbers, and an arc's angles are fine enough to place
// a point on its circle within a motor step (ArcAnglePrecision), so that its
// sweep (ArcSweep) is finite and above 0. A constructor given values that
// break a rule throws UnsoundPatternItem; a path that meets one leaves the
// item out and tells why.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"
#include "Zovudidova/Quantity.hpp"

namespace VeltranePatterns {

// The value of an item that breaks a rule.
enum class ItemValue : std::uint8_t {
    location,     // a line's start, a point's place, a fill's corner
    endingPoint,  // a line's end
    center,       // an arc's or arc fill's centre
    radius,       // an arc's radius, an arc fill's outside radius
    insideRadius, // an arc fill's inside radius
    startAngle,
    endAngle,
    width,
    height,
    depth,
    vertex, // one of a polygon's vertices
};

enum class ItemRule : std::uint8_t {
    finiteNumber,         // the value is not a finite number
    pointWithinMotorStep, // the angle is too large to place a point on its circle within a motor step
};

class UnsoundPatternItem : public std::invalid_argument {
  public:
    UnsoundPatternItem(PatternItemKind kind, ItemValue value, ItemRule rule);

    PatternItemKind kind() const { return kind_; }
    ItemValue value() const { return value_; }
    ItemRule rule() const { return rule_; }

  private:
    PatternItemKind kind_;
    ItemValue value_;
    ItemRule rule_;
};

// "centre", "start angle", "width" and so on.
std::string_view itemValueDescription(ItemValue value);
// "is not a finite number", "is too large to place a point on its circle within a motor step".
std::string_view itemRuleDescription(ItemRule rule);
// "an arc's start angle is too large to place a point on its circle within a
// motor step": the exception's what() as well.
std::string unsoundItemDescription(const UnsoundPatternItem& unsound);

// The checks the constructors make; each throws UnsoundPatternItem naming the kind and the value.
void requireFinite(PatternItemKind kind, ItemValue value, double number);
void requireFinite(PatternItemKind kind, ItemValue value, const Coordinate& point);
void requireFinite(PatternItemKind kind, std::span<const Coordinate> vertices);
// Both angles finite and fine enough for a circle of the radius (either sign),
// which must itself be finite.
void requireAnglesPlacePoints(PatternItemKind kind, const Zovudidova::Angle& startAngle,
                              const Zovudidova::Angle& endAngle, double radius);

} // namespace VeltranePatterns
