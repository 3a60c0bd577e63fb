#include "VeltranePatterns/Source/Import/DXF/DXFEntityConversion.hpp"

#include <cmath>
#include <optional>
#include <utility>

#include "VeltranePatterns/Source/Import/DXF/BulgeArcs.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFVariantVisit.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"
#include "VeltranePatterns/Source/Items/ArcSweep.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"
#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"

namespace VeltranePatterns {

namespace {

// Appends items to one entity's list, making lines, arcs and points in the import's blocks.
class ItemAppender {
  public:
    ItemAppender(DXFItemBlocks& blocks, std::vector<PatternItemPtr>& items)
        : blocks_(blocks), items_(items) {}

    void reserve(std::size_t more) { items_.reserve(items_.size() + more); }

    void line(const Coordinate& from, const Coordinate& to) {
        items_.push_back(blocks_.make<Line>(from, to));
    }

    // Angles in degrees, as a pattern file keeps them, so that the arc reads back as made.
    void arc(const Coordinate& center, const Zovudidova::Angle& start, const Zovudidova::Angle& end,
             double radius, RotationalDirection direction) {
        items_.push_back(blocks_.make<Arc>(center, inDegrees(start), inDegrees(end), radius, direction));
    }

    void point(const Coordinate& at) {
        items_.push_back(blocks_.make<Point>(at, Zovudidova::milliseconds(0.0)));
    }

    void append(const std::vector<PatternItemPtr>& made) {
        items_.insert(items_.end(), made.begin(), made.end());
    }

  private:
    static Zovudidova::Angle inDegrees(const Zovudidova::Angle& angle) {
        return Zovudidova::degrees(angle.value(Zovudidova::AngleUnit::degrees));
    }

    DXFItemBlocks& blocks_;
    std::vector<PatternItemPtr>& items_;
};

// A Line from each point to the next, and back to the first when closed.
void appendConnectedLines(ItemAppender& out, const std::vector<Coordinate>& points, bool closed) {
    if (points.size() < 2) {
        return;
    }
    out.reserve(points.size());
    for (std::size_t i = 1; i < points.size(); ++i) {
        out.line(points[i - 1], points[i]);
    }
    if (closed) {
        out.line(points.back(), points.front());
    }
}

// The segment from one light-weight polyline vertex to the next, shaped by the
// bulge of the first: straight without a bulge or with a bulge of 0, else the
// bulge arc at z 0. Where no arc exists (both vertices at one place) the segment
// gives nothing.
void appendBulgeSegment(ItemAppender& out, const Coordinate& from, const Coordinate& to,
                        std::optional<double> bulge) {
    if (!bulge || *bulge == 0.0) {
        out.line(from, to);
        return;
    }
    const auto arc = calculateArcBetweenPoints(from, to, *bulge);
    if (!arc) {
        return;
    }
    out.arc(Coordinate{arc->centerPoint.x, arc->centerPoint.y, 0.0}, arc->startingAngle, arc->endingAngle,
            arc->radius,
            arc->clockwise ? RotationalDirection::clockwise : RotationalDirection::counterClockwise);
}

void appendLWPolyLine(ItemAppender& out, const DXFEntity::LWPolyLine& e) {
    const auto& vertices = e.pointsAndBulgeValues;
    if (vertices.size() < 2) {
        return;
    }
    out.reserve(vertices.size());
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        appendBulgeSegment(out, vertices[i - 1].first, vertices[i].first, vertices[i - 1].second);
    }
    if (e.options.contains(DXFPolylineOptions::closedPolyline)) {
        appendBulgeSegment(out, vertices.back().first, vertices.front().first, vertices.back().second);
    }
}

// The line along the vertices, then the line along each vertex less its offset.
void appendMultiline(ItemAppender& out, const DXFEntity::Multiline& e) {
    const std::size_t n = e.vertices.size();
    if (n < 2 || e.offsetsFromBottom.size() < n) {
        return;
    }
    appendConnectedLines(out, e.vertices, false);
    std::vector<Coordinate> offsetLine;
    offsetLine.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        offsetLine.push_back(e.vertices[i] - e.offsetsFromBottom[i]);
    }
    appendConnectedLines(out, offsetLine, false);
}

// A drawing's arc angles count modulo a turn, as a pattern arc's do
// (arcSweepRadians). A pattern file's older readers take an arc's span as the
// difference of its angles, so an arc written more than a turn long, or a
// turn or more backwards, starts its sweep back from its end, by the sweep
// the one rule gives. The end is kept: after the mirroring in y it is where
// the drawing's arc starts.
Zovudidova::Angle startWithinATurn(const Zovudidova::Angle& start, const Zovudidova::Angle& end) {
    constexpr double turn = 360.0;
    const double difference = (end - start).value(Zovudidova::AngleUnit::degrees);
    if (!std::isfinite(difference) || (difference > -turn && difference <= turn)) {
        return start;
    }
    const double sweep = arcSweepRadians(start, end, RotationalDirection::clockwise);
    return end - (sweep == fullTurnRadians ? Zovudidova::degrees(turn) : Zovudidova::radians(sweep));
}

} // namespace

DXFEntityItems appendPatternItemsForEntity(const DXFEntity& mirroredEntity, DXFItemBlocks& blocks,
                                           std::vector<PatternItemPtr>& items) {
    using Zovudidova::degrees;
    ItemAppender out(blocks, items);
    if (const auto* solid = mirroredEntity.getIf<DXFEntity::Solid>()) {
        const FilledRegion filled = convexPolygonsForOutline(solid->points);
        out.append(filled.polygons);
        return {filled.enclosesNoArea()};
    }
    std::visit(
        Overloaded{
            [&out](const DXFEntity::Arc& e) {
                out.arc(e.center, startWithinATurn(e.startAngle, e.endAngle), e.endAngle, e.radius,
                        RotationalDirection::clockwise);
            },
            [&out](const DXFEntity::Circle& e) {
                out.arc(e.center, degrees(0.0), degrees(360.0), e.radius, RotationalDirection::clockwise);
            },
            [](const DXFEntity::Ellipse&) {},
            [&out](const DXFEntity::Line& e) { out.line(e.startPoint, e.endPoint); },
            [&out](const DXFEntity::LWPolyLine& e) { appendLWPolyLine(out, e); },
            [&out](const DXFEntity::Multiline& e) { appendMultiline(out, e); },
            [&out](const DXFEntity::Point& e) { out.point(e.coordinate); },
            [&out](const DXFEntity::PolyLine& e) {
                appendConnectedLines(out, e.points, e.options.contains(DXFPolylineOptions::closedPolyline));
            },
            [](const DXFEntity::Solid&) {},
            [](const DXFEntity::Spline&) {},
        },
        mirroredEntity.value());
    return {false};
}

} // namespace VeltranePatterns
