#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"
#include "VeltranePatterns/Source/ToolPaths/PolygonToolPath.hpp"
#include "VeltranePatterns/Source/ToolPaths/ToolPathLength.hpp"

using namespace VeltranePatterns;

namespace {

// Random angles of a turn, rising (falling for a clockwise outline).
std::vector<double> randomAngles(std::mt19937& random, int count, bool clockwise) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> angles;
    for (int i = 0; i < count; ++i) {
        angles.push_back(unit(random) * 2 * std::numbers::pi);
    }
    std::sort(angles.begin(), angles.end());
    if (clockwise) {
        std::reverse(angles.begin(), angles.end());
    }
    return angles;
}

// Twice the outline's area, positive when it runs counter-clockwise.
double twiceAreaOf(const std::vector<Coordinate>& outline) {
    double twice = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Coordinate& a = outline[i];
        const Coordinate& b = outline[(i + 1) % outline.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice;
}

std::vector<Coordinate> square(bool clockwise) {
    std::vector<Coordinate> points{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    if (clockwise) {
        points = {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}};
    }
    return points;
}

std::vector<Coordinate> regularPolygon(int vertices, double radius) {
    std::vector<Coordinate> points;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / vertices;
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
    }
    return points;
}

void expectPath(const std::vector<Coordinate>& actual, const std::vector<Coordinate>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(actual[i].matchesWithinTolerance(expected[i], 1e-9))
            << "point " << i << ": " << actual[i].preciseDescription() << " vs "
            << expected[i].preciseDescription();
    }
}

} // namespace

TEST(PolygonToolPath, SquareSpiralsInwardInBothOrientations) {
    const std::vector<Coordinate> counterClockwise{
        {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 10, 0},  {90, 10, 0}, {90, 90, 0}, {10, 90, 0},
        {10, 20, 0}, {80, 20, 0},   {80, 80, 0}, {20, 80, 0}, {20, 30, 0}, {70, 30, 0}, {70, 70, 0},
        {30, 70, 0}, {30, 40, 0},   {60, 40, 0}, {60, 60, 0}, {40, 60, 0}, {40, 50, 0}, {50, 50, 0}};
    const Polygon polygon(square(false));
    expectPath(calculatePolygonDrawingCoordinates(polygon, 20, 1), counterClockwise);

    // The same square walked the other way is the mirror image in x and y.
    std::vector<Coordinate> clockwise;
    for (const Coordinate& c : counterClockwise) {
        clockwise.emplace_back(c.y, c.x, c.z);
    }
    expectPath(calculatePolygonDrawingCoordinates(Polygon(square(true)), 20, 1), clockwise);

    const std::vector<Coordinate> path = calculatePolygonDrawingCoordinates(polygon, 20, 1);
    EXPECT_DOUBLE_EQ(polygon.itemLengthForFeatureWidth(20, 1), toolPathLength({0, 0, 0}, path));
    EXPECT_DOUBLE_EQ(polygon.itemLengthForFeatureWidth(20, 1) - toolPathLength(path.front(), path), 100.0);
    // Feature width and scale factor enter only through the ring spacing.
    expectPath(calculatePolygonDrawingCoordinates(polygon, 40, 2), counterClockwise);
}

// Rings of a tessellated circle lie one ring spacing apart, so the path is
// about as long as the area over the spacing.
TEST(PolygonToolPath, RingsOfTessellatedCirclesAreOneSpacingApart) {
    for (const int vertices : {64, 128, 360, 1000}) {
        const std::vector<Coordinate> outline = regularPolygon(vertices, 1000);
        const Polygon polygon(outline);
        const std::vector<Coordinate> path = calculatePolygonDrawingCoordinates(polygon, 20, 1);
        const double area = 0.5 * vertices * 1000.0 * 1000.0 * std::sin(2.0 * std::numbers::pi / vertices);
        const double length = polygon.itemLengthForFeatureWidth(20, 1);
        EXPECT_LE(length, 1.3 * area / 10.0) << vertices << " vertices";
        EXPECT_GE(length, 0.9 * area / 10.0) << vertices << " vertices";
        // The spiral ends near the centre and never leaves the outline's box.
        ASSERT_FALSE(path.empty());
        EXPECT_LT(path.back().magnitude(), 20.0) << vertices << " vertices";
        for (const Coordinate& c : path) {
            ASSERT_LE(c.magnitude(), 1000.0 + 1e-6);
        }
    }
}

// Random convex outlines, including thin ones whose rings lose corners as they
// shrink: the path never leaves the outline's extent and covers it without
// printing it several times over. Every fourth outline is a star with a
// repeated point, which is not convex: its path still stays within the extent.
TEST(PolygonToolPath, PathsOfConvexOutlinesStayWithinTheOutline) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 150; ++trial) {
        const int vertices = 3 + static_cast<int>(unit(random) * 60);
        const double rx = 50 + unit(random) * 2000;
        const double ry = 50 + unit(random) * 2000;
        const std::vector<double> angles = randomAngles(random, vertices, trial % 2 == 1);
        const bool star = trial % 4 == 3;
        std::vector<Coordinate> outline;
        for (const double angle : angles) {
            const double r = star ? 0.1 + unit(random) : 1.0;
            outline.emplace_back(r * rx * std::cos(angle), r * ry * std::sin(angle), 0.0);
        }
        if (star) {
            outline.push_back(outline.front());
        }
        const double featureWidth = 2 + unit(random) * 40;
        const Polygon polygon(outline);
        const std::vector<Coordinate> path = calculatePolygonDrawingCoordinates(polygon, featureWidth, 1);
        const Limits extent = polygon.limits();
        for (const Coordinate& c : path) {
            ASSERT_TRUE(c.x >= extent.minX - 1e-6 && c.x <= extent.maxX + 1e-6 && c.y >= extent.minY - 1e-6 &&
                        c.y <= extent.maxY + 1e-6)
                << "trial " << trial << ": " << c.preciseDescription();
        }
        const double coverage = std::fabs(twiceAreaOf(outline)) / featureWidth;
        if (!star && coverage > 1000) {
            EXPECT_LT(polygon.itemLengthForFeatureWidth(featureWidth, 1), 3 * coverage) << "trial " << trial;
        }
    }
}

