// The convex split against the plain statement of its rules: recompute the
// turns of every part, scan for the split vertex and for its nearest
// non-adjacent vertex, and copy both parts at every cut.
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonOutline.hpp"

using namespace VeltranePatterns;

namespace {

using Outline = std::vector<Coordinate>;

std::vector<Outline> referenceSplit(const Outline& outline) {
    const std::size_t n = outline.size();
    if (n < 3) {
        return {};
    }
    std::size_t negative = 0;
    std::size_t nonNegative = 0;
    const std::vector<PolygonVertexTurn> turns = polygonVertexTurns(outline);
    for (const PolygonVertexTurn& entry : turns) {
        negative += entry.turn < 0.0 ? 1 : 0;
        nonNegative += entry.turn >= 0.0 ? 1 : 0;
    }
    if (negative == 0 || nonNegative == 0) {
        return {outline};
    }
    if (n == 3) {
        return {};
    }
    std::size_t r = n;
    for (std::size_t i = 0; i < n && r == n; ++i) {
        if (nonNegative < negative ? turns[i].turn >= 0.0 : turns[i].turn <= 0.0) {
            r = i;
        }
    }
    if (r == n) {
        return {};
    }
    const std::size_t t = nearestNonAdjacentVertex(r, outline);
    const std::size_t lo = std::min(r, t);
    const std::size_t hi = std::max(r, t);
    const Outline first(outline.begin() + static_cast<std::ptrdiff_t>(lo),
                        outline.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
    Outline second(outline.begin() + static_cast<std::ptrdiff_t>(hi), outline.end());
    second.insert(second.end(), outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(lo) + 1);
    std::vector<Outline> parts = referenceSplit(first);
    for (Outline& part : referenceSplit(second)) {
        parts.push_back(std::move(part));
    }
    return parts;
}

double shoelaceArea(const Outline& outline) {
    double twice = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Coordinate& a = outline[i];
        const Coordinate& b = outline[(i + 1) % outline.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// Whether every corner of the outline turns the same way as the area's sign
// says and the edges go round once: a convex outline of that orientation.
bool convexWithOrientation(const Outline& outline, double sign) {
    double turning = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Coordinate& a = outline[i];
        const Coordinate& b = outline[(i + 1) % outline.size()];
        const Coordinate& c = outline[(i + 2) % outline.size()];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        if (sign * cross < -1e-9) {
            return false;
        }
        turning += std::atan2(cross, dot);
    }
    return std::fabs(std::fabs(turning) - 2 * std::numbers::pi) < 1e-6;
}

} // namespace

TEST(ConvexSplit, MatchesThePlainRulesOnRandomOutlines) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 400; ++trial) {
        const int vertices = 4 + static_cast<int>(unit(random) * 40);
        Outline outline;
        for (int i = 0; i < vertices; ++i) {
            const double angle = 2 * std::numbers::pi * i / vertices;
            // Coarse radii on a grid give equal distances, zero turns and
            // repeated points, where the tie rules decide.
            const double radius = trial % 3 == 0 ? 1 + std::floor(unit(random) * 4) : 10 + unit(random) * 90;
            outline.emplace_back(std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle)),
                                 trial % 5 == 0 ? std::floor(unit(random) * 3) : 0.0);
        }
        if (trial % 2 == 1) {
            outline = Outline(outline.rbegin(), outline.rend());
        }
        ASSERT_EQ(splitPolygonIntoConvexParts(outline), referenceSplit(outline)) << "trial " << trial;
    }
}

TEST(ConvexSplit, MatchesThePlainRulesOnAComb) {
    Outline comb{{0, 0, 0}};
    for (int i = 0; i < 200; ++i) {
        comb.push_back({2.0 * i + 1, 10, 0});
        comb.push_back({2.0 * i + 2, 1, 0});
    }
    comb.push_back({401, 0, 0});
    EXPECT_EQ(splitPolygonIntoConvexParts(comb), referenceSplit(comb));
    const Outline reversed(comb.rbegin(), comb.rend());
    EXPECT_EQ(splitPolygonIntoConvexParts(reversed), referenceSplit(reversed));
}

// The convex parts of a simple outline tile it: each is convex and runs the
// outline's way, and their areas add up to the outline's, so no solution is
// printed outside the outline or twice over. A cut to the nearest vertex can
// run outside the outline (across the slot below, or between the points of a
// star), which would cut off a piece of the outside as a part.
TEST(ConvexSplit, PartsOfASimpleOutlineTileIt) {
    std::vector<Outline> outlines{
        // A square with a narrow slot whose floor comes to a point.
        {{0, 0, 0},
         {1000, 0, 0},
         {1000, 1000, 0},
         {510, 1000, 0},
         {510, 300, 0},
         {500, 290, 0},
         {490, 300, 0},
         {490, 1000, 0},
         {0, 1000, 0}},
    };
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        const int vertices = 4 + static_cast<int>(unit(random) * 20);
        Outline star;
        for (int i = 0; i < vertices; ++i) {
            const double angle = 2 * std::numbers::pi * i / vertices;
            const double radius = 10 + unit(random) * 90;
            star.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
        }
        if (trial % 2 == 1) {
            star = Outline(star.rbegin(), star.rend());
        }
        outlines.push_back(std::move(star));
    }
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        const double area = shoelaceArea(outlines[i]);
        double covered = 0;
        for (const Outline& part : convexPartsOfOutline(outlines[i]).pieces) {
            EXPECT_TRUE(convexWithOrientation(part, area > 0 ? 1 : -1)) << "outline " << i;
            covered += std::fabs(shoelaceArea(part));
        }
        EXPECT_NEAR(covered, std::fabs(area), 1e-9 * std::fabs(area)) << "outline " << i;
    }
}

// An outline whose signed area is exactly 0 can still enclose an area: a bow
// tie's two loops cancel. Its parts are the two loops' pieces, never a split
// that is not checked; an outline that only runs out and back encloses nothing.
TEST(ConvexPartsOfOutline, ABowTieWhoseLoopsCancelGivesBothLoops) {
    const std::vector<Outline> bowTies{{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}},
                                       {{0, 2, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0}}};
    for (const Outline& bowTie : bowTies) {
        ASSERT_EQ(shoelaceArea(bowTie), 0.0);
        const RegionPieces parts = convexPartsOfOutline(bowTie);
        EXPECT_FALSE(parts.refused);
        double covered = 0.0;
        for (const Outline& part : parts.pieces) {
            const double area = shoelaceArea(part);
            EXPECT_TRUE(convexWithOrientation(part, area > 0 ? 1 : -1));
            covered += std::fabs(area);
            // Every piece lies in one loop, on one side of x = 1, where the
            // edges cross.
            double sumX = 0.0;
            for (const Coordinate& p : part) {
                sumX += p.x;
            }
            const double centreX = sumX / static_cast<double>(part.size());
            for (const Coordinate& p : part) {
                EXPECT_TRUE(centreX < 1.0 ? p.x <= 1.0 : p.x >= 1.0);
            }
        }
        EXPECT_NEAR(covered, 2.0, 1e-12);
    }
    const RegionPieces outAndBack = convexPartsOfOutline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(outAndBack.pieces.empty());
    EXPECT_FALSE(outAndBack.refused);
}
