#include "VeltranePatterns/Source/Import/DXF/DXFHatchLoops.hpp"
#include "VeltranePatterns/Source/Items/ArcSweep.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "VeltranePatterns/Source/Import/DXF/BulgeArcs.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFCurveEdges.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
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
        return HatchLoopEdge{.from = line->startPoint, .to = line->endPoint};
    }
    const auto* arc = mirrored.getIf<DXFEntity::Arc>();
    if (arc == nullptr) {
        return std::nullopt;
    }
    const double start = arc->startAngle.value(Zovudidova::AngleUnit::radians);
    // The items' sweep rule: a full turn where the angles meet, else the way round to the end.
    const double sweep = arcSweepRadians(arc->startAngle, arc->endAngle, RotationalDirection::clockwise);
    const Coordinate from = pointOnCircle(arc->center, arc->radius, arc->endAngle);
    // A full circle ends exactly where it starts, not a rounding beside it.
    const Coordinate to =
        sweep == fullTurnRadians ? from : pointOnCircle(arc->center, arc->radius, arc->startAngle);
    return HatchLoopEdge{from, to, arc, start + sweep, -sweep, {}};
}

// An ellipse arc or a spline as drawn: along its points from its start.
std::optional<HatchLoopEdge> curveEdge(std::optional<std::vector<Coordinate>> points) {
    if (!points || points->size() < 2) {
        return std::nullopt;
    }
    HatchLoopEdge edge{.from = points->front(), .to = points->back()};
    edge.inner.assign(points->begin() + 1, points->end() - 1);
    return edge;
}

HatchLoopEdge reversed(HatchLoopEdge edge) {
    std::reverse(edge.inner.begin(), edge.inner.end());
    return HatchLoopEdge{edge.to,
                         edge.from,
                         edge.arc,
                         edge.startRadians + edge.sweepRadians,
                         -edge.sweepRadians,
                         std::move(edge.inner)};
}

// Gaps between one edge's end and the next one's start smaller than this
// (millimetres) are rounding: far below anything a dispenser prints.
constexpr double smallestGap = 1e-5;

// The largest coordinate of the edges' ends, for a tolerance of rounding.
double extentOf(const std::vector<HatchLoopEdge>& edges) {
    double extent = 0.0;
    for (const HatchLoopEdge& edge : edges) {
        extent = std::max({extent, std::fabs(edge.from.x), std::fabs(edge.from.y), std::fabs(edge.to.x),
                           std::fabs(edge.to.y)});
    }
    return extent;
}

// What a choice of directions costs: the gaps it leaves between one edge's
// end and the next one's start (those within rounding count as none), then
// the edges it turns from the way the file wrote them.
struct ChainCost {
    double gaps = 0.0;
    std::size_t turned = 0;

    ChainCost plus(double gap, bool turns) const { return {gaps + gap, turned + (turns ? 1 : 0)}; }
    bool operator<(const ChainCost& other) const {
        return gaps < other.gaps || (gaps == other.gaps && turned < other.turned);
    }
};

// The direction of every edge that joins the loop best: the edges in the
// order recorded, each run the way that leaves the least gaps round the whole
// loop, closing included, and where two ways leave none (an edge whose both
// ends touch its neighbour), the way the file wrote it. Worked out for both
// directions of the first edge, over the edges once each: which end an edge
// starts at never turns on rounding or on where the loop starts.
std::vector<bool> chainedDirections(const std::vector<HatchLoopEdge>& edges) {
    const std::size_t n = edges.size();
    std::vector<bool> turned(n, false);
    if (n < 2) {
        return turned;
    }
    const double tolerance = 1e-9 * extentOf(edges);
    const auto end = [&](std::size_t i, bool turns) -> const Coordinate& {
        return turns ? edges[i].from : edges[i].to;
    };
    const auto start = [&](std::size_t i, bool turns) -> const Coordinate& {
        return turns ? edges[i].to : edges[i].from;
    };
    const auto gap = [&](const Coordinate& a, const Coordinate& b) {
        const double d = planeDistance(a, b);
        return d <= tolerance ? 0.0 : d;
    };
    std::optional<ChainCost> best;
    // Which way the edge before ran, for each way of each edge.
    std::vector<std::array<bool, 2>> cameFrom(n);
    std::vector<std::array<bool, 2>> bestCameFrom;
    bool bestLastTurns = false;
    for (const bool firstTurns : {false, true}) {
        std::array<ChainCost, 2> cost{};
        cost[firstTurns ? 0 : 1].gaps = std::numeric_limits<double>::infinity();
        cost[firstTurns ? 1 : 0] = ChainCost{}.plus(0.0, firstTurns);
        for (std::size_t i = 1; i < n; ++i) {
            std::array<ChainCost, 2> next{};
            for (const bool turns : {false, true}) {
                const ChainCost straight = cost[0].plus(gap(end(i - 1, false), start(i, turns)), turns);
                const ChainCost back = cost[1].plus(gap(end(i - 1, true), start(i, turns)), turns);
                cameFrom[i][turns ? 1 : 0] = back < straight;
                next[turns ? 1 : 0] = back < straight ? back : straight;
            }
            cost = next;
        }
        for (const bool lastTurns : {false, true}) {
            const ChainCost total =
                cost[lastTurns ? 1 : 0].plus(gap(end(n - 1, lastTurns), start(0, firstTurns)), false);
            if (!best || total < *best) {
                best = total;
                bestCameFrom = cameFrom;
                bestLastTurns = lastTurns;
            }
        }
    }
    bool turns = bestLastTurns;
    for (std::size_t i = n - 1; i > 0; --i) {
        turned[i] = turns;
        turns = bestCameFrom[i][turns ? 1 : 0];
    }
    turned[0] = turns;
    return turned;
}

} // namespace