TEST(PolygonToolPath, DegenerateInputGivesNoPathOrAShortOne) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Polygon square100(square(false));
    for (const auto& [featureWidth, scaleFactor] : std::vector<std::pair<double, double>>{
             {0, 1}, {-20, 1}, {nan, 1}, {20, 0}, {20, inf}, {inf, 1}, {20, nan}}) {
        EXPECT_TRUE(calculatePolygonDrawingCoordinates(square100, featureWidth, scaleFactor).empty())
            << featureWidth << " / " << scaleFactor;
        EXPECT_EQ(square100.itemLengthForFeatureWidth(featureWidth, scaleFactor), 0.0);
    }
    // No polygon has a vertex that is not a number.
    EXPECT_THROW((void)Polygon({{0, 0, 0}, {nan, 0, 0}, {0, 10, 0}}), UnsoundPatternItem);
    EXPECT_THROW((void)Polygon({{0, 0, 0}, {inf, 0, 0}, {0, 10, 0}}), UnsoundPatternItem);
    EXPECT_TRUE(calculatePolygonDrawingCoordinates(Polygon({{0, 0, 0}, {10, 0, 0}}), 2, 1).empty());
    // An outline without area prints nothing: a path along it would dispense
    // a line back and forth for as long as the passes took.
    for (const std::vector<Coordinate>& withoutArea : std::vector<std::vector<Coordinate>>{
             {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}},
             {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}},
             {{0, 0, 0}, {2000, 0, 0}, {1000, 0, 0}, {3000, 0, 0}},
             {{0, 0, 0}, {1000, 500, 0}, {3000, 1500, 0}, {2000, 1000, 0}},
             {{0, 0, 0}, {1000, 0, 0}, {2000, 1e-9, 0}},
             {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}},
             {{0, 0, 0}, {1e-300, 0, 0}, {1e-300, 1e-300, 0}, {0, 1e-300, 0}},
         }) {
        const Polygon polygon(withoutArea);
        EXPECT_TRUE(polygonToolPath(polygon, 50, 1).points.empty()) << withoutArea[1].preciseDescription();
        EXPECT_EQ(polygon.itemLengthForFeatureWidth(50, 1), 0.0) << withoutArea[1].preciseDescription();
    }

    const Polygon empty({});
    EXPECT_EQ(empty.startingCoordinate(), Coordinate::zero);
    EXPECT_EQ(empty.limits(), Limits{});
    EXPECT_EQ(empty.itemLengthForFeatureWidth(20, 1), 0.0);
}

// Every point of the path lies inside the convex outline, not only inside its
// extent: a short edge that shrinks away as the rings move in leaves its
// neighbours' shifted lines meeting outside the outline, and a path through
// such a corner prints outside the shape. Checked against each edge's line,
// on random convex outlines and on one where it happened ring after ring.
TEST(PolygonToolPath, PathsOfConvexOutlinesStayInsideTheOutline) {
    struct Case {
        std::vector<Coordinate> outline;
        double featureWidth;
    };
    std::vector<Case> cases{
        {{{51.1967, -960.573, 0},
          {41.1817, -962.549, 0},
          {13.2948, -965.785, 0},
          {-471.475, 143.052, 0},
          {-257.72, 812.812, 0},
          {223.792, 853.089, 0},
          {426.587, 431.32, 0},
          {465.054, 212.511, 0},
          {471.04, 148.822, 0}},
         37.4057},
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        const int vertices = 3 + static_cast<int>(unit(random) * 12);
        const std::vector<double> angles = randomAngles(random, vertices, trial % 2 == 1);
        const double rx = 100 + unit(random) * 1000;
        const double ry = 100 + unit(random) * 1000;
        std::vector<Coordinate> outline;
        for (const double angle : angles) {
            outline.emplace_back(rx * std::cos(angle), ry * std::sin(angle), 0.0);
        }
        cases.push_back({outline, 10 + unit(random) * 40});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::vector<Coordinate>& outline = cases[i].outline;
        const double sense = twiceAreaOf(outline) > 0 ? 1 : -1;
        double furthestOutside = 0;
        for (const Coordinate& c :
             calculatePolygonDrawingCoordinates(Polygon(outline), cases[i].featureWidth, 1)) {
            for (std::size_t v = 0; v < outline.size(); ++v) {
                const Coordinate& a = outline[v];
                const Coordinate& b = outline[(v + 1) % outline.size()];
                const double length = std::hypot(b.x - a.x, b.y - a.y);
                const double inside =
                    sense * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / length;
                furthestOutside = std::max(furthestOutside, -inside);
            }
        }
        EXPECT_LT(furthestOutside, 1e-6) << "case " << i;
    }
}
