/*
 * Mirrors DXF entities across an axis. flipEntityInY negates every y and flipEntityInX every x;
 * both go through mirrored, which rebuilds each entity kind with its positions passed through one
 * Mirror. Arcs and ellipses swap and turn their start and end angles so they still run
 * counter-clockwise, and polyline bulges change sign. Radii, ratios, knots, weights and options
 * are carried over as they are.
 */
#include "VeltranePatterns/Source/Import/DXF/DXFMirror.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFVariantVisit.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace VeltranePatterns {

namespace {

// One mirror: how it moves a position and the angles of a counter-clockwise
// arc (the image of the end becomes the start, so the image still runs
// counter-clockwise).
struct Mirror {
    // True mirrors across the y axis (x goes to -x); false mirrors across the x axis (y goes to
    // -y); z is kept either way.
    bool negateX;

    Coordinate operator()(const Coordinate& p) const {
        return negateX ? Coordinate{-p.x, p.y, p.z} : Coordinate{p.x, -p.y, p.z};
    }

    // Mirrors each point in order, so vertex order and count stay as read; an empty list gives an
    // empty list.
    std::vector<Coordinate> operator()(const std::vector<Coordinate>& points) const {
        std::vector<Coordinate> mirrored;
        mirrored.reserve(points.size());
        for (const Coordinate& p : points) {
            mirrored.push_back((*this)(p));
        }
        return mirrored;
    }

    // The direction at angle a goes to -a in y and to a half turn less a in x.
    Angle angle(const Angle& a) const { return negateX ? -a + Zovudidova::degrees(180.0) : -a; }
};

DXFEntity mirrored(const DXFEntity& entity, const Mirror flip) {
    return std::visit(
        Overloaded{
            [&](const DXFEntity::Arc& e) -> DXFEntity {
                // Start and end swap after mirroring: an arc from 0° to 90° flipped in y gets
                // angles 0 and -90, so it now runs from -90° to 0°, the quarter below the x axis,
                // still counter-clockwise.
                return DXFEntity::Arc{e.layerName, flip(e.center), e.radius, flip.angle(e.endAngle),
                                      flip.angle(e.startAngle)};
            },
            [&](const DXFEntity::Circle& e) -> DXFEntity {
                return DXFEntity::Circle{e.layerName, flip(e.center), e.radius};
            },
            [&](const DXFEntity::Ellipse& e) -> DXFEntity {
                // The mirror turns the minor axis against the major one, so
                // the parameter t goes to -t, whichever axis is mirrored.
                return DXFEntity::Ellipse{e.layerName,  flip(e.center), flip(e.majorAxisVector),
                                          e.radiusRatio, -e.endAngle,    -e.startAngle};
            },
            [&](const DXFEntity::Line& e) -> DXFEntity {
                return DXFEntity::Line{e.layerName, flip(e.startPoint), flip(e.endPoint)};
            },
            [&](const DXFEntity::LWPolyLine& e) -> DXFEntity {
                // Options and width flag are copied; only the vertices and bulges change.
                DXFEntity::LWPolyLine flipped{e.layerName, {}, e.options, e.hasWidth};
                flipped.pointsAndBulgeValues.reserve(e.pointsAndBulgeValues.size());
                for (const auto& [point, bulge] : e.pointsAndBulgeValues) {
                    // A mirror reverses the turn of each bulged segment, so the bulge changes
                    // sign; a vertex with no bulge keeps none.
                    flipped.pointsAndBulgeValues.emplace_back(flip(point),
                                                              bulge ? std::optional<double>(-*bulge) : std::nullopt);
                }
                return flipped;
            },
            [&](const DXFEntity::Multiline& e) -> DXFEntity {
                return DXFEntity::Multiline{e.layerName, flip(e.startingPoint), flip(e.vertices),
                                            flip(e.offsetsFromBottom)};
            },
            [&](const DXFEntity::Point& e) -> DXFEntity { return DXFEntity::Point{e.layerName, flip(e.coordinate)}; },
            [&](const DXFEntity::PolyLine& e) -> DXFEntity {
                return DXFEntity::PolyLine{e.layerName, flip(e.points), e.options, e.hasWidth};
            },
            [&](const DXFEntity::Solid& e) -> DXFEntity { return DXFEntity::Solid{e.layerName, flip(e.points)}; },
            [&](const DXFEntity::Spline& e) -> DXFEntity {
                // A tangent is a direction, and mirroring it like a position negates the same
                // component; an absent tangent stays absent.
                const auto flipped = [&flip](const std::optional<Coordinate>& v) -> std::optional<Coordinate> {
                    return v ? std::optional<Coordinate>(flip(*v)) : std::nullopt;
                };
                return DXFEntity::Spline{e.layerName,           flip(e.fitPoints),  flip(e.controlPoints), e.knotValues,
                                         e.options,             e.degree,           e.weights,
                                         flipped(e.startTangent), flipped(e.endTangent)};
            },
        },
        entity.value());
}

} // namespace

// Negates y, mirroring across the x axis.
DXFEntity flipEntityInY(const DXFEntity& entity) { return mirrored(entity, Mirror{false}); }

// Negates x, mirroring across the y axis.
DXFEntity flipEntityInX(const DXFEntity& entity) { return mirrored(entity, Mirror{true}); }

} // namespace VeltranePatterns
