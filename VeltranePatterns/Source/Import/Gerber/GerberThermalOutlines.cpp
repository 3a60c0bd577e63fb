#include "VeltranePatterns/Source/Import/Gerber/GerberThermalOutlines.hpp"

#include <cmath>

#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"

namespace VeltranePatterns {

namespace {

// Appends the arc of the radius about the origin from the angle `from` to the
// angle `to` (radians, either way round): the chords' points after its start,
// its end given exactly.
void appendArc(std::vector<Coordinate>& outline, double radius, double from, double to, const Coordinate& end,
               double sag) {
    const double sweep = to - from;
    const OutlineArcChords chords = outlineArcChords(sweep, radius, sag, mostOutlineArcChords);
    const double between = radius * chords.innerRadiusScale;
    for (std::size_t k = 1; k < chords.count; ++k) {
        const double a = from + sweep * static_cast<double>(k) / static_cast<double>(chords.count);
        outline.push_back({between * std::cos(a), between * std::sin(a), 0.0});
    }
    outline.push_back(end);
}

} // namespace

std::vector<std::vector<Coordinate>> thermalOutlines(const Coordinate& center, double outerDiameter,
                                                     double innerDiameter, double gap, double sag) {
    const double outer = outerDiameter / 2.0;
    const double inner = innerDiameter / 2.0;
    const double half = gap / 2.0;
    // The quarter between the positive axes: where its edges along the gaps
    // meet the outer circle, and the inner one.
    const double outerReach = std::sqrt(outer * outer - half * half);
    const double outerFrom = std::atan2(half, outerReach);
    std::vector<Coordinate> quarter{{outerReach, half, 0.0}};
    appendArc(quarter, outer, outerFrom, std::acos(-1.0) / 2.0 - outerFrom, {half, outerReach, 0.0}, sag);
    if (inner * inner > 2.0 * half * half) {
        const double innerReach = std::sqrt(inner * inner - half * half);
        const double innerFrom = std::atan2(half, innerReach);
        quarter.push_back({half, innerReach, 0.0});
        appendArc(quarter, inner, std::acos(-1.0) / 2.0 - innerFrom, innerFrom, {innerReach, half, 0.0}, sag);
    } else {
        quarter.push_back({half, half, 0.0});
    }
    // The other quarters are the first turned by right angles, exactly.
    std::vector<std::vector<Coordinate>> quarters(4);
    for (std::size_t q = 0; q < 4; ++q) {
        quarters[q].reserve(quarter.size());
        for (const Coordinate& p : quarter) {
            const double x = q == 0 ? p.x : q == 1 ? -p.y : q == 2 ? -p.x : p.y;
            const double y = q == 0 ? p.y : q == 1 ? p.x : q == 2 ? -p.y : -p.x;
            quarters[q].push_back({center.x + x, center.y + y, 0.0});
        }
    }
    return quarters;
}

} // namespace VeltranePatterns
