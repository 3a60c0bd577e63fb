/*
 * Turns a broken rule into an exception whose message names the item's kind, the value at fault
 * and the rule, and provides the checks that item constructors call. Each check throws
 * UnsoundPatternItem at the first value it finds at fault. requireAnglesPlacePoints tests the
 * start angle before the end angle, and for each angle tests finiteness before precision against
 * the radius.
 */
#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"

#include <cmath>
#include <utility>

#include "VeltranePatterns/Source/Items/ArcAnglePrecision.hpp"

namespace VeltranePatterns {

namespace {

// A kind outside the enumerators falls back to "an item", so a message can still be built.
std::string_view kindWithArticle(PatternItemKind kind) {
    switch (kind) {
    case PatternItemKind::line:
        return "a line";
    case PatternItemKind::point:
        return "a point";
    case PatternItemKind::pause:
        return "a pause";
    case PatternItemKind::arc:
        return "an arc";
    case PatternItemKind::arcFill:
        return "an arc fill";
    case PatternItemKind::fill:
        return "a fill";
    case PatternItemKind::polygon:
        return "a polygon";
    }
    return "an item";
}

// For an arc's start angle that breaks the motor-step rule, this gives "an arc's start angle is
// too large to place a point on its circle within a motor step".
std::string whatBreaksTheRule(PatternItemKind kind, ItemValue value, ItemRule rule) {
    return std::string(kindWithArticle(kind)) + "'s " + std::string(itemValueDescription(value)) + " " +
           std::string(itemRuleDescription(rule));
}

} // namespace

// The message is built as the base's argument, so what() already holds the full sentence, and the
// three parts stay readable for code that reacts to them.
UnsoundPatternItem::UnsoundPatternItem(PatternItemKind kind, ItemValue value, ItemRule rule)
    : std::invalid_argument(whatBreaksTheRule(kind, value, rule)), kind_(kind), value_(value), rule_(rule) {}

std::string_view itemValueDescription(ItemValue value) {
    switch (value) {
    case ItemValue::location:
        return "location";
    case ItemValue::endingPoint:
        return "ending point";
    case ItemValue::center:
        return "centre";
    case ItemValue::radius:
        return "radius";
    case ItemValue::insideRadius:
        return "inside radius";
    case ItemValue::startAngle:
        return "start angle";
    case ItemValue::endAngle:
        return "end angle";
    case ItemValue::width:
        return "width";
    case ItemValue::height:
        return "height";
    case ItemValue::depth:
        return "depth";
    case ItemValue::vertex:
        return "vertex";
    }
    return "value";
}

std::string_view itemRuleDescription(ItemRule rule) {
    switch (rule) {
    case ItemRule::finiteNumber:
        return "is not a finite number";
    case ItemRule::pointWithinMotorStep:
        return "is too large to place a point on its circle within a motor step";
    }
    return "breaks a rule";
}

std::string unsoundItemDescription(const UnsoundPatternItem& unsound) {
    return unsound.what();
}

void requireFinite(PatternItemKind kind, ItemValue value, double number) {
    if (!std::isfinite(number)) {
        throw UnsoundPatternItem(kind, value, ItemRule::finiteNumber);
    }
}

void requireFinite(PatternItemKind kind, ItemValue value, const Coordinate& point) {
    // One non-finite component, whether infinite or NaN, fails the whole coordinate under the same
    // value.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        throw UnsoundPatternItem(kind, value, ItemRule::finiteNumber);
    }
}

// An empty span passes. Each vertex is reported as ItemValue::vertex, without its index.
void requireFinite(PatternItemKind kind, std::span<const Coordinate> vertices) {
    for (const Coordinate& vertex : vertices) {
        requireFinite(kind, ItemValue::vertex, vertex);
    }
}

void requireAnglesPlacePoints(PatternItemKind kind, const Zovudidova::Angle& startAngle,
                              const Zovudidova::Angle& endAngle, double radius) {
    for (const auto& [angle, value] :
         {std::pair{startAngle, ItemValue::startAngle}, std::pair{endAngle, ItemValue::endAngle}}) {
        // The angle is read in its own unit, so a NaN or infinite angle fails as not finite before
        // the precision test sees it.
        requireFinite(kind, value, angle.value(angle.unit()));
        if (!anglePlacesPointsWithinAStep(angle, radius)) {
            throw UnsoundPatternItem(kind, value, ItemRule::pointWithinMotorStep);
        }
    }
}

} // namespace VeltranePatterns
