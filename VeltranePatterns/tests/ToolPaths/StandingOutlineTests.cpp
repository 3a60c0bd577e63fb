// standsWhole, the cheap check that an outline is its own one stable convex
// part, against stableConvexParts itself: a table of the outlines that must
// not stand, and seeded random outlines (convex and not, with repeated
// points, points on straight edges and points a rounding off them).

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"

using namespace VeltranePatterns;

namespace {

bool partsGiveItBack(const std::vector<Coordinate>& outline) {
    const RegionPieces parts = stableConvexParts(outline);
    return !parts.refused && parts.pieces.size() == 1 && parts.pieces.front() == outline;
}

TEST(StandingOutlines, CasesAgreeWithTheStableParts) {
    const std::vector<std::vector<Coordinate>> cases{
        {},
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},                         // a triangle stands
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}},              // a point on an edge
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},   // a repeated point
        {{0, 0, 0}, {2, 0, 0}, {1, 0.5, 0}, {2, 2, 0}, {0, 2, 0}}, // not convex
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},              // crosses itself
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, // twice
                                                                                                  // round
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(standsWhole(cases[i]), partsGiveItBack(cases[i])) << "case " << i;
    }
    EXPECT_TRUE(standsWhole(cases[2]));
}

TEST(StandingOutlines, RandomOutlinesAgreeWithTheStableParts) {
    std::mt19937 random(1312u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int standing = 0;
    for (int round = 0; round < 3000; ++round) {
        const int corners = 3 + static_cast<int>(unit(random) * 9);
        const double size = std::pow(10.0, unit(random) * 6 - 3);
        const Coordinate at{unit(random) * 1000, unit(random) * 1000, 0.0};
        const bool convex = unit(random) < 0.6;
        std::vector<Coordinate> outline;
        for (int k = 0; k < corners; ++k) {
            const double angle = 2.0 * 3.141592653589793 * (k + 0.3 * unit(random)) / corners;
            const double radius = size * (convex ? 1.0 : 0.3 + unit(random));
            outline.push_back({at.x + radius * std::cos(angle), at.y + radius * std::sin(angle), 0.0});
        }
        const double extra = unit(random);
        if (extra < 0.15) {
            outline.insert(outline.begin() + 1, outline.front()); // a repeated point
        } else if (extra < 0.3) {
            const Coordinate& a = outline[0];
            const Coordinate& b = outline[1];
            const double t = unit(random) < 0.5 ? 0.5 : 0.5 + 1e-12; // on the edge, or a rounding off it
            outline.insert(outline.begin() + 1,
                           Coordinate{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0});
        }
        const bool stands = standsWhole(outline);
        EXPECT_EQ(stands, partsGiveItBack(outline)) << "round " << round;
        standing += stands ? 1 : 0;
    }
    EXPECT_GT(standing, 500); // the space holds standing outlines and others
    EXPECT_LT(standing, 2900);
}

} // namespace
