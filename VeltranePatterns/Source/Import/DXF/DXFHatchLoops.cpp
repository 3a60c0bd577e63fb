#include "VeltranePatterns/Source/Import/DXF/DXFHatchLoops.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "VeltranePatterns/Source/Import/DXF/BulgeArcs.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"

namespace VeltranePatterns {

namespace {

constexpr double hatchLoopPi = 3.141592653589793;

double planeDistance(const Coordinate& a, const Coordinate& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The edge as drawn: a line from its start to its end; an arc, which the mirror
// turned into one running counter-clockwise from the image of the drawn end,
// from the image of its drawn start back, clockwise.
std::optional<HatchLoopEdge> drawnEdge(const DXFEntity& mirrored) {
    if (const auto* line = mirrored.getIf<DXFEntity::Line>()) {
        return HatchLoopEdge{line->startPoint, line->endPoint};
    }
    const auto* arc = mirrored.getIf<DXFEntity::Arc>();
    if (arc == nullptr) {
        return std::nullopt;
    }
    const double start = arc->startAngle.value(Zovudidova::AngleUnit::radians);
    double sweep = std::fmod(arc->endAngle.value(Zovudidova::AngleUnit::radians) - start, 2.0 * hatchLoopPi);
    if (!(sweep > 1e-12)) {
        sweep += 2.0 * hatchLoopPi; // a full turn, or the way round to the end
    }
    const Coordinate from = pointOnCircle(arc->center, arc->radius, arc->endAngle);
    // A full circle ends exactly where it starts, not a rounding beside it.
    const Coordinate to =
        sweep >= 2.0 * hatchLoopPi - 1e-12 ? from : pointOnCircle(arc->center, arc->radius, arc->startAngle);
    return HatchLoopEdge{from, to, arc, start + sweep, -sweep};
}

HatchLoopEdge reversed(const HatchLoopEdge& edge) {
    return HatchLoopEdge{edge.to, edge.from, edge.arc, edge.startRadians + edge.sweepRadians,
                         -edge.sweepRadians};
}

// The distance from the point to the nearer end of the edge.
double toNearerEnd(const Coordinate& point, const HatchLoopEdge& edge) {
    return std::min(planeDistance(point, edge.from), planeDistance(point, edge.to));
}

} // namespace

HatchLoopPath::HatchLoopPath(const std::vector<DXFEntity>& mirroredEdges) {
    for (const DXFEntity& entity : mirroredEdges) {
        if (auto edge = drawnEdge(entity)) {
            edges_.push_back(*edge);
        }
    }
    // The first edge runs toward the second; every later one starts at the end
    // nearer to where the edge before it ended.
    if (edges_.size() >= 2 && toNearerEnd(edges_[0].from, edges_[1]) < toNearerEnd(edges_[0].to, edges_[1])) {
        edges_[0] = reversed(edges_[0]);
    }
    for (std::size_t i = 1; i < edges_.size(); ++i) {
        const Coordinate& pen = edges_[i - 1].to;
        if (planeDistance(pen, edges_[i].to) < planeDistance(pen, edges_[i].from)) {
            edges_[i] = reversed(edges_[i]);
        }
    }
}

std::vector<Coordinate> HatchLoopPath::outlineWithArcCentres() const {
    std::vector<Coordinate> outline;
    outline.reserve(edges_.size() * 2);
    for (const HatchLoopEdge& edge : edges_) {
        outline.push_back(edge.from);
        if (edge.arc != nullptr) {
            outline.push_back(edge.arc->center);
        }
    }
    return outline;
}

namespace {

std::size_t ringChordCount(const HatchLoopEdge& edge) {
    if (edge.arc == nullptr) {
        return 1;
    }
    return outlineArcChords(edge.sweepRadians, edge.arc->radius, hatchArcChordSag, mostOutlineArcChords).count;
}

} // namespace

std::size_t HatchLoopPath::ringSize() const {
    std::size_t size = 0;
    for (const HatchLoopEdge& edge : edges_) {
        size += ringChordCount(edge);
    }
    return size;
}

std::vector<Coordinate> HatchLoopPath::ring() const {
    std::vector<Coordinate> points;
    points.reserve(ringSize());
    for (const HatchLoopEdge& edge : edges_) {
        points.push_back(edge.from);
        if (edge.arc == nullptr) {
            continue;
        }
        const OutlineArcChords chords =
            outlineArcChords(edge.sweepRadians, edge.arc->radius, hatchArcChordSag, mostOutlineArcChords);
        const std::size_t steps = chords.count;
        for (std::size_t k = 1; k < steps; ++k) {
            points.push_back(pointOnCircle(
                edge.arc->center, edge.arc->radius * chords.innerRadiusScale,
                Zovudidova::radians(edge.startRadians + edge.sweepRadians * static_cast<double>(k) /
                                                            static_cast<double>(steps))));
        }
    }
    return points;
}

} // namespace VeltranePatterns
