#pragma once
// What filled items cover, computed from their own outlines for the tests:
// the area of polygons and pie slices, whether a point is covered, and the
// filled area of each layer of an import.

#include <cmath>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

namespace DXFTestSupport {

// The area of every Polygon and the area of every pie slice (ArcFill) among the items.
inline std::pair<double, double>
polygonAndSliceAreas(const std::vector<VeltranePatterns::PatternItemPtr>& items) {
    using namespace VeltranePatterns;
    double polygons = 0.0, slices = 0.0;
    for (const auto& item : items) {
        if (const auto polygon = patternItemAs<Polygon>(item)) {
            const auto& p = polygon->points();
            double twice = 0.0;
            for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                twice += p[j].x * p[i].y - p[i].x * p[j].y;
            }
            polygons += std::fabs(twice) * 0.5;
        } else if (const auto slice = patternItemAs<ArcFill>(item)) {
            const double sweep =
                std::fabs((slice->endAngle() - slice->startAngle()).value(Zovudidova::AngleUnit::radians));
            slices += 0.5 * sweep *
                      (slice->outsideRadius() * slice->outsideRadius() -
                       slice->insideRadius() * slice->insideRadius());
        }
    }
    return {polygons, slices};
}

// How many Polygons and pie slices (ArcFill) among the items cover the point.
inline std::size_t coveringCount(const std::vector<VeltranePatterns::PatternItemPtr>& items, double x, double y) {
    using namespace VeltranePatterns;
    constexpr double pi = 3.141592653589793;
    std::size_t count = 0;
    for (const auto& item : items) {
        if (const auto polygon = patternItemAs<Polygon>(item)) {
            const auto& p = polygon->points();
            bool inside = false;
            for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                if ((p[i].y > y) != (p[j].y > y) &&
                    x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
                    inside = !inside;
                }
            }
            count += inside ? 1 : 0;
        } else if (const auto slice = patternItemAs<ArcFill>(item)) {
            const Coordinate& c = slice->centerPoint();
            if (std::hypot(x - c.x, y - c.y) > slice->outsideRadius()) {
                continue;
            }
            const double a = std::atan2(y - c.y, x - c.x);
            const double s = slice->startAngle().value(Zovudidova::AngleUnit::radians);
            const double e = slice->endAngle().value(Zovudidova::AngleUnit::radians);
            for (int turn = -2; turn <= 2; ++turn) {
                const double at = a + 2.0 * pi * turn;
                if (at >= std::min(s, e) && at <= std::max(s, e)) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

// Whether a Polygon or a pie slice (ArcFill) among the items covers the point.
inline bool covered(const std::vector<VeltranePatterns::PatternItemPtr>& items, double x, double y) {
    return coveringCount(items, x, y) > 0;
}

// The filled area of each layer of a drawing of the entities, in order, where
// the import says nothing; a note fails the test.
inline std::vector<double> filledAreaOfEachLayer(const Groups& entities) {
    using namespace VeltranePatterns;
    const auto state = readDXFDrawing(writeTemporaryFile("areas.dxf", entitiesSection(entities)));
    std::vector<double> areas;
    if (!state) {
        ADD_FAILURE() << "not imported";
        return areas;
    }
    EXPECT_TRUE(state->notes.empty()) << (state->notes.empty() ? "" : state->notes.front());
    for (const auto& layer : state->layers()) {
        const auto [polygons, slices] = polygonAndSliceAreas(layer.items);
        areas.push_back(polygons + slices);
    }
    return areas;
}

} // namespace DXFTestSupport
