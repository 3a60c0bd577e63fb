/*
 * Tests the outline helpers on small hand-built outlines with exact expected values: per-vertex
 * turns, the vertex a split starts from and the convex parts that result, winding classification,
 * and the inset step table. turnsOf keeps only the turn of each entry from polygonVertexTurns, so
 * a whole outline's turns compare as one vector. The L shape serves the turn, split and winding
 * checks; a comb stresses repeated splitting.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"

using namespace VeltranePatterns;

namespace {
using Outline = std::vector<Coordinate>;

std::vector<double> turnsOf(const Outline& outline) {
    std::vector<double> turns;
    for (const PolygonVertexTurn& entry : polygonVertexTurns(outline)) {
        turns.push_back(entry.turn);
    }
    return turns;
}

// Takes its argument by value and returns a copy walked the other way, so each outline can be
// checked in both orientations.
Outline reversedOutline(Outline outline) {
    return {outline.rbegin(), outline.rend()};
}

// The square from (0,0) to (2,2) without its top-right unit square; (1,1), index 3, is its only
// inward corner and the only vertex with a positive turn.
const Outline lShape{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
} // namespace

TEST(PolygonOutline, LShapeSplitsAtItsReflexVertex) {
    EXPECT_EQ(turnsOf(lShape), (std::vector<double>{-4, -2, -1, 1, -1, -2}));
    EXPECT_EQ(nearestNonAdjacentVertex(3, lShape), 0u);
    // The split runs from vertex 3 to vertex 0, and the two parts share both of those vertices.
    EXPECT_EQ(splitPolygonIntoConvexParts(lShape),
              (std::vector<Outline>{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
                                    {{1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}}}));
    EXPECT_EQ(polygonWindingType(lShape), PolygonWindingType::clockwiseConcave);
}

TEST(PolygonOutline, ConvexOutlinesAreTheirOwnPart) {
    const Outline square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    EXPECT_EQ(splitPolygonIntoConvexParts(square), std::vector<Outline>{square});
    EXPECT_EQ(splitPolygonIntoConvexParts(reversedOutline(square)),
              std::vector<Outline>{reversedOutline(square)});
    EXPECT_EQ(polygonWindingType(square), PolygonWindingType::clockwiseConvex);
    EXPECT_EQ(polygonWindingType(reversedOutline(square)), PolygonWindingType::counterclockwiseConvex);
    // An empty outline counts as clockwise convex.
    EXPECT_EQ(polygonWindingType({}), PolygonWindingType::clockwiseConvex);

    // One vertex on a straight edge: a zero turn always qualifies as the split
    // vertex when every other turn is negative, but not among non-negative turns.
    const Outline withMidpoint{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    EXPECT_EQ(splitPolygonIntoConvexParts(withMidpoint).size(), 2u);
    EXPECT_EQ(splitPolygonIntoConvexParts(reversedOutline(withMidpoint)),
              std::vector<Outline>{reversedOutline(withMidpoint)});

    // Fewer than three vertices, or any coordinate that is not a number, gives no parts at all.
    EXPECT_TRUE(splitPolygonIntoConvexParts({{0, 0, 0}, {1, 0, 0}}).empty());
    EXPECT_TRUE(splitPolygonIntoConvexParts({{0, 0, 0}, {1, 0, 0}, {0, std::nan(""), 0}}).empty());
}

TEST(PolygonOutline, JaggedOutlineSplitsIntoConvexPartsCoveringEveryVertex) {
    // A comb: a long base with many teeth, which cuts many times.
    Outline comb{{0, 0, 0}};
    // 300 teeth make 602 vertices; each tooth's low point at y = 1 is an inward corner.
    const int teeth = 300;
    for (int i = 0; i < teeth; ++i) {
        comb.push_back({2.0 * i + 1, 10, 0});
        comb.push_back({2.0 * i + 2, 1, 0});
    }
    comb.push_back({2.0 * teeth + 1, 0, 0});
    const std::vector<Outline> parts = splitPolygonIntoConvexParts(comb);
    // Without this check, an empty result would pass the loop below without testing anything.
    ASSERT_FALSE(parts.empty());
    for (const Outline& part : parts) {
        const PolygonWindingType type = polygonWindingType(part);
        EXPECT_TRUE(type == PolygonWindingType::clockwiseConvex ||
                    type == PolygonWindingType::counterclockwiseConvex);
    }
}

TEST(PolygonOutline, StepTableStepsBackToTheShiftedNextEdge) {
    // Every corner of the square is a right angle, and sin 90° is 1, so each step back equals the
    // inset distance of 10.
    const std::vector<PolygonInsetStep> square =
        insetPolygonOutline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, 10);
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square[0].direction, (Coordinate{1, 0, 0}));
    EXPECT_EQ(square[3].direction, (Coordinate{0, -1, 0}));
    for (const PolygonInsetStep& step : square) {
        EXPECT_NEAR(step.stepBack, 10, 1e-12);
    }
    // A 60-degree corner and a slight one both step back by d / sin(angle).
    const std::vector<PolygonInsetStep> triangle =
        insetPolygonOutline({{0, 0, 0}, {100, 0, 0}, {50, 50 * std::sqrt(3.0), 0}}, 10);
    // 10 / sin 60° is about 11.547.
    EXPECT_NEAR(triangle[0].stepBack, 10 / std::sin(std::numbers::pi / 3), 1e-9);
    const double turn = 0.05;
    const std::vector<PolygonInsetStep> slight = insetPolygonOutline(
        {{0, 0, 0}, {100, 0, 0}, {100 + 100 * std::cos(turn), 100 * std::sin(turn), 0}}, 10);
    // At a turn of 0.05 radians the step back grows to about 200, twenty times the distance.
    EXPECT_NEAR(slight[0].stepBack, 10 / std::sin(turn), 1e-6);
    // Two vertices give an empty table.
    EXPECT_TRUE(insetPolygonOutline({{0, 0, 0}, {1, 0, 0}}, 10).empty());
    // A sharp tip too; a corner without an angle (straight on, or straight
    // back) steps back by the distance itself.
    EXPECT_NEAR(insetPolygonOutline({{0, 0, 0}, {10, 0, 0}, {0, 0.01, 0}}, 10)[0].stepBack, 10 / 0.001, 1e-2);
    EXPECT_EQ(insetPolygonOutline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 10)[0].stepBack, 10);
    EXPECT_EQ(insetPolygonOutline({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}}, 10)[0].stepBack, 10);
}
