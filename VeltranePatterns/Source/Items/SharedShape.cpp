#include "VeltranePatterns/Source/Items/SharedShape.hpp"

#include <utility>

#include "Diagnostics/ProgramStop.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"

namespace VeltranePatterns {

namespace {

// The arc fill at the place, reversed when asked: made on the stack, so that
// reading it costs no allocation.
ArcFill arcFillAt(const ArcFill& part, const Coordinate& place, bool reversed) {
    const Coordinate center = SharedShape::moved(part.centerPoint(), place);
    if (reversed) {
        return {part.insideRadius(), part.outsideRadius(), center, part.endAngle(), part.startAngle(),
                opposite(part.direction()), part.velocity(), part.acceleration(), part.surfaceSensing()};
    }
    return {part.insideRadius(), part.outsideRadius(), center, part.startAngle(), part.endAngle(),
            part.direction(), part.velocity(), part.acceleration(), part.surfaceSensing()};
}

std::vector<Coordinate> pointsAt(const Polygon& part, const Coordinate& place) {
    std::vector<Coordinate> points;
    points.reserve(part.points().size());
    for (const Coordinate& p : part.points()) {
        points.push_back(SharedShape::moved(p, place));
    }
    return points;
}

const ArcFill& asArcFill(const PatternItemPtr& part) { return static_cast<const ArcFill&>(*part); }
const Polygon& asPolygon(const PatternItemPtr& part) { return static_cast<const Polygon&>(*part); }

} // namespace

SharedShape::SharedShape(std::vector<PatternItemPtr> parts) : parts_(std::move(parts)) {
    for (const PatternItemPtr& part : parts_) {
        if (!part || !canBePart(part->kind())) {
            Diagnostics::stopProgram("A shared shape holds only polygons and arc fills");
        }
    }
}

PatternItemPtr SharedShape::partAt(std::size_t k, const Coordinate& place, bool reversed) const {
    const PatternItemPtr& part = parts_[k];
    if (part->kind() == PatternItemKind::polygon) {
        const Polygon& polygon = asPolygon(part);
        // A polygon reversed is itself.
        return std::make_shared<const Polygon>(pointsAt(polygon, place), polygon.velocity(),
                                               polygon.acceleration(), polygon.surfaceSensing());
    }
    return std::make_shared<const ArcFill>(arcFillAt(asArcFill(part), place, reversed));
}

Limits SharedShape::partLimitsAt(std::size_t k, const Coordinate& place, bool reversed) const {
    const PatternItemPtr& part = parts_[k];
    if (part->kind() == PatternItemKind::polygon) {
        // The least and greatest of the moved points, compared as the
        // polygon's own limits() compares them. Scratch room, kept between
        // calls: this is asked for every part of every flash.
        thread_local std::vector<Coordinate> points;
        points.clear();
        for (const Coordinate& p : asPolygon(part).points()) {
            points.push_back(moved(p, place));
        }
        return limits(points);
    }
    return arcFillAt(asArcFill(part), place, reversed).limits();
}

Coordinate SharedShape::partStartAt(std::size_t k, const Coordinate& place, bool reversed) const {
    const PatternItemPtr& part = parts_[k];
    if (part->kind() == PatternItemKind::polygon) {
        const auto& points = asPolygon(part).points();
        return points.empty() ? Coordinate::zero : moved(points.front(), place);
    }
    return arcFillAt(asArcFill(part), place, reversed).startingCoordinate();
}

std::optional<Coordinate> SharedShape::partEndAt(std::size_t k, const Coordinate& place, bool reversed) const {
    const PatternItemPtr& part = parts_[k];
    if (part->kind() == PatternItemKind::polygon) {
        return std::nullopt;
    }
    return arcFillAt(asArcFill(part), place, reversed).endingCoordinate();
}

} // namespace VeltranePatterns
