// The readers that turn the groups of one DXF record into an entity. Each makes
// one pass over its groups and keeps only pending values. A number group that
// occurs again replaces the earlier value, also with text that is no number
// (the value is then missing); a missing z is 0, a missing x or y or another
// needed value gives nothing. Nothing here prints: what cannot be read is dropped.

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "VeltranePatterns/Source/Import/DXF/DXFGroupValues.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFParser.hpp"

namespace VeltranePatterns {

using namespace DXFGroupValues;

// Group 8 sets the layer; every other group is offered to start and, only when start does not take
// it, to end, which reads the 11/21/31 groups.
std::optional<DXFEntity> DXFParser::readLine(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    PendingPoint start, end;
    for (const Group& g : groups) {
        switch (g.code) {
        case 8: noteLayer(layer, g); break;
        default:
            if (!start.take(g, 10)) {
                end.take(g, 11);
            }
            break;
        }
    }
    // Both ends must be complete; a line with either end missing or not a number gives nothing,
    // and readEntity then notes the record as incomplete.
    if (!start.isComplete() || !end.isComplete()) {
        return std::nullopt;
    }
    return DXFEntity::Line{layerNameOr(layer), start.coordinate(), end.coordinate()};
}

// Only the layer and the 10/20/30 groups are read; every other group is passed over.
std::optional<DXFEntity> DXFParser::readPoint(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    PendingPoint point;
    for (const Group& g : groups) {
        switch (g.code) {
        case 8: noteLayer(layer, g); break;
        default: point.take(g, 10); break;
        }
    }
    if (!point.isComplete()) {
        return std::nullopt;
    }
    return DXFEntity::Point{layerNameOr(layer), point.coordinate()};
}

std::optional<DXFEntity> DXFParser::readCircle(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    PendingPoint center;
    std::optional<double> radius, extrusion;
    for (const Group& g : groups) {
        switch (g.code) {
        case 8: noteLayer(layer, g); break;
        case 40: radius = number(g); break;
        case 230: extrusion = number(g); break;
        default: center.take(g, 10); break;
        }
    }
    // The center and a radius must be present; the extrusion z stays optional and is handed on
    // with the circle.
    if (!center.isComplete() || !radius) {
        return std::nullopt;
    }
    return viewedAlongExtrusion(extrusion, DXFEntity::Circle{layerNameOr(layer), center.coordinate(), *radius});
}

std::optional<DXFEntity> DXFParser::readArc(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    PendingPoint center;
    std::optional<double> radius, start, end, extrusion;
    for (const Group& g : groups) {
        switch (g.code) {
        case 8: noteLayer(layer, g); break;
        case 40: radius = number(g); break;
        case 50: start = number(g); break;
        case 51: end = number(g); break;
        case 230: extrusion = number(g); break;
        default: center.take(g, 10); break;
        }
    }
    if (!center.isComplete() || !radius || !start || !end) {
        return std::nullopt;
    }
    // The start and end angles are taken from groups 50 and 51 through Zovudidova::degrees, and
    // the arc is handed on with its extrusion like a circle.
    return viewedAlongExtrusion(extrusion, DXFEntity::Arc{layerNameOr(layer), center.coordinate(), *radius,
                                                          Zovudidova::degrees(*start), Zovudidova::degrees(*end)});
}

// The angles of groups 41 and 42 are taken in degrees as written.
std::optional<DXFEntity> DXFParser::readEllipse(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    PendingPoint center, majorAxis;
    std::optional<double> ratio, start, end;
    for (const Group& g : groups) {
        switch (g.code) {
        case 8: noteLayer(layer, g); break;
        case 40: ratio = number(g); break;
        case 41: start = number(g); break;
        case 42: end = number(g); break;
        default:
            // As in readLine, a group the center does not take is offered to majorAxis, which
            // reads 11/21/31.
            if (!center.take(g, 10)) {
                majorAxis.take(g, 11);
            }
            break;
        }
    }
    // All five values are needed; a missing ratio or either missing angle gives nothing.
    if (!center.isComplete() || !majorAxis.isComplete() || !ratio || !start || !end) {
        return std::nullopt;
    }
    return DXFEntity::Ellipse{layerNameOr(layer),         center.coordinate(),       majorAxis.coordinate(), *ratio,
                              Zovudidova::degrees(*start), Zovudidova::degrees(*end)};
}

namespace {

// A width group that gives a width: a number other than 0.
bool givesPolylineWidth(const std::optional<double>& width) {
    // A missing value (text that is no number) and 0 both mean no width: 43 = 0 gives false, 43 =
    // 0.25 gives true.
    return width.has_value() && *width != 0.0;
}

} // namespace

// A bulge belongs to the vertex at which its segment starts: group 10 opens a
// vertex, and 20, 30 and 42 complete it. The constant width (43) and the
// widths at the vertices (40, 41) are only noted.
std::optional<DXFEntity> DXFParser::readLWPolyline(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    std::int64_t flags = 0;
    PendingPoint vertex;
    std::optional<double> bulge, extrusion;
    bool hasWidth = false;
    std::vector<std::pair<Coordinate, std::optional<double>>> vertices;
    // Flushes the pending vertex with its bulge; a vertex missing x or y is dropped without a
    // note.
    const auto appendVertex = [&] {
        if (vertex.isComplete()) {
            vertices.emplace_back(vertex.coordinate(), bulge);
        }
    };
    for (const Group& g : groups) {
        switch (g.code) {
        case 8: noteLayer(layer, g); break;
        case 70: noteFlags(flags, g); break;
        // Group 10 starts the next vertex, so the previous one is appended first and its bulge
        // cleared; without the reset a bulge would carry onto a following vertex that has none.
        // Example: 10, 20, 42 = 0.5, 10, 20 gives two vertices, the first with bulge 0.5 and the
        // second with none.
        case 10:
            appendVertex();
            vertex.clear();
            bulge.reset();
            vertex.x = number(g);
            break;
        case 20: vertex.y = number(g); break;
        case 30: vertex.z = number(g); break;
        case 42: bulge = number(g); break;
        case 40:
        case 41:
        case 43:
            hasWidth = hasWidth || givesPolylineWidth(number(g));
            break;
        case 230: extrusion = number(g); break;
        default: break;
        }
    }
    // The last vertex has no following 10 to flush it.
    appendVertex();
    // A polyline of fewer than two complete vertices is left out.
    if (vertices.size() < 2) {
        return std::nullopt;
    }
    return viewedAlongExtrusion(extrusion, DXFEntity::LWPolyLine{layerNameOr(layer), std::move(vertices),
                                                                 DXFPolylineOptions(flags), hasWidth});
}

// Coordinates come only from VERTEX records; the POLYLINE's own 10/20/30 and the
// vertices' flags are not used. A 2D polyline whose vertices carry bulges (42)
// joins them by arcs, exactly as a light-weight polyline does, and is read as one.
// The widths of the POLYLINE (40, 41) apply at every vertex that gives none of
// its own; a 2D polyline with a width at a vertex is noted as having one.
std::optional<DXFEntity> DXFParser::readPolyline(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    std::int64_t flags = 0;
    // False until the first VERTEX record; groups before it belong to the POLYLINE itself.
    bool inVertex = false;
    PendingPoint vertex;
    std::optional<double> bulge, extrusion;
    // Index 0 holds the start width (40) and index 1 the end width (41); defaultWidths come from
    // the POLYLINE, vertexWidths from the current VERTEX and are cleared at each new one.
    std::array<std::optional<double>, 2> defaultWidths, vertexWidths;
    bool hasWidth = false;
    std::vector<std::pair<Coordinate, std::optional<double>>> vertices;
    const auto appendVertex = [&] {
        if (vertex.isComplete()) {
            vertices.emplace_back(vertex.coordinate(), bulge);
            for (std::size_t side = 0; side < 2; ++side) {
                // A vertex's own width replaces the POLYLINE's on that side only: a vertex 40 = 0
                // under a POLYLINE 40 = 2 gives no width for side 0, while an absent or unreadable
                // vertex 41 falls back to the POLYLINE's 41.
                const auto& width = vertexWidths[side] ? vertexWidths[side] : defaultWidths[side];
                hasWidth = hasWidth || givesPolylineWidth(width);
            }
        }
    };
    for (const Group& g : groups) {
        switch (g.code) {
        // Only a VERTEX name opens a vertex; any other record name leaves inVertex and the pending
        // vertex as they were.
        case 0:
            if (g.name == "VERTEX") {
                appendVertex();
                vertex.clear();
                bulge.reset();
                vertexWidths = {};
                inVertex = true;
            }
            break;
        case 40:
        case 41:
            (inVertex ? vertexWidths : defaultWidths)[static_cast<std::size_t>(g.code - 40)] = number(g);
            break;
        case 8: noteLayer(layer, g); break;
        // Only the POLYLINE's own flags are read; the vertices' flags are passed over.
        case 70:
            if (!inVertex) {
                noteFlags(flags, g);
            }
            break;
        case 10:
            if (inVertex) vertex.x = number(g);
            break;
        case 20:
            if (inVertex) vertex.y = number(g);
            break;
        case 30:
            if (inVertex) vertex.z = number(g);
            break;
        case 42:
            if (inVertex) bulge = number(g);
            break;
        case 230:
            if (!inVertex) extrusion = number(g);
            break;
        default: break;
        }
    }
    // The last vertex has no following VERTEX to flush it.
    appendVertex();
    if (vertices.size() < 2) {
        return std::nullopt;
    }
    const DXFPolylineOptions options(flags);
    // 3D polylines and meshes have no bulges.
    const bool planar = !options.contains(DXFPolylineOptions::polyLine3D) &&
                        !options.contains(DXFPolylineOptions::polyLine3DMesh) &&
                        !options.contains(DXFPolylineOptions::polyfaceMesh);
    // A missing bulge or a bulge of 0 joins straight, so only a nonzero bulge makes the polyline
    // bulged.
    const bool bulged = std::any_of(vertices.begin(), vertices.end(), [](const auto& v) {
        return v.second.has_value() && *v.second != 0.0;
    });
    // Widths are dropped for 3D polylines and meshes.
    hasWidth = hasWidth && planar;
    // A planar, bulged polyline keeps its bulges in the light-weight form; every other case
    // becomes a PolyLine of bare points, dropping bulges that are either all zero or missing
    // (planar) or not used (3D).
    if (planar && bulged) {
        return viewedAlongExtrusion(
            extrusion, DXFEntity::LWPolyLine{layerNameOr(layer), std::move(vertices), options, hasWidth});
    }
    std::vector<Coordinate> points;
    points.reserve(vertices.size());
    for (const auto& [point, ignored] : vertices) {
        points.push_back(point);
    }
    return viewedAlongExtrusion(extrusion,
                                DXFEntity::PolyLine{layerNameOr(layer), std::move(points), options, hasWidth});
}

std::optional<DXFEntity> DXFParser::readMultiline(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    // start comes from 10/20/30, each vertex from 11/21/31 and each offset from 13/23/33.
    PendingPoint start, vertex, offset;
    std::vector<Coordinate> vertices, offsets;
    // Flushes both the pending vertex and the pending offset and clears both, so opening either
    // kind closes whatever of the other kind was pending. Example: 11, 21, 13, 23, 11, 21 gives
    // two vertices and one offset.
    const auto appendPending = [&] {
        vertex.appendIfComplete(vertices);
        offset.appendIfComplete(offsets);
        vertex.clear();
        offset.clear();
    };
    for (const Group& g : groups) {
        switch (g.code) {
        case 8: noteLayer(layer, g); break;
        case 10: start.x = number(g); break;
        case 20: start.y = number(g); break;
        case 30: start.z = number(g); break;
        case 11:
            appendPending();
            vertex.x = number(g);
            break;
        case 21: vertex.y = number(g); break;
        case 31: vertex.z = number(g); break;
        case 13:
            appendPending();
            offset.x = number(g);
            break;
        case 23: offset.y = number(g); break;
        case 33: offset.z = number(g); break;
        default: break;
        }
    }
    appendPending();
    // A complete start and at least two vertices are needed; offsets may be fewer than the
    // vertices, or none.
    if (!start.isComplete() || vertices.size() < 2) {
        return std::nullopt;
    }
    return DXFEntity::Multiline{layerNameOr(layer), start.coordinate(), std::move(vertices), std::move(offsets)};
}

// Group 230 is the z of the extrusion direction; -1 views the outline from below,
// which mirrors it in x.
std::optional<DXFEntity> DXFParser::readSolid(std::span<const DXFGroup> groups, bool isSolid) const {
    std::optional<std::string> layer;
    PendingPoint corners[4];
    std::optional<double> extrusion;
    for (const Group& g : groups) {
        // Codes 10–13, 20–23 and 30–33 give the x, y and z of corners 0 to 3; the last digit picks
        // the corner.
        const std::int64_t code = g.code;
        if (code == 8) {
            noteLayer(layer, g);
        } else if (code == 230) {
            extrusion = number(g);
        } else if (code >= 10 && code <= 13) {
            corners[code - 10].x = number(g);
        } else if (code >= 20 && code <= 23) {
            corners[code - 20].y = number(g);
        } else if (code >= 30 && code <= 33) {
            corners[code - 30].z = number(g);
        }
    }
    // The x of every corner is multiplied by the group 230 value, or by 1 when that group is
    // absent.
    const double xFactor = extrusion.value_or(1.0);
    // A SOLID lists its third and fourth corners crosswise.
    const int order[4] = {0, 1, isSolid ? 3 : 2, isSolid ? 2 : 3};
    std::vector<Coordinate> points;
    // Incomplete corners are skipped rather than ending the list, so a SOLID with corners 0, 1 and
    // 2 only gives the triangle 0, 1, 2.
    for (const int index : order) {
        if (corners[index].isComplete()) {
            Coordinate corner = corners[index].coordinate();
            corner.x *= xFactor;
            points.push_back(corner);
        }
    }
    // Two complete corners are enough to give a solid here.
    if (points.size() < 2) {
        return std::nullopt;
    }
    return DXFEntity::Solid{layerNameOr(layer), std::move(points)};
}

std::optional<DXFEntity> DXFParser::readSpline(std::span<const DXFGroup> groups) const {
    std::optional<std::string> layer;
    std::int64_t flags = 0;
    // A control point is flushed when a 10 or an 11 opens, a fit point only when the next 11
    // opens, and both once more at the end.
    PendingPoint control, fit;
    std::vector<Coordinate> controlPoints, fitPoints;
    std::vector<double> knots;
    for (const Group& g : groups) {
        switch (g.code) {
        case 8: noteLayer(layer, g); break;
        case 70: noteFlags(flags, g); break;
        case 10:
            control.appendIfComplete(controlPoints);
            control.clear();
            control.x = number(g);
            break;
        case 20: control.y = number(g); break;
        case 30: control.z = number(g); break;
        case 11:
            control.appendIfComplete(controlPoints);
            fit.appendIfComplete(fitPoints);
            control.clear();
            fit.clear();
            fit.x = number(g);
            break;
        case 21: fit.y = number(g); break;
        case 31: fit.z = number(g); break;
        // A knot that is no number is skipped rather than kept as missing, so the list can be
        // shorter than the 40 groups read.
        case 40:
            if (const auto knot = number(g)) {
                knots.push_back(*knot);
            }
            break;
        default: break;
        }
    }
    control.appendIfComplete(controlPoints);
    fit.appendIfComplete(fitPoints);
    // Only fit points make a spline here: one given by control points alone gives nothing, and
    // readEntity then counts it as an unread spline.
    if (fitPoints.size() < 2) {
        return std::nullopt;
    }
    return DXFEntity::Spline{layerNameOr(layer), std::move(fitPoints), std::move(controlPoints), std::move(knots),
                             DXFSplineOptions(flags), 3, {}};
}

} // namespace VeltranePatterns
