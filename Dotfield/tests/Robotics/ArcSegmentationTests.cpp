#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/ArcSegmentation.hpp"
#include "Dotfield/Robotics/CorrectedPoint.hpp"
#include "Dotfield/Robotics/SurfaceTopographyMap.hpp"

namespace Dotfield {
namespace {

using VeltranePatterns::Coordinate;
using VeltranePatterns::RotationalDirection;
using Zovudidova::degrees;
using Zovudidova::radians;

constexpr double pi = std::numbers::pi;

void expectNear(const Coordinate& actual, const Coordinate& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

// A map over X, Y in [0, 2000] whose height is X / 100 + Y / 1000.
std::shared_ptr<SurfaceTopographyMap> slopedMap() {
    auto map = std::make_shared<SurfaceTopographyMap>();
    for (double y : {0.0, 1000.0, 2000.0}) {
        for (double x : {0.0, 1000.0, 2000.0}) {
            map->addPoint({x, y, x / 100.0 + y / 1000.0});
        }
    }
    return map;
}

TEST(CorrectedPoint, ScalesTurnsMovesAndRaisesByTheMapOrElseTheCant) {
    PatternCorrections corrections{{1000, 1000, 300}, {0.01, 0.02}, 2.0, radians(pi / 2), nullptr};
    // (100, 0) scaled to (200, 0), turned to (0, 200), moved to (1000, 1200):
    // the cant raises it by 200 × 0.02.
    expectNear(correctedPoint({100, 0, 0}, corrections), {1000, 1200, 304});

    corrections.topographyMap = slopedMap();
    // The map's height at (1000, 1200) minus at the anchor (1000, 1000): 0.2.
    expectNear(correctedPoint({100, 0, 0}, corrections), {1000, 1200, 300.2});
    // Off the map at the point: the cant again, 1200 × 0.01 + 600 × 0.02.
    expectNear(correctedPoint({300, -600, 0}, corrections), {2200, 1600, 324});

    // Off the map at the anchor: the cant even where the point is on the map.
    corrections.patternStart = {-500, 1000, 0};
    expectNear(correctedPoint({300, -600, 0}, corrections), {700, 1600, 24});
}

TEST(ArcSegmentation, AQuarterTurnClockwiseEndsExactlyAtTheEndAngle) {
    const PatternCorrections corrections{{5000, 6000, 100}, {}, 1.0, radians(0.0), nullptr};
    const auto points = calculateArcDrawingCoordinates(
        50, radians(0), radians(pi / 2), RotationalDirection::clockwise, {0, 0, 0}, 1000, corrections);
    // ceil(π/2 × 1000 / 50): no chord is longer than 50 µm.
    ASSERT_EQ(points.size(), 32u);
    const double step = (pi / 2) / 32;
    for (std::size_t k = 1; k < 32; ++k) {
        const double angle = static_cast<double>(k) * step;
        expectNear(points[k - 1], {5000 + 1000 * std::cos(angle), 6000 + 1000 * std::sin(angle), 100});
    }
    EXPECT_EQ(points.back(),
              correctedPoint({std::cos(pi / 2) * 1000, std::sin(pi / 2) * 1000, 0}, corrections));
}

TEST(ArcSegmentation, DirectionDecidesWhichWayRoundTheArcGoes) {
    const PatternCorrections none;
    // Counter-clockwise from 0 to a quarter turn: down through three quarters.
    const auto down = calculateArcDrawingCoordinates(
        50, radians(0), radians(pi / 2), RotationalDirection::counterClockwise, {0, 0, 0}, 1000, none);
    ASSERT_EQ(down.size(), 95u); // ceil(3π/2 × 1000 / 50)
    const double downStep = -1.5 * pi / 95;
    expectNear(down.front(), {1000 * std::cos(2 * pi + downStep), 1000 * std::sin(2 * pi + downStep), 0});
    EXPECT_LT(down.front().y, 0);
    expectNear(down.back(), {0, 1000, 0});

    // Equal angles are a whole turn, up clockwise and down counter-clockwise.
    for (const auto direction : {RotationalDirection::clockwise, RotationalDirection::counterClockwise}) {
        const auto circle =
            calculateArcDrawingCoordinates(50, degrees(90), degrees(90), direction, {10, 20, 30}, 100, none);
        // 50 µm chords would sag 3.2 µm inside a circle of 100 µm: steps of
        // 2 acos(1 - 0.5 / 100) keep the sag within half a micron.
        ASSERT_EQ(circle.size(), 32u);
        const double sign = direction == RotationalDirection::clockwise ? 1.0 : -1.0;
        const double first = pi / 2 + sign * 2 * pi / 32;
        expectNear(circle.front(), {10 + 100 * std::cos(first), 20 + 100 * std::sin(first), 30});
        expectNear(circle.back(), {10, 120, 30});
    }

    // A clockwise arc whose end angle is below its start goes on through zero.
    const auto wrapped = calculateArcDrawingCoordinates(
        50, radians(3 * pi / 2), radians(0), RotationalDirection::clockwise, {0, 0, 0}, 1000, none);
    EXPECT_EQ(wrapped.size(), 32u);
}

TEST(ArcSegmentation, ScaleAndMapShapeThePoints) {
    PatternCorrections corrections{{500, 500, 0}, {0.5, 0.5}, 10.0, radians(0.0), slopedMap()};
    // Radius 100 at scale 10 is an arc of radius 1000 µm around the anchor.
    const auto points = calculateArcDrawingCoordinates(
        50, radians(0), radians(pi / 2), RotationalDirection::clockwise, {0, 0, 0}, 100, corrections);
    ASSERT_EQ(points.size(), 32u);
    for (const Coordinate& point : points) {
        EXPECT_NEAR(std::hypot(point.x - 500, point.y - 500), 1000, 1e-9);
        EXPECT_NEAR(point.z, (point.x - 500) / 100 + (point.y - 500) / 1000, 1e-9);
    }
    // (1500, 500) lies on the map: its height difference to the anchor is 10.
    expectNear(points.back(), {500, 1500, 1});
}

// Arcs of every length, down to a few microns: the chain of chords starts one
// chord from the start, ends on the end point, has no chord over 50 µm and
// strays no more than half a micron inside the circle.
TEST(ArcSegmentation, ArcsOfAnyLengthEndAtTheirEndAndStayOnTheArc) {
    struct Case {
        double radius;
        double sweepDegrees;
    };
    std::vector<Case> cases{{20, 90}, {100, 20}, {5, 180},  {0.2, 90},
                            {60, 90}, {40, 80},  {1000, 2}, {30, 360}};
    for (int i = 0; i < 200; ++i) {
        // Radii from 0.1 µm to 2 mm, sweeps from a tenth of a degree to a turn.
        cases.push_back({0.1 * std::pow(20000.0, (i % 20) / 19.0), 0.1 + 359.9 * ((i * 37) % 200) / 199.0});
    }
    const Coordinate center{300, -200, 40};
    const PatternCorrections none;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "radius " << c.radius << ", sweep " << c.sweepDegrees);
        const double start = 0.3;
        const double end = start + c.sweepDegrees * pi / 180.0;
        const auto points = calculateArcDrawingCoordinates(
            50, radians(start), radians(end), RotationalDirection::clockwise, center, c.radius, none);
        ASSERT_FALSE(points.empty());
        expectNear(points.back(),
                   {center.x + c.radius * std::cos(end), center.y + c.radius * std::sin(end), 40});
        Coordinate from{center.x + c.radius * std::cos(start), center.y + c.radius * std::sin(start), 40};
        double longestChord = 0.0;
        double deepestSag = 0.0;
        for (const Coordinate& to : points) {
            longestChord = std::max(longestChord, std::hypot(to.x - from.x, to.y - from.y));
            const double midX = (from.x + to.x) / 2 - center.x;
            const double midY = (from.y + to.y) / 2 - center.y;
            deepestSag = std::max(deepestSag, c.radius - std::hypot(midX, midY));
            EXPECT_NEAR(std::hypot(to.x - center.x, to.y - center.y), c.radius, 1e-9);
            from = to;
        }
        EXPECT_LE(longestChord, 50.0 + 1e-9);
        EXPECT_LE(deepestSag, maximumArcChordDeviation + 1e-9);
        // No finer than either bound needs: one chord fewer would break one
        // (a circle within the deviation is drawn in half turns).
        const double arcLength = c.radius * (end - start);
        const double fewer = static_cast<double>(points.size() - 1);
        if (fewer > 0 && c.radius > maximumArcChordDeviation) {
            const double wider = (end - start) / fewer;
            EXPECT_TRUE(arcLength / fewer > 50.0 ||
                        c.radius * (1 - std::cos(wider / 2)) > maximumArcChordDeviation)
                << points.size() << " points";
        }
    }
}

// A negative radius (a pattern scaled by a negative factor, or one written so)
// puts every point of the arc across the centre: the same arc as the radius's
// size half a turn round, as the item's length, its drawing and the contouring
// models take it.
TEST(ArcSegmentation, ANegativeRadiusIsTracedAcrossTheCentre) {
    const PatternCorrections corrections{{5000, 6000, 100}, {0.01, -0.02}, 2.0, radians(0.3), nullptr};
    struct Case {
        double startAngle;
        double endAngle;
        RotationalDirection direction;
        double radius;
    };
    const Case cases[] = {
        {0, pi / 2, RotationalDirection::clockwise, 1000},
        {0, pi / 2, RotationalDirection::counterClockwise, 1000},
        {1, 1, RotationalDirection::clockwise, 100},
        {0.5, 0.25, RotationalDirection::clockwise, 0.2},
    };
    const Coordinate center{300, -200, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "radius " << c.radius << " from " << c.startAngle << " to " << c.endAngle);
        const auto across = calculateArcDrawingCoordinates(50, radians(c.startAngle), radians(c.endAngle),
                                                           c.direction, center, -c.radius, corrections);
        const auto turned =
            calculateArcDrawingCoordinates(50, radians(c.startAngle + pi), radians(c.endAngle + pi),
                                           c.direction, center, c.radius, corrections);
        ASSERT_FALSE(turned.empty());
        ASSERT_EQ(across.size(), turned.size());
        for (std::size_t k = 0; k < across.size(); ++k) {
            EXPECT_NEAR(across[k].x, turned[k].x, 1e-6);
            EXPECT_NEAR(across[k].y, turned[k].y, 1e-6);
            EXPECT_NEAR(across[k].z, turned[k].z, 1e-6);
        }
    }
}

