/*
 * Scales an aperture's lengths and tells whether its hole lies inside its pad, each by visiting
 * the shape variant and choosing the case at compile time. scaled rebuilds the same case with
 * every length multiplied, copying a macro's shared shapes before changing them. holeDiameter
 * drops absent or non-positive holes, holeReachesPadEdge builds on it, and hasUnprintedHole builds
 * on both.
 */
#include "VeltranePatterns/Source/Import/Gerber/GerberApertureTemplate.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

namespace VeltranePatterns {

namespace {

// An absent length stays absent and a present one is multiplied, so a missing hole never turns
// into a hole of size zero.
std::optional<double> scaledLength(const std::optional<double>& length, double factor) {
    return length ? std::optional<double>(*length * factor) : std::nullopt;
}

} // namespace

GerberApertureTemplate GerberApertureTemplate::scaled(double factor) const {
    return std::visit(
        [factor](const auto& shape) -> GerberApertureTemplate {
            using Case = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<Case, Circle>) {
                return GerberApertureTemplate(Circle{shape.diameter * factor, scaledLength(shape.holeDiameter, factor)});
            } else if constexpr (std::is_same_v<Case, Rectangle> || std::is_same_v<Case, Obround>) {
                return GerberApertureTemplate(
                    Case{shape.width * factor, shape.height * factor, scaledLength(shape.holeDiameter, factor)});
            } else if constexpr (std::is_same_v<Case, Polygon>) {
                // Only the outer diameter and the hole are lengths; the vertex count and rotation
                // pass through unchanged.
                return GerberApertureTemplate(Polygon{shape.outerDiameter * factor, shape.numberOfVertices,
                                                      shape.rotationInDegrees,
                                                      scaledLength(shape.holeDiameter, factor)});
            } else {
                // The shapes sit behind a shared pointer to const, so they are copied before
                // scaling, and macro() gives the result its own shared block; the name, failure
                // and flags travel with the copy.
                MacroShapes macro = *shape.shapes;
                for (auto& disc : macro.discs) {
                    // z is multiplied too, so a disc's centre keeps all three coordinates in the
                    // same unit.
                    disc.center = {disc.center.x * factor, disc.center.y * factor, disc.center.z * factor};
                    disc.diameter *= factor;
                }
                for (auto& outline : macro.outlines) {
                    for (Coordinate& point : outline) {
                        point = {point.x * factor, point.y * factor, point.z * factor};
                    }
                }
                return GerberApertureTemplate::macro(std::move(macro));
            }
        },
        shape_);
}

std::optional<double> GerberApertureTemplate::holeDiameter() const {
    return std::visit(
        [](const auto& shape) -> std::optional<double> {
            if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, Macro>) {
                return std::nullopt;
            } else {
                // A hole of zero or negative size counts as none: a hole of 0.0 gives nothing, so
                // the checks below treat that pad as solid.
                return shape.holeDiameter && *shape.holeDiameter > 0.0 ? shape.holeDiameter : std::nullopt;
            }
        },
        shape_);
}

bool GerberApertureTemplate::holeReachesPadEdge() const {
    const std::optional<double> hole = holeDiameter();
    if (!hole) {
        return false;
    }
    // A macro would leave inner at 0, but holeDiameter never reports a hole for one, so it has
    // already returned above.
    double inner = 0.0;
    if (const auto* circle = asCircle()) {
        inner = circle->diameter;
    } else if (const auto* polygon = asPolygon()) {
        // Fewer than three vertices enclose nothing a hole could lie in.
        inner = polygon->numberOfVertices >= Polygon::fewestVertices
                    ? polygon->outerDiameter *
                          std::cos(std::numbers::pi / static_cast<double>(polygon->numberOfVertices))
                    : 0.0;
    } else if (const auto* rectangle = asRectangle()) {
        inner = std::min(rectangle->width, rectangle->height);
    } else if (const auto* obround = asObround()) {
        inner = std::min(obround->width, obround->height);
    }
    // Equal counts as reaching: a hexagon of outer diameter 1.0 has inner diameter 1.0 × cos(π/6)
    // ≈ 0.866, so a hole of 0.866 or more cuts it apart, and a polygon under three vertices keeps
    // inner 0, so any hole reaches.
    return *hole >= inner;
}

bool GerberApertureTemplate::hasUnprintedHole() const {
    // A circle's hole is printed as a ring, so only the other cases can leave one out; a hole that
    // reaches the edge is excluded, as holeReachesPadEdge already marks that pad as printing
    // nothing.
    return asCircle() == nullptr && holeDiameter().has_value() && !holeReachesPadEdge();
}

} // namespace VeltranePatterns
