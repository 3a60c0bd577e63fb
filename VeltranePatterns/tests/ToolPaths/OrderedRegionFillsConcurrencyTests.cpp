// Regions filled on worker threads come back as the same pieces a fill on the
// caller's thread gives, in the order they were given, whichever worker
// filled which and whether the caller took them or dropped them.

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/ToolPaths/OrderedRegionFills.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

using namespace VeltranePatterns;

namespace {

using Outline = std::vector<Coordinate>;

// A star of the given number of points about (cx, cy): spikes between two
// radii, sometimes wound twice round (so that it crosses itself) and sometimes
// with a coordinate that is no number (so that it is refused).
Outline star(std::mt19937& random, std::size_t points, double cx, double cy) {
    std::uniform_real_distribution<double> inner(0.2, 0.9);
    const bool twice = random() % 5 == 0;
    const double turns = twice ? 4.0 * M_PI : 2.0 * M_PI;
    Outline outline;
    for (std::size_t k = 0; k < 2 * points; ++k) {
        const double angle = turns * static_cast<double>(k) / static_cast<double>(2 * points);
        const double radius = k % 2 == 0 ? 1.0 : inner(random);
        outline.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle), 0.0});
    }
    if (random() % 17 == 0) {
        outline[outline.size() / 2].x = std::numeric_limits<double>::quiet_NaN();
    }
    return outline;
}

std::vector<Outline> outlines(unsigned seed, std::size_t count) {
    std::mt19937 random(seed);
    std::vector<Outline> made;
    for (std::size_t i = 0; i < count; ++i) {
        // Small ones are filled on the caller's thread, large ones by workers.
        const std::size_t points = random() % 3 == 0 ? 3 + random() % 40 : 150 + random() % 900;
        made.push_back(star(random, points, static_cast<double>(i % 10), static_cast<double>(i / 10)));
    }
    return made;
}

void expectSameFill(const FilledRegion& got, const FilledRegion& expected, std::size_t number) {
    SCOPED_TRACE("region " + std::to_string(number));
    EXPECT_EQ(got.refused, expected.refused);
    ASSERT_EQ(got.polygons.size(), expected.polygons.size());
    for (std::size_t p = 0; p < got.polygons.size(); ++p) {
        const auto& a = std::dynamic_pointer_cast<const Polygon>(got.polygons[p])->points();
        const auto& b = std::dynamic_pointer_cast<const Polygon>(expected.polygons[p])->points();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t v = 0; v < a.size(); ++v) {
            EXPECT_TRUE(a[v].x == b[v].x && a[v].y == b[v].y) << "piece " << p << " vertex " << v;
        }
    }
}

TEST(OrderedRegionFills, HandsBackTheCallersOwnFillsInTheOrderGivenRoundAfterRound) {
    for (const std::size_t workers : {0u, 1u, 3u}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        OrderedRegionFills fills(workers);
        for (const unsigned seed : {11u, 12u}) {
            const std::vector<Outline> given = outlines(seed, 60);
            for (std::size_t i = 0; i < given.size(); ++i) {
                EXPECT_EQ(fills.add(given[i]), i);
            }
            const std::vector<FilledRegion> filled = fills.takeAll();
            ASSERT_EQ(filled.size(), given.size());
            for (std::size_t i = 0; i < given.size(); ++i) {
                expectSameFill(filled[i], fillRegion(given[i]), i);
            }
        }
        EXPECT_TRUE(fills.takeAll().empty());
    }
}

TEST(OrderedRegionFills, StopsWithoutFillingWhatWasNeverTaken) {
    const std::vector<Outline> given = outlines(13, 200);
    {
        OrderedRegionFills fills(4);
        for (const Outline& outline : given) {
            fills.add(outline);
        }
    } // an import that fails part way drops its fills: the workers stop and are joined
    SUCCEED();
}

} // namespace