TEST(ArcSegmentation, ArcsWithoutLengthOrNotFiniteGiveNoPoints) {
    const PatternCorrections none;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double segmentLength;
        double startAngle;
        double endAngle;
        double radius;
        Coordinate center;
        double scale;
    };
    const Case cases[] = {
        {"zero radius", 50, 0, pi / 2, 0, {}, 1},
        {"zero scale", 50, 0, pi / 2, 1000, {}, 0},
        {"zero segment length", 0, 0, pi / 2, 1000, {}, 1},
        {"negative segment length", -50, 0, pi / 2, 1000, {}, 1},
        {"segment length not a number", nan, 0, pi / 2, 1000, {}, 1},
        {"start angle not a number", 50, nan, pi / 2, 1000, {}, 1},
        {"infinite end angle", 50, 0, inf, 1000, {}, 1},
        {"infinite radius", 50, 0, pi / 2, inf, {}, 1},
        {"scale not a number", 50, 0, pi / 2, 1000, {}, nan},
        {"centre not a number", 50, 0, pi / 2, 1000, {nan, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        PatternCorrections corrections;
        corrections.scaleFactor = c.scale;
        EXPECT_TRUE(calculateArcDrawingCoordinates(c.segmentLength, radians(c.startAngle),
                                                   radians(c.endAngle), RotationalDirection::clockwise,
                                                   c.center, c.radius, corrections)
                        .empty())
            << c.name;
    }
}

// Fewer points than an arc needs would print chords far longer than a segment
// or, over many turns, chords across the circle: such an arc is refused, as
// the contouring positioners refuse a plan beyond their points, not drawn as
// another shape. Up to the bound it is drawn whole.
TEST(ArcSegmentation, ArcsNeedingMorePointsThanTheBoundAreRefused) {
    const PatternCorrections none;
    // A radius of 1e15 µm, half a turn: ceil(π × 1e15 / 50) points.
    EXPECT_THROW(calculateArcDrawingCoordinates(50, radians(0), radians(pi), RotationalDirection::clockwise,
                                                {0, 0, 0}, 1e15, none),
                 RoboticsError);
    // A millimetre circle written a million turns round, as a file can write
    // it, is the one turn it is drawn as.
    const auto manyTurns = calculateArcDrawingCoordinates(
        50, degrees(0), degrees(3.6e8), RotationalDirection::clockwise, {0, 0, 0}, 1000, none);
    const auto oneTurn = calculateArcDrawingCoordinates(
        50, degrees(0), degrees(360), RotationalDirection::clockwise, {0, 0, 0}, 1000, none);
    ASSERT_EQ(manyTurns.size(), oneTurn.size());
    // The angles far out lose some digits in radians: nanometres.
    for (std::size_t i = 0; i < oneTurn.size(); ++i) {
        EXPECT_LT(VeltranePatterns::distance(manyTurns[i], oneTurn[i]), 1e-6);
    }
    // Just within the bound: 50 µm chords along (1e6 - 0.5) × 50 µm of arc.
    const double radius = 50.0 * (static_cast<double>(maximumArcDrawingPoints) - 0.5) / pi;
    const auto whole = calculateArcDrawingCoordinates(
        50, radians(0), radians(pi), RotationalDirection::clockwise, {0, 0, 0}, radius, none);
    ASSERT_EQ(whole.size(), maximumArcDrawingPoints);
    EXPECT_NEAR(whole.back().x, -radius, 1e-3);
    EXPECT_NEAR(whole.back().y, 0.0, 1e-3);
}

} // namespace
} // namespace Dotfield
