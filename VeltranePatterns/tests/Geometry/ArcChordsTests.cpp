// The chords that follow arcs: how far they stray from the arc and what area
// they enclose, measured from the points the rule gives, against the arc's
// own geometry.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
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

// The farthest any point of the chords lies from the circle, sampled finely.
double largestStray(double radius, const std::vector<Point>& points) {
    double most = 0.0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        for (int s = 0; s <= 64; ++s) {
            const double t = s / 64.0;
            const double x = points[i].x + t * (points[i + 1].x - points[i].x);
            const double y = points[i].y + t * (points[i + 1].y - points[i].y);
            most = std::max(most, std::fabs(std::hypot(x, y) - radius));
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
