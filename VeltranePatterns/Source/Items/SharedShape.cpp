#include "VeltranePatterns/Source/Items/SharedShape.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Diagnostics/ProgramStop.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/Source/Items/Fill.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"

namespace VeltranePatterns {

namespace {

// The arc fill at the place, reversed when asked: made on the stack, so that
// reading it costs no allocation.
ArcFill arcFillAt(const ArcFill& part, const Coordinate& place, bool reversed) {
    const Coordinate center = SharedShape::moved(part.centerPoint(), place);
    if (reversed) {
        return {part.insideRadius(), part.outsideRadius(), center,
                part.endAngle(),     part.startAngle(),    opposite(part.direction()),
                part.velocity(),     part.acceleration(),  part.surfaceSensing()};
    }
    return {part.insideRadius(), part.outsideRadius(), center,
            part.startAngle(),   part.endAngle(),      part.direction(),
            part.velocity(),     part.acceleration(),  part.surfaceSensing()};
}

std::vector<Coordinate> pointsAt(const Polygon& part, const Coordinate& place) {
    std::vector<Coordinate> points;
    points.reserve(part.points().size());
    for (const Coordinate& p : part.points()) {
        points.push_back(SharedShape::moved(p, place));
    }
    return points;
}

const ArcFill& asArcFill(const PatternItemPtr& part) {
    return static_cast<const ArcFill&>(*part);
}
// The centre of an arc fill or arc part.
const Coordinate& centerOf(const PatternItemPtr& part) {
    return part->kind() == PatternItemKind::arc ? static_cast<const Arc&>(*part).centerPoint()
                                                : static_cast<const ArcFill&>(*part).centerPoint();
}
const Polygon& asPolygon(const PatternItemPtr& part) {
    return static_cast<const Polygon&>(*part);
}

// The fill at the place, made on the stack as the arc fill is, its extents
// those its far corner there gives, as the import makes a fill at a place.
Fill fillAt(const PatternItemPtr& part, const Coordinate& place) {
    const auto& fill = static_cast<const Fill&>(*part);
    const Coordinate corner = SharedShape::moved(fill.startingCoordinate(), place);
    return {corner,
            extentsThroughFarCorner(corner, fill.dimensions()),
            fill.fillType(),
            fill.velocity(),
            fill.acceleration(),
            fill.surfaceSensing()};
}

// The line at the place, reversed when asked, made on the stack as the fill is.
Line lineAt(const PatternItemPtr& part, const Coordinate& place, bool reversed) {
    const auto& line = static_cast<const Line&>(*part);
    const Coordinate start = SharedShape::moved(line.startingPoint(), place);
    const Coordinate end = SharedShape::moved(line.endingPoint(), place);
    return {reversed ? end : start, reversed ? start : end, line.velocity(), line.acceleration(),
            line.surfaceSensing()};
}

// The arc at the place, reversed when asked, made on the stack as the line is.
Arc arcAt(const PatternItemPtr& part, const Coordinate& place, bool reversed) {
    const auto& arc = static_cast<const Arc&>(*part);
    const Coordinate center = SharedShape::moved(arc.centerPoint(), place);
    if (reversed) {
        return {
            center,         arc.endAngle(),     arc.startAngle(),    arc.radius(), opposite(arc.direction()),
            arc.velocity(), arc.acceleration(), arc.surfaceSensing()};
    }
    return {center,          arc.startAngle(), arc.endAngle(),     arc.radius(),
            arc.direction(), arc.velocity(),   arc.acceleration(), arc.surfaceSensing()};
}

} // namespace

SharedShape::SharedShape(std::vector<PatternItemPtr> parts) : parts_(std::move(parts)) {
    reaches_.resize(parts_.size());
    for (std::size_t k = 0; k < parts_.size(); ++k) {
        const PatternItemPtr& part = parts_[k];
        if (!part || !canBePart(part->kind())) {
            Diagnostics::stopProgram("A shared shape holds only polygons, arc fills, fills, lines and arcs");
        }
        if (part->kind() == PatternItemKind::arc) {
            // The products pointOnCircle adds to the centre.
            const auto& arc = static_cast<const Arc&>(*part);
            const auto step = [&arc](const Zovudidova::Angle& angle) {
                return Coordinate{arc.radius() * Zovudidova::cos(angle),
                                  arc.radius() * Zovudidova::sin(angle), 0.0};
            };
            const Coordinate start = step(arc.startAngle());
            const Coordinate end = step(arc.endAngle());
            reaches_[k] = {start, end, end, start, std::fabs(arc.radius())};
            continue;
        }
        if (part->kind() != PatternItemKind::arcFill) {
            continue;
        }
        // The same products an arc fill adds to its centre for its points
        // (a reversed one starts on the outside circle at the end angle).
        const ArcFill& fill = asArcFill(part);
        const auto step = [](double radius, const Zovudidova::Angle& angle) {
            return Coordinate{radius * Zovudidova::cos(angle), radius * Zovudidova::sin(angle), 0.0};
        };
        reaches_[k] = {
            step(fill.outsideRadius(), fill.startAngle()), step(fill.insideRadius(), fill.endAngle()),
            step(fill.outsideRadius(), fill.endAngle()), step(fill.insideRadius(), fill.startAngle()),
            std::max(std::fabs(fill.outsideRadius()), std::fabs(fill.insideRadius()))};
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
    if (part->kind() == PatternItemKind::fill) {
        const PatternItemPtr made = std::make_shared<const Fill>(fillAt(part, place));
        return reversed ? made->reversed() : made;
    }
    if (part->kind() == PatternItemKind::line) {
        return std::make_shared<const Line>(lineAt(part, place, reversed));
    }
    if (part->kind() == PatternItemKind::arc) {
        return std::make_shared<const Arc>(arcAt(part, place, reversed));
    }
    return std::make_shared<const ArcFill>(arcFillAt(asArcFill(part), place, reversed));
}

Limits SharedShape::partLimitsAt(std::size_t k, const Coordinate& place, bool reversed) const {
    const PatternItemPtr& part = parts_[k];
    if (part->kind() == PatternItemKind::polygon) {
        // The least and greatest of the moved points, compared as the
        // polygon's own limits() compares them.
        return limitsMovedTo(asPolygon(part).points(), place);
    }
    if (part->kind() == PatternItemKind::fill) {
        // A fill is reversed only where a chain takes it so: made then.
        return reversed ? partAt(k, place, true)->limits() : fillAt(part, place).limits();
    }
    if (part->kind() == PatternItemKind::line) {
        return lineAt(part, place, reversed).limits();
    }
    // An arc fill's box is the box of its larger circle about its centre, an
    // arc's the box of its circle.
    (void)reversed;
    const Coordinate c = moved(centerOf(part), place);
    const double r = reaches_[k].radius;
    return {c.x - r, c.x + r, c.y - r, c.y + r, c.z, c.z};
}

Coordinate SharedShape::partStartAt(std::size_t k, const Coordinate& place, bool reversed) const {
    const PatternItemPtr& part = parts_[k];
    if (part->kind() == PatternItemKind::polygon) {
        const auto& points = asPolygon(part).points();
        return points.empty() ? Coordinate::zero : moved(points.front(), place);
    }
    if (part->kind() == PatternItemKind::fill) {
        return reversed ? partAt(k, place, true)->startingCoordinate()
                        : fillAt(part, place).startingCoordinate();
    }
    if (part->kind() == PatternItemKind::line) {
        return lineAt(part, place, reversed).startingCoordinate();
    }
    const ArcFillReach& reach = reaches_[k];
    return stepped(moved(centerOf(part), place), reversed ? reach.reversedStart : reach.start);
}

std::optional<Coordinate> SharedShape::partEndAt(std::size_t k, const Coordinate& place,
                                                 bool reversed) const {
    const PatternItemPtr& part = parts_[k];
    if (part->kind() == PatternItemKind::polygon) {
        return std::nullopt;
    }
    if (part->kind() == PatternItemKind::fill) {
        return reversed ? partAt(k, place, true)->endingCoordinate() : fillAt(part, place).endingCoordinate();
    }
    if (part->kind() == PatternItemKind::line) {
        return lineAt(part, place, reversed).endingCoordinate();
    }
    const ArcFillReach& reach = reaches_[k];
    return stepped(moved(centerOf(part), place), reversed ? reach.reversedEnd : reach.end);
}

} // namespace VeltranePatterns
