// Lines and arcs planned as timed contour points.

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/SmartMotor/ContouringPlanner.hpp"
#include "VeltranePatterns/Source/Items/ArcSweep.hpp"

namespace Dotfield {
namespace {

using VeltranePatterns::Coordinate;
using VeltranePatterns::RotationalDirection;
using Zovudidova::radians;

// These are the motors' sample periods in seconds, and the newer motors' period is exactly half. A
// step of 256 samples therefore lasts 62.91 ms on older motors and 31.46 ms on newer ones.
constexpr double olderPeriod = 0.00024576;
constexpr double newerPeriod = 0.00012288;
constexpr double pi = std::numbers::pi;

TEST(ContouringPlanner, TheWorkedLineOnOlderMotors) {
    // At 1000 µm/s and 10000 µm/s², X speeds up for 0.1 s over 50 µm, cruises 900 µm until 1.0 s,
    // and slows to rest at 1.1 s. 1.1 s divided by 62.91 ms is 17.5, so there are samples 0 to 17,
    // with the end appended as the 19th point.
    const auto points = planLinearMove(16, false, {0, 0, 0}, {1000, 0, 0}, 1000.0, 10000.0, olderPeriod);
    ASSERT_EQ(points.size(), 19u);
    for (std::size_t i = 0; i < 18; ++i) {
        // Older motors take running times, so point i is stamped i × 256 samples from the start.
        EXPECT_EQ(points[i].timestamp, static_cast<std::int64_t>(i) * 256);
        EXPECT_EQ(points[i].coordinate.y, 0.0);
        EXPECT_EQ(points[i].coordinate.z, 0.0);
    }
    // The appended end point takes the next step's time, 18 × 256.
    EXPECT_EQ(points[18].timestamp, 4608);
    const std::vector<double> head{0, 20, 76};
    const std::vector<double> tail{956, 995, 1000};
    for (std::size_t i = 0; i < 3; ++i) {
        // Positions are whole micrometres. At 62.9 ms, 5000 t² is 19.8, which rounds to 20. At
        // 125.8 ms, 50 + 1000 × 0.0258 is 75.8, which rounds to 76. At 1.0066 s the slowing curve
        // gives 956, and at 1.0695 s it gives 995.
        EXPECT_EQ(points[i].coordinate.x, head[i]);
        EXPECT_EQ(points[16 + i].coordinate.x, tail[i]);
    }
    // Accelerating, cruising (1000 µm/s, 62.9 µm per step), decelerating.
    for (std::size_t i = 1; i < points.size(); ++i) {
        // The points keep moving forward and never cover more ground than a cruise step.
        EXPECT_GT(points[i].coordinate.x, points[i - 1].coordinate.x);
        EXPECT_LE(points[i].coordinate.x - points[i - 1].coordinate.x, 63.0);
    }
}

TEST(ContouringPlanner, TheWorkedLineOnNewerMotors) {
    // The steps are half as long: 1.1 s over 31.46 ms is 35 samples, plus the appended end.
    const auto points = planLinearMove(16, true, {0, 0, 0}, {1000, 0, 0}, 1000.0, 10000.0, newerPeriod);
    ASSERT_EQ(points.size(), 36u);
    for (const ContouringCoordinate& point : points) {
        // Newer motors take each point's time since the previous one, so every point carries the
        // same 256.
        EXPECT_EQ(point.timestamp, 256);
    }
    EXPECT_EQ(points.back().coordinate, (Coordinate{1000, 0, 0}));
}

TEST(ContouringPlanner, SampleStepsAndTheEndPoint) {
    struct Case {
        const char* name;
        bool newMotors;
        Coordinate end;
        double velocity;
        std::size_t points; // samples, and the end point when appended
        std::int64_t step;
    };
    // 10 µm at v 1000, a 10000: a triangle of 63 ms, n = 514 samples of
    // 0.12288 ms; 514/16 gives s = 64, and the 9th sample rounds onto the end,
    // so nothing is appended. The older motors (n = 257) would take s = 32,
    // raised to 64: 5 samples, the last at the end. The worked line appends its
    // end after 18 (older) or 35 (newer) samples. A crawl takes s = 256.
    const std::vector<Case> cases{
        {"short, newer", true, {10, 0, 0}, 1000.0, 9, 64},
        {"short, older", false, {10, 0, 0}, 1000.0, 5, 64},
        {"worked, older", false, {1000, 0, 0}, 1000.0, 19, 256},
        {"worked, newer", true, {1000, 0, 0}, 1000.0, 36, 256},
        {"slow, newer", true, {0, 3000, 0}, 10.0, 9537, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double period = c.newMotors ? newerPeriod : olderPeriod;
        const auto points = planLinearMove(16, c.newMotors, {0, 0, 0}, c.end, c.velocity, 10000.0, period);
        ASSERT_EQ(points.size(), c.points);
        // Older timestamps are running totals, so the step is their difference. Newer timestamps
        // already are the step.
        EXPECT_EQ(c.newMotors ? points[1].timestamp : points[1].timestamp - points[0].timestamp, c.step);
        EXPECT_EQ(points.back().coordinate, c.end);
    }
}

TEST(ContouringPlanner, OnlyTheOffsetFromTheStartIsRounded) {
    const Coordinate start{10.25, -3.5, 7.75};
    // The start is fractional. Only the offset from it may be rounded, so the path keeps the
    // start's fractions, and z stays where it began.
    const auto points = planLinearMove(16, true, start, start + Coordinate{300, 400, 0}, 1000.0, 10000.0, newerPeriod);
    for (const ContouringCoordinate& point : points) {
        const Coordinate offset = point.coordinate - start;
        EXPECT_EQ(offset.x, std::round(offset.x));
        EXPECT_EQ(offset.y, std::round(offset.y));
        EXPECT_EQ(offset.z, 0.0);
    }
}

TEST(ContouringPlanner, AnArcRunsAlongItsCircleInItsDirection) {
    struct Case {
        const char* name;
        double from, to;
        RotationalDirection direction;
        double sweep; // signed, radians
    };
    const std::vector<Case> cases{
        {"clockwise quarter", 0, pi / 2, RotationalDirection::clockwise, pi / 2},
        {"clockwise past zero", pi / 2, 0, RotationalDirection::clockwise, 3 * pi / 2},
        {"counter-clockwise three quarters", 0, pi / 2, RotationalDirection::counterClockwise, -3 * pi / 2},
        {"full circle clockwise", 1, 1, RotationalDirection::clockwise, 2 * pi},
        {"full circle counter-clockwise", 1, 1, RotationalDirection::counterClockwise, -2 * pi},
    };
    const Coordinate center{5000, 6000, 70};
    const double r = 1000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases show the sweep's sign. Clockwise is positive and counter-clockwise is
        // negative. Equal end angles sweep a full circle, and going past zero takes the long way
        // round.
        const auto points =
            planArcMove(radians(c.from), signedArcSweepRadians(radians(c.from), radians(c.to), c.direction),
                        center, r, 2000.0, 20000.0, 32, true, newerPeriod);
        ASSERT_GE(points.size(), 3u);
        double turned = 0.0;
        double previous = c.from;
        for (const ContouringCoordinate& point : points) {
            const Coordinate d = point.coordinate - center;
            // Rounding each point to whole micrometres keeps it within 1 µm of the circle.
            EXPECT_NEAR(std::hypot(d.x, d.y), r, 1.0);
            // An arc lies in its centre's plane, so z never changes.
            EXPECT_EQ(point.coordinate.z, 70.0);
            // The angle moves one way only, by less than a quarter turn per step.
            const double angle = std::atan2(d.y, d.x);
            // std::remainder folds the change in atan2 angle into −π to π. This way a crossing of
            // ±π counts as a small step, not as a jump of nearly a full turn.
            const double step = std::remainder(angle - previous, 2 * pi);
            // Each step's sign must match the sweep's, within a small tolerance for rounding.
            EXPECT_GE(step * c.sweep, -1e-3);
            EXPECT_LT(std::fabs(step), pi / 2);
            turned += step;
            previous = angle;
        }
        // The unwrapped steps add up to the whole signed sweep, so a full circle totals 2π and not
        // 0.
        EXPECT_NEAR(turned, c.sweep, 2e-3);
    }
}

TEST(ContouringPlanner, ANegativeRadiusPutsThePointsAcrossTheCentre) {
    // The arguments are the start angle, the sweep, the centre, the radius, the velocity, the
    // acceleration, then the same three trailing values for both calls.
    const auto plain =
        planArcMove(radians(0), 1.0, {0, 0, 0}, 500.0, 1000.0, 10000.0, 32, false, olderPeriod);
    const auto mirrored =
        planArcMove(radians(0), 1.0, {0, 0, 0}, -500.0, 1000.0, 10000.0, 32, false, olderPeriod);
    ASSERT_EQ(plain.size(), mirrored.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // With the centre at the origin, a negative radius reflects every point through it. The
        // timing is unchanged.
        EXPECT_EQ(plain[i].coordinate * -1.0, mirrored[i].coordinate);
        EXPECT_EQ(plain[i].timestamp, mirrored[i].timestamp);
    }
}

TEST(ContouringPlanner, NothingToTravelPlansTheStartAlone) {
    // Zero distance, and for an arc zero radius, give one point at the start with timestamp 0.
    const Coordinate p{100, 200, 300};
    EXPECT_EQ(planLinearMove(16, true, p, p, 1000.0, 10000.0, newerPeriod),
              (std::vector<ContouringCoordinate>{{p, 0}}));
    EXPECT_EQ(planArcMove(radians(0), 1.0, p, 0.0, 1000.0, 10000.0, 32, false, olderPeriod),
              (std::vector<ContouringCoordinate>{{p, 0}}));
}

TEST(ContouringPlanner, UnusableMotionIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Coordinate end{1000, 0, 0};
    // Each plan has one bad value: a velocity that is zero, negative or NaN, an infinite
    // acceleration, a zero period, a zero first argument, a NaN end, a crawl, an infinite radius,
    // a NaN angle or sweep, or a negative acceleration.
    const std::vector<std::function<void()>> plans{
        [&] { planLinearMove(16, true, {}, end, 0.0, 10000.0, newerPeriod); },
        [&] { planLinearMove(16, true, {}, end, -5.0, 10000.0, newerPeriod); },
        [&] { planLinearMove(16, true, {}, end, nan, 10000.0, newerPeriod); },
        [&] { planLinearMove(16, true, {}, end, 1000.0, inf, newerPeriod); },
        [&] { planLinearMove(16, true, {}, end, 1000.0, 10000.0, 0.0); },
        [&] { planLinearMove(0, true, {}, end, 1000.0, 10000.0, newerPeriod); },
        [&] {
            // A NaN in the end coordinate is refused like any bad motion value.
            planLinearMove(16, true, {}, {nan, 0, 0}, 1000.0, 10000.0, newerPeriod);
        },
        // A crawl: more than a million points.
        [&] { planLinearMove(16, true, {}, end, 1e-6, 10000.0, newerPeriod); },
        [&] { planLinearMove(16, true, {}, end, 1e-300, 1e-300, newerPeriod); },
        [&] { planArcMove(radians(0), 1.0, {}, inf, 1000.0, 10000.0, 32, true, newerPeriod); },
        [&] { planArcMove(radians(nan), 1.0, {}, 100.0, 1000.0, 10000.0, 32, true, newerPeriod); },
        [&] { planArcMove(radians(0), nan, {}, 100.0, 1000.0, 10000.0, 32, true, newerPeriod); },
        [&] { planArcMove(radians(0), 1.0, {}, 100.0, 1000.0, -1.0, 32, true, newerPeriod); },
    };
    // The trace gives the index of the plan that failed.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            plans[i]();
            // A plan that returns fails here. An exception of any type other than RoboticsError
            // escapes the catch and fails the test too.
            ADD_FAILURE() << "planned";
        } catch (const RoboticsError& error) {
            // Every refusal, whatever its cause, comes back as the same kind: abortedDuringMove.
            EXPECT_EQ(error.kind(), RoboticsError::Kind::abortedDuringMove);
        }
    }
}

} // namespace
} // namespace Dotfield
