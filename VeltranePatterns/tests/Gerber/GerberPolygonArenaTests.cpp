// Polygons made in the arena's chunks are whole polygons of their own: each
// keeps its points, reverses to itself, and lives on after the arena, however
// many chunks they fill and in whatever order they are let go of.

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/Gerber/GerberPolygonArena.hpp"

using namespace VeltranePatterns;

namespace {

std::vector<Coordinate> triangle(int k) {
    const double x = k;
    return {{x, 0, 0}, {x + 1, 0, 0}, {x, 2, 0}};
}

TEST(GerberPolygonArena, PolygonsOutliveTheArenaAndAreFreedInAnyOrder) {
    std::mt19937 random(20261213u);
    for (const int count : {1, 5, 900, 2500}) { // one chunk holds some eight hundred
        std::vector<std::shared_ptr<const Polygon>> polygons;
        {
            GerberPolygonArena arena;
            for (int k = 0; k < count; ++k) {
                polygons.push_back(arena.make(triangle(k)));
            }
        }
        for (int k = 0; k < count; ++k) {
            const auto& polygon = polygons[static_cast<std::size_t>(k)];
            ASSERT_EQ(polygon->points(), triangle(k)) << count << " polygons, polygon " << k;
            EXPECT_EQ(polygon->reversed(), polygon);
            EXPECT_EQ(polygon.use_count(), 1); // the list holds it alone again
        }
        std::shuffle(polygons.begin(), polygons.end(), random);
        while (!polygons.empty()) {
            polygons.pop_back();
        }
    }
}

} // namespace
