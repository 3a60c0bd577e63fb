/*
 * Each describe overload renders one value as a single line of text. For an item, describe tries
 * patternItemAs with Line, ArcFill, Fill, Polygon and Point in that order, and the first that
 * yields a value decides the text. Coordinates, radii and sizes use the number and describe
 * helpers of GerberTestSupport, while polygon vertices go through rounded. describeMotion adds a
 * suffix only when velocity, acceleration or surface sensing is set. A second overload renders
 * Limits as three ranges.
 */
#pragma once
// A readable text of each pattern item the Gerber import makes, so that tests
// compare whole items and show them in full when they differ.

#include <cmath>
#include <string>

#include "GerberTestSupport.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/Source/Items/Fill.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"

namespace GerberTestSupport {

// Six decimals, no "-0", so that results of trigonometry compare as text.
inline std::string rounded(double value) {
    // Scales by a million, rounds and scales back. For example, 3.8660254037 becomes 3866025.4037,
    // then 3866025, then 3.866025.
    double r = std::round(value * 1e6) / 1e6;
    // A tiny negative result rounds to -0.0, which compares equal to 0.0, so this test catches it
    // and the assignment replaces it with positive zero.
    if (r == 0.0) {
        r = 0.0;
    }
    std::string text = number(r);
    // A text ending in ".0" loses those two characters, so a whole value reads without them. The
    // size check keeps the text from ending up empty.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) {
        text.resize(text.size() - 2);
    }
    return text;
}

inline std::string roundedPoint(const VeltranePatterns::Coordinate& c) { return "(" + rounded(c.x) + ", " + rounded(c.y) + ")"; }

inline std::string describeOptional(const std::optional<double>& value) { return value ? number(*value) : "none"; }

// Velocity, acceleration and surface sensing, which every imported item leaves unset.
inline std::string describeMotion(const VeltranePatterns::PatternItem& item) {
    // With none of the three set, the suffix is empty, so an item's text is only its geometry.
    if (!item.velocity() && !item.acceleration() && !item.surfaceSensing()) {
        return "";
    }
    return " velocity " + describeOptional(item.velocity()) + " acceleration " +
           describeOptional(item.acceleration()) + (item.surfaceSensing() ? " sensing" : "");
}

inline std::string describe(const VeltranePatterns::PatternItemPtr& item) {
    using namespace VeltranePatterns;
    // The first cast that yields a value decides the text, so an item is never described twice.
    if (const auto line = patternItemAs<Line>(item)) {
        return "Line " + describe(line->startingPoint()) + " to " + describe(line->endingPoint()) +
               describeMotion(*line);
    }
    if (const auto ring = patternItemAs<ArcFill>(item)) {
        return "ArcFill " + describe(ring->centerPoint()) + " radii " + number(ring->insideRadius()) + " to " +
               number(ring->outsideRadius()) + " angles " + ring->startAngle().description() + " to " +
               ring->endAngle().description() +
               (ring->direction() == RotationalDirection::clockwise ? " clockwise" : " counterClockwise") +
               describeMotion(*ring);
    }
    if (const auto fill = patternItemAs<Fill>(item)) {
        const FillDimensions& d = fill->dimensions();
        return "Fill " + describe(fill->startingCoordinate()) + " size " + number(d.width) + " x " +
               number(d.height) + " x " + number(d.depth) +
               (fill->fillType() == Fill::FillType::horizontal ? " horizontal" : " vertical") + describeMotion(*fill);
    }
    if (const auto polygon = patternItemAs<Polygon>(item)) {
        // Vertices rounded, as most come from trigonometry.
        std::string text = "Polygon";
        for (const Coordinate& p : polygon->points()) {
            text += " " + roundedPoint(p);
        }
        return text + describeMotion(*polygon);
    }
    if (const auto point = patternItemAs<Point>(item)) {
        return "Point " + describe(point->location()) + " for " + point->duration().description() + describeMotion(*point);
    }
    // Any other kind gives "unexpected" with its kind name, so an equality check fails and shows
    // what was made.
    return "unexpected " + std::string(patternItemKindName(item->kind()));
}

// Values are printed unrounded, so expected limits must spell out every digit the computation
// gives.
inline std::string describe(const VeltranePatterns::Limits& l) {
    return "x " + number(l.minX) + " to " + number(l.maxX) + ", y " + number(l.minY) + " to " + number(l.maxY) +
           ", z " + number(l.minZ) + " to " + number(l.maxZ);
}

} // namespace GerberTestSupport
