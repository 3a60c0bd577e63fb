// standsWhole, the cheap check that an outline is its own one stable convex
// part, against stableConvexParts itself and against the checks a reading
// makes, each on its own: a table of the outlines that must not stand, and
// seeded random outlines (convex and not, with repeated points, points on
// straight edges and points a rounding off them, points within the
// collinear tolerance of a chord, and outlines too thin for an area).

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"
#include "VeltranePatterns/tests/ToolPaths/RandomRoundOutlines.hpp"

using namespace VeltranePatterns;

namespace {

bool partsGiveItBack(const std::vector<Coordinate>& outline) {
    const RegionPieces parts = stableConvexParts(outline);
    return !parts.refused && parts.pieces.size() == 1 && parts.pieces.front() == outline;
}

// Whether the outline stands by the checks a reading makes, each taken on
// its own: no flat corner, an area beyond rounding, one strict turn at every
// vertex, rises that change sign twice on the way round, an area that is a
// finite number other than 0, and no collinear point to lose.
bool standsByEachCheck(const std::vector<Coordinate>& outline) {
    const std::size_t n = outline.size();
    if (n < 3 || hasFlatCorner(outline) || areaWithinRounding(outline)) {
        return false;
    }
    bool negative = false;
    bool positive = false;
    for (const PolygonVertexTurn& turn : polygonVertexTurns(outline)) {
        negative = negative || turn.turn < 0.0;
        positive = positive || turn.turn > 0.0;
        if (turn.turn == 0.0 || (negative && positive)) {
            return false;
        }
    }
    std::vector<int> rises;
    for (std::size_t i = 0; i < n; ++i) {
        const double rise = outline[(i + 1) % n].y - outline[i].y;
        if (rise != 0.0) {
            rises.push_back(rise > 0.0 ? 1 : -1);
        }
    }
    int changes = 0;
    for (std::size_t i = 0; i < rises.size(); ++i) {
        changes += rises[i] != rises[(i + 1) % rises.size()] ? 1 : 0;
    }
    const double area = signedArea(outline);
    return changes == 2 && area != 0.0 && std::isfinite(area) &&
           removeCollinearPolygonPoints(outline).size() == outline.size();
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
        {{0, 0, 0}, {1e-9, -1e-10, 0}, {2, 0, 0}, {1, 1, 0}},      // a point within the tolerance
        {{0, 0, 0}, {1, 1e-16, 0}, {3, 3e-16, 0}},                 // no area beyond rounding
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, // twice
                                                                                                  // round
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(standsWhole(cases[i]), partsGiveItBack(cases[i])) << "case " << i;
        EXPECT_EQ(standsWhole(cases[i]), standsByEachCheck(cases[i])) << "case " << i;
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

// standsWhole against the checks a reading makes, each on its own, over
// outlines of 3 to 40 vertices (so that some have more than the quick proof
// of their collinear points keeps) from a micron to a kilometre across, with
// vertices moved to within a few tolerances of their neighbours' chord, and
// slivers too thin for an area beyond rounding.
TEST(StandingOutlines, RandomOutlinesAgreeWithEachCheck) {
    std::mt19937 random(5077u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int standing = 0;
    for (int round = 0; round < 4000; ++round) {
        RandomRoundOutlines::Shape shape;
        shape.corners = 3 + static_cast<int>(unit(random) * (unit(random) < 0.8 ? 13 : 37));
        shape.size = std::pow(10.0, unit(random) * 9 - 6);
        shape.convex = unit(random) < 0.6;
        shape.squash = unit(random) < 0.1 ? 1e-17 : 1.0; // a sliver along x
        std::vector<Coordinate> outline = RandomRoundOutlines::roundOutline(random, shape);
        if (unit(random) < 0.3) {
            // A corner moved to between a ten-thousandth of the tolerance and
            // a few tolerances off its neighbours' chord.
            const auto k = static_cast<std::size_t>(unit(random) * shape.corners);
            RandomRoundOutlines::moveOffChord(outline, k, 2e-7 * shape.size * std::pow(10.0, unit(random) * 5 - 4));
        }
        const bool stands = standsWhole(outline);
        EXPECT_EQ(stands, standsByEachCheck(outline)) << "round " << round;
        standing += stands ? 1 : 0;
    }
    EXPECT_GT(standing, 800); // the space holds standing outlines and others
    EXPECT_LT(standing, 3600);
}

} // namespace
