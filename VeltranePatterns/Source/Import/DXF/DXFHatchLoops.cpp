#include "VeltranePatterns/Source/Import/DXF/DXFHatchLoops.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "VeltranePatterns/Source/Items/Arc.hpp"

namespace VeltranePatterns {

namespace {

constexpr double hatchLoopPi = 3.141592653589793;
// The longest chord along an arc, as polyline boundaries and photoplot arcs are followed.
constexpr double hatchArcStepRadians = hatchLoopPi / 36.0;
constexpr double mostHatchArcSteps = 720.0;

double planeDistance(const Coordinate& a, const Coordinate& b) { return std::hypot(a.x - b.x, a.y - b.y); }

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
    return HatchLoopEdge{pointOnCircle(arc->center, arc->radius, arc->endAngle),
                         pointOnCircle(arc->center, arc->radius, arc->startAngle), arc, start + sweep, -sweep};
}

HatchLoopEdge reversed(const HatchLoopEdge& edge) {
    return HatchLoopEdge{edge.to, edge.from, edge.arc, edge.startRadians + edge.sweepRadians, -edge.sweepRadians};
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
    // The corners' polygon, and for each arc the segment between its chord and
    // the arc, on the side its turning gives.
    double twice = 0.0;
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const Coordinate& a = edges_[i].from;
        const Coordinate& b = edges_[(i + 1) % edges_.size()].from;
        twice += a.x * b.y - b.x * a.y;
    }
    signedArea_ = 0.5 * twice;
    for (const HatchLoopEdge& edge : edges_) {
        if (edge.arc != nullptr) {
            const double sweep = std::fabs(edge.sweepRadians);
            const double segment = 0.5 * edge.arc->radius * edge.arc->radius * (sweep - std::sin(sweep));
            signedArea_ += edge.sweepRadians > 0.0 ? segment : -segment;
        }
    }
}

bool HatchLoopPath::arcsBulgeOutward() const {
    return std::all_of(edges_.begin(), edges_.end(), [this](const HatchLoopEdge& edge) {
        return edge.arc == nullptr || (edge.sweepRadians > 0.0) == (signedArea_ > 0.0);
    });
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

std::vector<Coordinate> HatchLoopPath::ring() const {
    std::vector<Coordinate> points;
    points.reserve(edges_.size());
    for (const HatchLoopEdge& edge : edges_) {
        points.push_back(edge.from);
        if (edge.arc == nullptr) {
            continue;
        }
        const double steps =
            std::clamp(std::ceil(std::fabs(edge.sweepRadians) / hatchArcStepRadians), 1.0, mostHatchArcSteps);
        for (double k = 1.0; k < steps; k += 1.0) {
            points.push_back(pointOnCircle(edge.arc->center, edge.arc->radius,
                                           Zovudidova::radians(edge.startRadians + edge.sweepRadians * k / steps)));
        }
    }
    return points;
}

} // namespace VeltranePatterns
