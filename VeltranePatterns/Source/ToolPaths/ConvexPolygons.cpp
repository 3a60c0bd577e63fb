#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"

#include <cmath>
#include <memory>
#include <numbers>

#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

namespace {

// The turning of the edges once round the outline, in radians: 2 pi (or -2 pi)
// for an outline that goes round once, a multiple for one that winds more.
double totalTurning(const std::vector<Coordinate>& outline) {
    const std::size_t n = outline.size();
    double turning = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Coordinate& a = outline[i];
        const Coordinate& b = outline[(i + 1) % n];
        const Coordinate& c = outline[(i + 2) % n];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        turning += std::atan2(cross, dot);
    }
    return turning;
}

// Whether the parts tile the outline: every part with area goes round once,
// and their areas, all taken as positive, add up to the outline's. The parts'
// signed areas always add up to the outline's, so the areas add up as well
// only when no part runs the other way; parts that each go round once the
// outline's way, in an outline that goes round once, then neither overlap nor
// leave the outline.
bool partsTileOutline(const std::vector<std::vector<Coordinate>>& parts, double outlineArea) {
    const double tolerance = 1e-9 * std::fabs(outlineArea);
    double covered = 0.0;
    for (const std::vector<Coordinate>& part : parts) {
        const double area = signedArea(part);
        if (std::fabs(area) <= tolerance) {
            continue;
        }
        if (!(std::fabs(std::fabs(totalTurning(part)) - 2.0 * std::numbers::pi) < 1e-6)) {
            return false;
        }
        covered += std::fabs(area);
    }
    return std::fabs(covered - std::fabs(outlineArea)) <= tolerance;
}

} // namespace

std::vector<PatternItemPtr> polygonsOfParts(std::vector<std::vector<Coordinate>>&& parts) {
    std::vector<PatternItemPtr> items;
    items.reserve(parts.size());
    for (auto& part : parts) {
        items.push_back(std::make_shared<const Polygon>(removeCollinearPolygonPoints(std::move(part))));
    }
    return items;
}

RegionPieces convexPartsOfOutline(const std::vector<Coordinate>& outline) {
    // The split is checked against the outline's area, which says nothing
    // when it is 0 or no finite number: the region's pieces serve those.
    const double area = signedArea(outline);
    if (area != 0.0 && std::isfinite(area)) {
        std::vector<std::vector<Coordinate>> parts = splitPolygonIntoConvexParts(outline);
        if (partsTileOutline(parts, area)) {
            return {std::move(parts), false};
        }
    }
    return regionPieces(outline);
}

FilledRegion convexPolygonsForOutline(const std::vector<Coordinate>& outline) {
    RegionPieces parts = convexPartsOfOutline(outline);
    return {polygonsOfParts(std::move(parts.pieces)), parts.refused};
}

} // namespace VeltranePatterns
