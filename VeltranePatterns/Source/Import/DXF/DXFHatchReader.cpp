// The HATCH reader: boundary loops of line, arc, ellipse and spline edges,
// and polyline boundaries, whose bulged segments become chords along their
// arcs.

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "VeltranePatterns/Source/Import/DXF/BulgeArcs.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFCurveEdges.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFGroupValues.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFParser.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/Items/ArcSweep.hpp"

namespace VeltranePatterns {

using namespace DXFGroupValues;

namespace {

constexpr std::int64_t polylinePathBit = 2;

// A polyline boundary path being read: its vertices with their bulges.
struct PendingPolylinePath {
    std::vector<std::pair<Coordinate, double>> vertices;
    PendingPoint vertex;
    double bulge = 0.0;

    void completeVertex() {
        if (vertex.isComplete()) {
            vertices.emplace_back(vertex.coordinate(), bulge);
        }
        vertex.clear();
        bulge = 0.0;
    }

    // The closed loop of line edges along the path, each bulged segment
    // following its arc; zero-length segments are left out, but a path all
    // of whose vertices lie at one place keeps one, so that the hatch is
    // told as one without area rather than passed over.
    std::vector<DXFEntity> loop(const std::string& layerName) {
        completeVertex();
        std::vector<DXFEntity> edges;
        const std::size_t n = vertices.size();
        if (n < 2) {
            return edges;
        }
        const auto addEdge = [&](const Coordinate& from, const Coordinate& to) {
            if (!(from == to)) {
                edges.push_back(DXFEntity::Line{layerName, from, to});
            }
        };
        for (std::size_t i = 0; i < n; ++i) {
            const auto& [from, bulge] = vertices[i];
            const Coordinate& to = vertices[(i + 1) % n].first;
            Coordinate previous = from;
            if (bulge != 0.0) {
                const std::vector<Coordinate> points = bulgeArcInnerPoints(from, to, bulge, hatchArcChordSag);
                // Following a bulge draws for its chords as it goes, so
                // that the import's budget is checked along a long path.
                ImportBudget::drawEachFromCurrent(ImportStage::loopBuilding, points.size() + 1, 1, sizeof(DXFEntity));
                for (const Coordinate& point : points) {
                    addEdge(previous, {point.x, point.y, from.z});
                    previous = {point.x, point.y, from.z};
                }
            }
            addEdge(previous, to);
        }
        if (edges.empty()) {
            edges.push_back(DXFEntity::Line{layerName, vertices.front().first, vertices.front().first});
        }
        return edges;
    }
};

// The lists of a spline edge: each of its codes repeats, once per knot,
// control point, weight or fit point.
struct PendingSplineEdge {
    std::vector<double> knots;
    std::vector<double> weights;
    std::vector<Coordinate> controlPoints;
    std::vector<Coordinate> fitPoints;
    PendingPoint control;
    PendingPoint fit;
    PendingPoint startTangent;
    PendingPoint endTangent;

    // Takes the group when it belongs to one of the lists.
    bool take(const Group& g) {
        switch (g.code) {
        case 10:
        case 20:
            return collect(control, controlPoints, g, 10);
        case 11:
        case 21:
            return collect(fit, fitPoints, g, 11);
        case 12:
        case 22:
            return startTangent.take(g, 12);
        case 13:
        case 23:
            return endTangent.take(g, 13);
        case 40:
        case 42:
            if (const auto v = number(g)) {
                (g.code == 40 ? knots : weights).push_back(*v);
            }
            return true;
        default:
            return false;
        }
    }

    // An x begins the next point, the one before it kept when complete.
    static bool collect(PendingPoint& point, std::vector<Coordinate>& points, const Group& g,
                        std::int64_t xCode) {
        if (g.code == xCode) {
            point.appendIfComplete(points);
            point.clear();
        }
        point.take(g, xCode);
        return true;
    }

    static std::optional<Coordinate> given(const PendingPoint& point) {
        return point.isComplete() ? std::optional<Coordinate>(point.coordinate()) : std::nullopt;
    }