HatchLoopPath::HatchLoopPath(const std::vector<DXFEntity>& mirroredEdges, std::size_t mostCurvePoints) {
    std::size_t curvePointsLeft = mostCurvePoints;
    for (const DXFEntity& entity : mirroredEdges) {
        std::optional<HatchLoopEdge> edge;
        const std::size_t most = std::min(curvePointsLeft, mostCurveEdgePoints);
        if (const auto* ellipse = entity.getIf<DXFEntity::Ellipse>()) {
            edge = curveEdge(ellipseArcPoints(*ellipse, hatchArcChordSag, most));
        } else if (const auto* spline = entity.getIf<DXFEntity::Spline>()) {
            edge = curveEdge(splinePoints(*spline, hatchArcChordSag, most));
        } else {
            edge = drawnEdge(entity);
            if (edge) {
                edges_.push_back(std::move(*edge));
            }
            continue;
        }
        if (!edge) {
            tooLarge_ = true;
            edges_.clear();
            return;
        }
        hasCurves_ = true;
        // Following a curve costs about 200 ns a point made, and the points
        // are held with the edge.
        constexpr std::uint64_t workPerCurvePoint = 20;
        ImportBudget::drawFromCurrent(ImportStage::curveFollowing,
                                      workPerCurvePoint * (edge->inner.size() + 2),
                                      edge->inner.size() * sizeof(Coordinate));
        curvePointsLeft -= std::min(curvePointsLeft, edge->inner.size() + 2);
        edges_.push_back(std::move(*edge));
    }
    gapTolerance_ = std::max(smallestGap, 1e-9 * extentOf(edges_));
    const std::vector<bool> turned = chainedDirections(edges_);
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        if (turned[i]) {
            edges_[i] = reversed(std::move(edges_[i]));
        }
    }
}

bool HatchLoopPath::endsApart(std::size_t edge) const {
    const Coordinate& next = edges_[edge + 1 == edges_.size() ? 0 : edge + 1].from;
    return planeDistance(edges_[edge].to, next) > gapTolerance_;
}

std::vector<Coordinate> HatchLoopPath::outlineWithArcCentres() const {
    std::vector<Coordinate> outline;
    outline.reserve(edges_.size() * 2);
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const HatchLoopEdge& edge = edges_[i];
        outline.push_back(edge.from);
        if (edge.arc != nullptr) {
            outline.push_back(edge.arc->center);
        }
        outline.insert(outline.end(), edge.inner.begin(), edge.inner.end());
        if (endsApart(i)) {
            outline.push_back(edge.to);
        }
    }
    return outline;
}

namespace {

std::size_t ringChordCount(const HatchLoopEdge& edge) {
    if (edge.arc == nullptr) {
        return 1 + edge.inner.size();
    }
    return outlineArcChords(edge.sweepRadians, edge.arc->radius, hatchArcChordSag, mostOutlineArcChords)
        .count;
}

} // namespace

std::size_t HatchLoopPath::ringSize() const {
    std::size_t size = 0;
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        size += ringChordCount(edges_[i]) + (endsApart(i) ? 1 : 0);
    }
    return size;
}

std::vector<Coordinate> HatchLoopPath::ring() const {
    std::vector<Coordinate> points;
    points.reserve(ringSize());
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const HatchLoopEdge& edge = edges_[i];
        points.push_back(edge.from);
        points.insert(points.end(), edge.inner.begin(), edge.inner.end());
        if (edge.arc != nullptr) {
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
        if (endsApart(i)) {
            points.push_back(edge.to);
        }
    }
    return points;
}

} // namespace VeltranePatterns
