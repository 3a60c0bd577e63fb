#pragma once
// Pattern items as text that holds every number exactly: finite numbers to
// seventeen digits (so -0 stays -0), NaN as NaN. Two items with equal texts
// are equal by value, bit for bit but for NaN payloads: a sum of two NaNs
// keeps either's bits, as the compiler orders the operands, and nothing reads
// them. A test that compares texts shows the whole item when they differ.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"

namespace ExactItemText {

inline std::string exact(double value) {
    char text[40];
    if (std::isnan(value)) {
        return "nan";
    } else {
        std::snprintf(text, sizeof text, "%.17g", value);
    }
    return text;
}

inline std::string exact(const VeltranePatterns::Coordinate& c) {
    return "(" + exact(c.x) + " " + exact(c.y) + " " + exact(c.z) + ")";
}

inline std::string exact(const std::optional<VeltranePatterns::Coordinate>& c) {
    return c ? exact(*c) : "none";
}

inline std::string exact(const std::optional<double>& value) {
    return value ? exact(*value) : "none";
}

inline std::string exact(const VeltranePatterns::Limits& l) {
    return "x " + exact(l.minX) + " " + exact(l.maxX) + " y " + exact(l.minY) + " " + exact(l.maxY) + " z " +
           exact(l.minZ) + " " + exact(l.maxZ);
}

template <typename Unit> std::string exact(const Zovudidova::Quantity<Unit>& q) {
    return exact(q.value(q.unit())) + "/" + std::to_string(static_cast<int>(q.unit()));
}

inline std::string exact(VeltranePatterns::RotationalDirection d) {
    return d == VeltranePatterns::RotationalDirection::clockwise ? "cw" : "ccw";
}

// The kind and every member of the item, motion included.
inline std::string exact(const VeltranePatterns::PatternItemPtr& item) {
    using namespace VeltranePatterns;
    if (!item) {
        return "null";
    }
    std::string text(patternItemKindName(item->kind()));
    if (const auto line = patternItemAs<Line>(item)) {
        text += " " + exact(line->startingPoint()) + " " + exact(line->endingPoint());
    } else if (const auto point = patternItemAs<Point>(item)) {
        text += " " + exact(point->location()) + " " + exact(point->duration());
    } else if (const auto pause = patternItemAs<PatternPause>(item)) {
        text += " " + exact(pause->duration());
    } else if (const auto arc = patternItemAs<Arc>(item)) {
        text += " " + exact(arc->centerPoint()) + " r " + exact(arc->radius()) + " " +
                exact(arc->startAngle()) + " " + exact(arc->endAngle()) + " " + exact(arc->direction());
    } else if (const auto ring = patternItemAs<ArcFill>(item)) {
        text += " " + exact(ring->centerPoint()) + " r " + exact(ring->insideRadius()) + " " +
                exact(ring->outsideRadius()) + " " + exact(ring->startAngle()) + " " +
                exact(ring->endAngle()) + " " + exact(ring->direction());
    } else if (const auto fill = patternItemAs<Fill>(item)) {
        const FillDimensions& d = fill->dimensions();
        text += " " + exact(fill->startingCoordinate()) + " " + exact(d.width) + " " + exact(d.height) + " " +
                exact(d.depth) + (fill->fillType() == Fill::FillType::horizontal ? " h" : " v");
    } else if (const auto polygon = patternItemAs<Polygon>(item)) {
        for (const Coordinate& p : polygon->points()) {
            text += " " + exact(p);
        }
    }
    return text + " v " + exact(item->velocity()) + " a " + exact(item->acceleration()) +
           (item->surfaceSensing() ? " sensing" : "");
}

inline std::vector<std::string> exact(const std::vector<VeltranePatterns::PatternItemPtr>& items) {
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const VeltranePatterns::PatternItemPtr& item : items) {
        texts.push_back(exact(item));
    }
    return texts;
}

} // namespace ExactItemText