    void clear() { *this = {}; }
};

// The parameter of the ellipse's point that lies at the angle (radians) from
// its major axis, seen from its centre, the minor axis the ratio of the major.
double ellipseParameter(double angle, double ratio) {
    return std::atan2(std::sin(angle) / ratio, std::cos(angle));
}

} // namespace

// Boundary loops are read as a small state machine: 72 opens an edge of a type
// (1 line, 2 circular arc, 3 elliptical arc, 4 spline), the numbers of other
// codes collect as edge values (a spline's knots, control points, weights and
// fit points as lists), and 93 or 97 closes a loop that holds an edge (the 97
// inside a spline edge counts its fit points instead). Edges whose values are
// missing or describe no curve give no entity and are counted. A path whose type (92) has the
// polyline bit holds vertices instead (10, 20 and a bulge 42 each), up to its
// 97, the next path's 92 or the hatch style (75) that follows the last path.
std::optional<DXFHatch> DXFParser::readHatch(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    bool solid = false;
    std::optional<std::int64_t> pathType;
    std::int64_t style = 0;
    std::optional<std::int64_t> edgeType;
    // Ordered by code, so that a hatch of many distinct codes stays linear-logarithmic.
    std::map<std::int64_t, double> edgeValues;
    std::vector<DXFEntity> loop;
    std::vector<std::vector<DXFEntity>> loops;
    PendingSplineEdge spline;

    const auto value = [&](std::int64_t code) -> std::optional<double> {
        const auto found = edgeValues.find(code);
        return found != edgeValues.end() ? std::optional<double>(found->second) : std::nullopt;
    };
    std::size_t edgesNotRead = 0;
    std::size_t splineEdgesAboveDegree = 0;
    std::int64_t firstDegreeAbove = 0;
    // The edge opened by the last 72 is still to be completed; an edge is
    // completed once, however many loop ends follow it.
    bool edgePending = false;
    // A spline edge of a newer file gives the count of its fit points in a 97,
    // which does not end the loop.
    bool splineFitCountSeen = false;
    const auto completeEdge = [&] {
        if (!edgeType || !edgePending) {
            return;
        }
        edgePending = false;
        const std::size_t edgesBefore = loop.size();
        const auto x = value(10), y = value(20);
        if (*edgeType == 1) {
            const auto endX = value(11), endY = value(21);
            if (x && y && endX && endY) {
                loop.push_back(DXFEntity::Line{layerNameOr(layer),
                                               {*x, *y, value(30).value_or(0.0)},
                                               {*endX, *endY, value(31).value_or(0.0)}});
            }
        } else if (*edgeType == 2) {
            const auto radius = value(40);
            auto start = value(50), end = value(51);
            // A clockwise edge (73 = 0) is stored with its angles taken from 360
            // degrees: it runs counter-clockwise from 360 less its end to 360 less its start.
            if (const auto counterClockwise = value(73);
                counterClockwise && *counterClockwise == 0.0 && start && end) {
                const double drawnStart = *start, drawnEnd = *end;
                start = 360.0 - drawnEnd;
                end = 360.0 - drawnStart;
            }
            if (x && y && radius && start && end) {
                loop.push_back(DXFEntity::Arc{layerNameOr(layer),
                                              {*x, *y, value(30).value_or(0.0)},
                                              *radius,
                                              Zovudidova::degrees(*start),
                                              Zovudidova::degrees(*end)});
            }
        } else if (*edgeType == 3) {
            const auto majorX = value(11), majorY = value(21), ratio = value(40);
            auto start = value(50), end = value(51);
            // The angles are those of the arc's ends seen from the centre,
            // from the major axis, taken from 360 degrees when it runs
            // clockwise, as for a circular arc.
            if (const auto counterClockwise = value(73);
                counterClockwise && *counterClockwise == 0.0 && start && end) {
                const double drawnStart = *start, drawnEnd = *end;
                start = 360.0 - drawnEnd;
                end = 360.0 - drawnStart;
            }
            if (x && y && majorX && majorY && ratio && *ratio > 0.0 && start && end) {
                const double toRadians = std::numbers::pi / 180.0;
                double from = ellipseParameter(*start * toRadians, *ratio);
                double to = ellipseParameter(*end * toRadians, *ratio);
                // A whole turn stays one, which the parameters alone would not
                // tell; whether the angles make one is the items' sweep rule.
                if (arcSweepRadians(Zovudidova::degrees(*start), Zovudidova::degrees(*end),
                                    RotationalDirection::clockwise) == fullTurnRadians) {
                    to = from + 2.0 * std::numbers::pi;
                }
                DXFEntity::Ellipse ellipse{layerNameOr(layer),        {*x, *y, value(30).value_or(0.0)},
                                           {*majorX, *majorY, 0.0},   *ratio,
                                           Zovudidova::radians(from), Zovudidova::radians(to)};
                if (std::isfinite(*x) && std::isfinite(*y) && std::isfinite(std::hypot(*majorX, *majorY)) &&
                    std::hypot(*majorX, *majorY) > 0.0 && std::isfinite(*ratio) && std::isfinite(from) &&
                    std::isfinite(to)) {
                    loop.push_back(std::move(ellipse));
                }
            }
        } else if (*edgeType == 4) {
            spline.control.appendIfComplete(spline.controlPoints);
            spline.fit.appendIfComplete(spline.fitPoints);
            const auto rational = value(73).value_or(0.0) != 0.0;
            const auto periodic = value(74).value_or(0.0) != 0.0;
            // A degree of no whole number describes no curve; one beyond those
            // followed is told apart.
            int degree = 3;
            if (const auto given = value(94)) {
                degree = *given >= 1.0 && *given == std::floor(*given)
                             ? static_cast<int>(std::min(*given, 1e9))
                             : 0;
            }
            if (degree > mostSplineDegree && !spline.controlPoints.empty()) {
                if (splineEdgesAboveDegree++ == 0) {
                    firstDegreeAbove = degree;
                }
                spline.clear();
                return;
            }
            DXFEntity::Spline edge{layerNameOr(layer),
                                   std::move(spline.fitPoints),
                                   std::move(spline.controlPoints),
                                   std::move(spline.knots),
                                   DXFSplineOptions((rational ? 4 : 0) | (periodic ? 2 : 0)),
                                   degree,
                                   rational ? std::move(spline.weights) : std::vector<double>{},
                                   PendingSplineEdge::given(spline.startTangent),
                                   PendingSplineEdge::given(spline.endTangent)};
            if (splineIsReadable(edge)) {
                loop.push_back(std::move(edge));
            }
        }
        spline.clear();
        if (loop.size() == edgesBefore) {
            ++edgesNotRead;
        }
    };

    // Completes the pending edge; a loop that holds an edge is kept and a new
    // one begins with no edge type and no values.
    const auto closeLoop = [&] {
        completeEdge();
        if (!loop.empty()) {
            loops.push_back(std::move(loop));
            loop.clear();
            edgeType.reset();
            edgeValues.clear();
            spline.clear();
        }
    };
    std::optional<PendingPolylinePath> polylinePath;
    const auto completePolylinePath = [&] {
        if (polylinePath) {
            auto edges = polylinePath->loop(layerNameOr(layer));
            if (!edges.empty()) {
                loops.push_back(std::move(edges));
            }
            polylinePath.reset();
        }
    };

    for (const Group& g : groups) {
        if (polylinePath) {
            switch (g.code) {
            case 10:
                polylinePath->completeVertex();
                polylinePath->vertex.take(g, 10);
                continue;
            case 20:
                polylinePath->vertex.take(g, 10);
                continue;
            case 42:
                polylinePath->bulge = number(g).value_or(0.0);
                continue;
            case 72:
            case 73:
            case 93:
                continue; // the bulge flag, the closed flag and the vertex count
            case 92:
            case 97:
            case 75:
                completePolylinePath();
                break;
            default:
                continue;
            }
        }
        switch (g.code) {
        case 8:
            noteLayer(layer, g);
            break;
        case 70:
            solid = readImportInteger(g.name) == 1;
            break;
        case 72:
            completeEdge();
            edgeValues.clear();
            spline.clear();
            edgeType = readImportInteger(g.name);
            edgePending = true;
            splineFitCountSeen = false;
            break;
        case 91:
            break;
        case 92:
            pathType = readImportInteger(g.name).value_or(0);
            if ((*pathType & polylinePathBit) != 0) {
                closeLoop();
                edgeType.reset();
                edgeValues.clear();
                polylinePath.emplace();
            }
            break;
        case 97:
            if (edgePending && edgeType == 4 && !splineFitCountSeen) {
                splineFitCountSeen = true;
                break;
            }
            closeLoop();
            break;
        case 93:
            closeLoop();
            break;
        case 75:
            noteFlags(style, g);
            break;
        default:
            if (edgePending && edgeType == 4 && spline.take(g)) {
                break;
            }
            if (const auto v = number(g)) {
                edgeValues[g.code] = *v;
            } else {
                edgeValues.erase(g.code);
            }
            break;
        }
    }
    completePolylinePath();
    closeLoop();
    return DXFHatch{layerNameOr(layer),     solid,           DXFHatchOptions(pathType.value_or(0)),
                    std::move(loops),       edgesNotRead,    style,
                    splineEdgesAboveDegree, firstDegreeAbove};
}

} // namespace VeltranePatterns
