// The chords that follow arcs: how far they stray from the arc and what area
// they enclose, measured from the points the rule gives, against the arc's
// own geometry.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"

using namespace VeltranePatterns;

namespace {

constexpr double pi = 3.141592653589793;

struct Point {
    double x, y;
};

// The chord ends of an arc about the origin from angle 0 through the sweep:
// the ends on the arc, the points between on the scaled circle.
std::vector<Point> chordEnds(double radius, double sweep, const OutlineArcChords& chords) {
    std::vector<Point> points{{radius, 0.0}};
    for (std::size_t k = 1; k < chords.count; ++k) {
        const double a = sweep * static_cast<double>(k) / static_cast<double>(chords.count);
        points.push_back(
            {radius * chords.innerRadiusScale * std::cos(a), radius * chords.innerRadiusScale * std::sin(a)});
    }
    points.push_back({radius * std::cos(sweep), radius * std::sin(sweep)});
    return points;
}

// The farthest any point of the chords lies from the circle: at a chord's
// ends, or at the foot of the perpendicular from the centre where that falls
// on the chord.
double largestStray(double radius, const std::vector<Point>& points) {
    double most = 0.0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point& a = points[i];
        const double dx = points[i + 1].x - a.x, dy = points[i + 1].y - a.y;
        const double t = std::clamp(-(a.x * dx + a.y * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        for (const double distance : {std::hypot(a.x, a.y), std::hypot(a.x + dx, a.y + dy),
                                      std::hypot(a.x + t * dx, a.y + t * dy)}) {
            most = std::max(most, std::fabs(distance - radius));
        }
    }
    return most;
}

// The area between the chords and the centre (a fan of triangles).
double fanArea(const std::vector<Point>& points) {
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        twice += points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
    }
    return 0.5 * std::fabs(twice);
}

} // namespace

TEST(ArcChords, ChordsKeepWithinTheSagAndEncloseTheArcsArea) {
    struct Case {
        double radius, sweep, sag;
    };
    const double mm = largestChordSagMicrons / 1000.0;
    const double inch = largestChordSagMicrons / 25400.0;
    const std::vector<Case> cases{
        {1.0, 2 * pi, mm},   {10.0, 2 * pi, mm},   {100.0, 2 * pi, mm}, {100.0, -pi / 3, mm},
        {0.05, pi / 2, mm},  {0.0004, 2 * pi, mm}, {0.001, pi, mm},     {3.0, 0.01, mm},
        {4.0, 2 * pi, inch}, {0.04, -pi, inch},    {400.0, 2 * pi, mm}, {2.0, 1.9 * pi, mm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.radius << " sweep " << c.sweep << " sag " << c.sag);
        const OutlineArcChords chords = outlineArcChords(c.sweep, c.radius, c.sag, mostOutlineArcChords);
        const auto points = chordEnds(c.radius, std::fabs(c.sweep), chords);
        EXPECT_LE(largestStray(c.radius, points), c.sag * (1.0 + 1e-9));
        const double sector = 0.5 * c.radius * c.radius * std::fabs(c.sweep);
        if (chords.count > 1) {
            EXPECT_NEAR(fanArea(points), sector, 1e-9 * sector);
        }
        // No more chords than the plain rule asks for, but for a few where
        // the points between the ends would stand out too far.
        const std::size_t plain = arcChordCount(c.sweep, c.radius, c.sag, mostOutlineArcChords);
        EXPECT_GE(chords.count, plain);
        EXPECT_LE(chords.count, plain + 3);
    }
}

TEST(ArcChords, CountsStayBoundedForHugeOrBrokenArcs) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double sweep, radius;
        std::size_t count;
    };
    const std::vector<Case> cases{
        {2 * pi, 1e12, mostOutlineArcChords},
        {1e300, 1.0, mostOutlineArcChords},
        {2 * pi, inf, 1},
        {nan, 1.0, 1},
        {2 * pi, 0.0, 1},
        {0.0, 5.0, 1},
        {2 * pi, nan, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sweep " << c.sweep << " r " << c.radius);
        EXPECT_EQ(arcChordCount(c.sweep, c.radius, 5e-4, mostOutlineArcChords), c.count);
        const OutlineArcChords chords = outlineArcChords(c.sweep, c.radius, 5e-4, mostOutlineArcChords);
        EXPECT_EQ(chords.count, c.count);
        EXPECT_TRUE(std::isfinite(chords.innerRadiusScale));
    }
}

TEST(ArcChords, EveryArcWithinATravelKeepsWithinTheSagAndArcsBeyondTheMostChordsAreTold) {
    // Radii log-uniform from 0.01 mm to 5 m, far beyond the largest travel
    // (387 mm by 307.5 mm), sweeps of either sign up to a whole turn, turned
    // any way, in millimetres and in inches.
    constexpr double travelX = 387.0, travelY = 307.5;
    std::mt19937 random(425);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    std::size_t capped = 0;
    for (int k = 0; k < 3000; ++k) {
        const double millimetres = std::exp(uniform(std::log(0.01), std::log(5000.0)));
        const bool inches = k % 3 == 0;
        const double unit = inches ? 25.4 : 1.0;
        const double radius = millimetres / unit;
        const double sag = largestChordSagMicrons / 1000.0 / unit;
        const double sweep = uniform(1e-4, 2 * pi) * (k % 2 == 0 ? 1.0 : -1.0);
        const double turn = std::fabs(sweep);
        SCOPED_TRACE(testing::Message() << "r " << millimetres << " mm sweep " << sweep);

        const OutlineArcChords chords = outlineArcChords(sweep, radius, sag, mostOutlineArcChords);
        ASSERT_LE(chords.count, mostOutlineArcChords);
        const auto points = chordEnds(radius, turn, chords);
        const double stray = largestStray(radius, points);
        if (chords.capped) {
            ++capped;
            EXPECT_EQ(chords.count, mostOutlineArcChords);
            EXPECT_GT(stray, sag);
            EXPECT_NEAR(chords.stray, stray, 1e-6 * sag);
        } else {
            EXPECT_LE(stray, sag * (1.0 + 1e-9));
            EXPECT_EQ(chords.stray, 0.0);
        }
        const double sector = 0.5 * radius * radius * turn;
        if (chords.count > 1) {
            EXPECT_NEAR(fanArea(points), sector, 1e-9 * sector);
        }

        // The arc's box, turned by a random angle: an arc that fits within
        // the travel is followed within the sag.
        const double start = uniform(0.0, 2 * pi);
        double minX = std::cos(start), maxX = minX, minY = std::sin(start), maxY = minY;
        for (int s = 1; s <= 4096; ++s) {
            const double a = start + turn * s / 4096.0;
            minX = std::min(minX, std::cos(a));
            maxX = std::max(maxX, std::cos(a));
            minY = std::min(minY, std::sin(a));
            maxY = std::max(maxY, std::sin(a));
        }
        if ((maxX - minX) * millimetres <= travelX && (maxY - minY) * millimetres <= travelY) {
            EXPECT_FALSE(chords.capped);
        }
    }
    // The draw reaches well past the cap.
    EXPECT_GT(capped, 100u);
}
