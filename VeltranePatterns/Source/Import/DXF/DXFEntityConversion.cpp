#include "VeltranePatterns/Source/Import/DXF/DXFEntityConversion.hpp"

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "VeltranePatterns/Source/Import/DXF/BulgeArcs.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFVariantVisit.hpp"

namespace VeltranePatterns {

namespace {

using Items = std::vector<PatternItemPtr>;

PatternItemPtr line(const Coordinate& from, const Coordinate& to) { return std::make_shared<const Line>(from, to); }

// A drawing's arc angles count modulo a turn: the arc sweeps from its start to
// its end angle less than a turn, or a whole one where they meet, however many
// turns apart they are written (its box and its drawing take it so). A pattern
// arc sweeps its angles as they are, so an arc written more than a turn long,
// or a turn or more backwards, starts its sweep back from its end instead.
// The end is kept: after the mirroring in y it is where the drawing's arc starts.
Zovudidova::Angle startWithinATurn(const Zovudidova::Angle& start, const Zovudidova::Angle& end) {
    constexpr double turn = 360.0;
    const double difference = (end - start).value(Zovudidova::AngleUnit::degrees);
    if (!std::isfinite(difference) || (difference > -turn && difference <= turn)) {
        return start;
    }
    double sweep = std::fmod(difference, turn);
    if (sweep <= 0.0) {
        sweep += turn;
    }
    return end - Zovudidova::degrees(sweep);
}

// A Line from each point to the next, and back to the first when closed.
Items connectedLines(const std::vector<Coordinate>& points, bool closed) {
    Items items;
    if (points.size() < 2) {
        return items;
    }
    items.reserve(points.size());
    for (std::size_t i = 1; i < points.size(); ++i) {
        items.push_back(line(points[i - 1], points[i]));
    }
    if (closed) {
        items.push_back(line(points.back(), points.front()));
    }
    return items;
}

// The segment from one light-weight polyline vertex to the next, shaped by the
// bulge of the first: straight without a bulge or with a bulge of 0, else the
// bulge arc at z 0. Where no arc exists (both vertices at one place) the segment
// gives nothing.
void appendBulgeSegment(Items& items, const Coordinate& from, const Coordinate& to, std::optional<double> bulge) {
    if (!bulge || *bulge == 0.0) {
        items.push_back(line(from, to));
        return;
    }
    const auto arc = calculateArcBetweenPoints(from, to, *bulge);
    if (!arc) {
        return;
    }
    items.push_back(std::make_shared<const Arc>(
        Coordinate{arc->centerPoint.x, arc->centerPoint.y, 0.0}, arc->startingAngle, arc->endingAngle, arc->radius,
        arc->clockwise ? RotationalDirection::clockwise : RotationalDirection::counterClockwise));
}

Items lwPolyLineItems(const DXFEntity::LWPolyLine& e) {
    const auto& vertices = e.pointsAndBulgeValues;
    Items items;
    if (vertices.size() < 2) {
        return items;
    }
    items.reserve(vertices.size());
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        appendBulgeSegment(items, vertices[i - 1].first, vertices[i].first, vertices[i - 1].second);
    }
    if (e.options.contains(DXFPolylineOptions::closedPolyline)) {
        appendBulgeSegment(items, vertices.back().first, vertices.front().first, vertices.back().second);
    }
    return items;
}

// The line along the vertices, then the line along each vertex less its offset.
Items multilineItems(const DXFEntity::Multiline& e) {
    const std::size_t n = e.vertices.size();
    if (n < 2 || e.offsetsFromBottom.size() < n) {
        return {};
    }
    Items items = connectedLines(e.vertices, false);
    std::vector<Coordinate> offsetLine;
    offsetLine.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        offsetLine.push_back(e.vertices[i] - e.offsetsFromBottom[i]);
    }
    Items offsetItems = connectedLines(offsetLine, false);
    items.insert(items.end(), std::make_move_iterator(offsetItems.begin()), std::make_move_iterator(offsetItems.end()));
    return items;
}

} // namespace

DXFEntityItems patternItemsForEntity(const DXFEntity& mirroredEntity) {
    using Zovudidova::degrees;
    if (const auto* solid = mirroredEntity.getIf<DXFEntity::Solid>()) {
        const FilledRegion filled = convexPolygonsForOutline(solid->points);
        return {mirroredEntity.layerName(), filled.polygons, filled.enclosesNoArea()};
    }
    Items items = std::visit(
        Overloaded{
            [](const DXFEntity::Arc& e) -> Items {
                return {std::make_shared<const Arc>(e.center, startWithinATurn(e.startAngle, e.endAngle),
                                                    e.endAngle, e.radius, RotationalDirection::clockwise)};
            },
            [](const DXFEntity::Circle& e) -> Items {
                return {std::make_shared<const Arc>(e.center, degrees(0.0), degrees(360.0), e.radius,
                                                    RotationalDirection::clockwise)};
            },
            [](const DXFEntity::Ellipse&) -> Items { return {}; },
            [](const DXFEntity::Line& e) -> Items { return {line(e.startPoint, e.endPoint)}; },
            [](const DXFEntity::LWPolyLine& e) -> Items { return lwPolyLineItems(e); },
            [](const DXFEntity::Multiline& e) -> Items { return multilineItems(e); },
            [](const DXFEntity::Point& e) -> Items {
                return {std::make_shared<const Point>(e.coordinate, Zovudidova::milliseconds(0.0))};
            },
            [](const DXFEntity::PolyLine& e) -> Items {
                return connectedLines(e.points, e.options.contains(DXFPolylineOptions::closedPolyline));
            },
            [](const DXFEntity::Solid&) -> Items { return {}; },
            [](const DXFEntity::Spline&) -> Items { return {}; },
        },
        mirroredEntity.value());
    return {mirroredEntity.layerName(), std::move(items), false};
}

} // namespace VeltranePatterns
