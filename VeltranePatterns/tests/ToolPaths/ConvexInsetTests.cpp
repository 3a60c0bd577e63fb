#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/ConvexInset.hpp"

using namespace VeltranePatterns;

namespace {

void expectCorners(const ConvexRing& ring, const std::vector<Coordinate>& expected) {
    ASSERT_EQ(ring.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(ring.vertices[i].x, expected[i].x, 1e-9) << "corner " << i;
        EXPECT_NEAR(ring.vertices[i].y, expected[i].y, 1e-9) << "corner " << i;
    }
}

} // namespace

TEST(ConvexInset, OutlinesBecomeRingsWithoutRepeatsOrStraightCornersAndOthersAreRefused) {
    // A repeated point and a point on an edge drop out; the first point stays first.
    const auto square =
        convexRingOf({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    ASSERT_TRUE(square);
    expectCorners(*square, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    EXPECT_EQ(square->sense, 1.0);
    EXPECT_EQ(convexRingOf({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}})->sense, -1.0);

    std::vector<Coordinate> pentagram;
    for (int i = 0; i < 5; ++i) {
        const double angle = 4 * std::numbers::pi * i / 5;
        pentagram.emplace_back(std::cos(angle), std::sin(angle), 0);
    }
    EXPECT_FALSE(convexRingOf(pentagram)) << "turns round twice";
    EXPECT_FALSE(convexRingOf({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}))
        << "L shape";
    EXPECT_FALSE(convexRingOf({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}})) << "no area";
    EXPECT_FALSE(convexRingOf({{0, 0, 0}, {NAN, 0, 0}, {0, 10, 0}}));
}

TEST(ConvexInset, InsetsAreExactAndLoseTheEdgesThatShrinkAway) {
    const ConvexRing square = *convexRingOf({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    expectCorners(insetConvexRing(square, 10, 1e-9), {{10, 10, 0}, {90, 10, 0}, {90, 90, 0}, {10, 90, 0}});
    // At the inradius the ring is a point; beyond it nothing is left.
    const ConvexRing point = insetConvexRing(square, 50, 1e-9);
    expectCorners(point, {{50, 50, 0}, {50, 50, 0}, {50, 50, 0}, {50, 50, 0}});
    EXPECT_TRUE(insetConvexRing(point, 1, 1e-9).empty());
    EXPECT_TRUE(insetConvexRing(square, 51, 1e-9).empty());

    // A house whose roof's first slope is short: inset by 5 that slope is
    // gone and the ring starts at the next edge that is left.
    const ConvexRing house = *convexRingOf(
        {{0, 99, 0}, {0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {1, 100, 0}}); // counter-clockwise from the roof
    const ConvexRing inset = insetConvexRing(house, 5, 1e-9);
    ASSERT_EQ(inset.size(), 4u);
    expectCorners(inset, {{5, 95, 0}, {5, 5, 0}, {95, 5, 0}, {95, 95, 0}});
    EXPECT_EQ(inset.sense, house.sense);
}
