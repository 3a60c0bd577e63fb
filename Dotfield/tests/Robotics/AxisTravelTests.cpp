// How far an axis can travel between two moments, from the moves it was
// given: worked cases at cruise, on a ramp, on a move too short to reach its
// speed, through a reversal and after it stood.

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "Dotfield/Robotics/AxisTravel.hpp"

namespace Dotfield::testing {
namespace {

using namespace std::chrono_literals;

const Clock::TimePoint start = Clock::TimePoint{} + 10s;

TEST(AxisTravel, BoundsTheTravelByTheMovesTheAxisWasGiven) {
    struct Case {
        const char* what;
        double velocity;     // µm/s
        double acceleration; // µm/s²
        std::optional<double> length;
        Clock::Duration from;
        Clock::Duration to;
        double farthest; // µm
    };
    const Case cases[] = {
        // 300 mm/s reached at once: 30 ms at cruise are 9 mm.
        {"cruise", 300000.0, 1.0e9, std::nullopt, 1s, 1s + 30ms, 9000.0},
        // 4 mm/s² from standing: by 2 s it runs at 8 mm/s; from 2 s to 2.1 s
        // it covers 4000 · (2.1² − 2²) / 2 µm, whatever the commanded speed.
        {"slow ramp", 300000.0, 4000.0, std::nullopt, 2s, 2100ms, 820.0},
        // Before its move the axis stands.
        {"before the move", 300000.0, 4000.0, std::nullopt, -100ms, 0ms, 0.0},
        // A move of 1 mm at 1 m/s² never runs faster than sqrt(1e6 · 1000)
        // µm/s ≈ 31.6 mm/s, and never covers more than its length.
        {"short move", 300000.0, 1.0e6, 1000.0, 1s, 1s + 10ms, 316.2278},
        {"short move, all of it", 300000.0, 1.0e6, 1000.0, 0s, 10s, 1000.0},
        // Unknown acceleration: the speed at once.
        {"unknown acceleration", 50000.0, std::numeric_limits<double>::infinity(), std::nullopt, 0s, 100ms, 5000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AxisTravel travel;
        travel.moveGiven(start, c.velocity, c.acceleration, c.length);
        EXPECT_NEAR(travel.farthest(start + c.from, start + c.to), c.farthest, 1e-3);
    }
}

// A reversal given at full speed: the axis may still run at that speed,
// slowing down at the move's acceleration, before it runs back; a move
// given once it stood starts from standing.
TEST(AxisTravel, AReversalStartsFromTheSpeedTheAxisCouldHaveAndAStandingAxisFromNone) {
    AxisTravel travel;
    travel.moveGiven(start, 100000.0, 1.0e6, std::nullopt);
    // 100 mm/s reached after 0.1 s; a slower move back given at 1 s.
    travel.moveGiven(start + 1s, 20000.0, 1.0e6, std::nullopt);
    EXPECT_DOUBLE_EQ(travel.speedBoundAt(start + 1s), 100000.0);
    // It slows down to 20 mm/s in 80 ms: 80 ms at a mean of 60 mm/s.
    EXPECT_NEAR(travel.farthest(start + 1s, start + 1080ms), 4800.0, 1e-6);
    EXPECT_NEAR(travel.farthest(start + 2s, start + 2100ms), 2000.0, 1e-6);

    travel.stood(start + 3s);
    EXPECT_EQ(travel.farthest(start + 3s, start + 4s), 0.0);
    travel.moveGiven(start + 4s, 100000.0, 1.0e6, std::nullopt);
    EXPECT_NEAR(travel.farthest(start + 4s, start + 4010ms), 50.0, 1e-6);
}

} // namespace
} // namespace Dotfield::testing
