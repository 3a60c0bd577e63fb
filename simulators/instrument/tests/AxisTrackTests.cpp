/*
 * Tests how an axis of the instrument world follows a track of timed points on a stepped clock.
 * Each test builds a fresh world with makeWorld and gives it tracks through followTrack. It then
 * advances the shared clock and reads back the axis status or the kept path. The cases cover runs
 * between points, stops at an obstruction or at an end of the travel, tracks cut short by a halt
 * or a move, and the path recorded after recordFollowedTracks.
 */
#include <chrono>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "simulators/instrument/World/InstrumentWorld.hpp"

using namespace Simulators;
using namespace std::chrono_literals;

namespace {

class WorldTracks : public testing::Test {
  protected:
    // Travel runs from 0 to 10000 on each axis, since travelFrom is left unset, so the hard stops
    // sit at 0 and 10000. The world is homed by default, so tracks are never refused for homing.
    std::shared_ptr<InstrumentWorld> makeWorld() {
        WorldConfiguration configuration;
        configuration.clock = clock;
        configuration.travel = WorldPoint{10000.0, 10000.0, 10000.0};
        configuration.start = WorldPoint{100.0, 100.0, 100.0};
        return std::make_shared<InstrumentWorld>(configuration);
    }

    // One clock for the fixture: each world made here reads its time from it, and the tests step
    // it with advance.
    std::shared_ptr<SteppedWorldClock> clock = std::make_shared<SteppedWorldClock>();
};

TEST_F(WorldTracks, AnAxisRunsStraightFromPointToPointInTime) {
    const auto world = makeWorld();
    clock->advance(1s);
    // From 100 now to 300 at 2 s, back to 200 at 4 s; a point in the past is
    // passed over, one at the same time as another is jumped to.
    ASSERT_EQ(world->followTrack(WorldAxis::x, {{500ms, 9999.0}, {2s, 300.0}, {4s, 200.0}, {4s, 250.0}}),
              InstrumentWorld::MoveResult::started);
    struct Sample {
        std::chrono::milliseconds at;
        double position;
        bool moving;
    };
    // From 100 at 1 s to 300 at 2 s is 200 µm/s, so 200 at 1.5 s. From 300 down to 200 over 2 s
    // gives 250 at 3 s. The second 4 s point is jumped to, so the axis rests at 250 from 4 s on.
    for (const Sample& s :
         {Sample{1000ms, 100.0, true}, Sample{1500ms, 200.0, true}, Sample{2000ms, 300.0, true},
          Sample{3000ms, 250.0, true}, Sample{4000ms, 250.0, false}, Sample{9000ms, 250.0, false}}) {
        // Steps the clock by the gap from the world's current time to the sample's time.
        clock->advance(s.at - std::chrono::duration_cast<std::chrono::milliseconds>(world->now()));
        const AxisStatus status = world->axis(WorldAxis::x);
        EXPECT_NEAR(status.position, s.position, 1e-9) << s.at.count();
        EXPECT_EQ(status.moving, s.moving) << s.at.count();
    }
    EXPECT_FALSE(world->axis(WorldAxis::x).faulted);
}

TEST_F(WorldTracks, ATrackIntoAnObstructionOrBeyondTheTravelStopsThereFaulted) {
    struct Case {
        const char* name;
        std::vector<TrackPoint> track; // times from now
        enum { none, before, whileRunning } obstruction;
        double stop;
    };
    // In the while-running case the obstruction comes at 100 ms, when the axis is at 180, still
    // short of it. The last two cases meet the hard stops at 0 and 10000.
    const std::vector<Case> cases{
        {"into an obstruction", {{1s, 300.0}, {2s, 900.0}}, Case::before, 450.0},
        {"into one placed while the track runs", {{1s, 900.0}}, Case::whileRunning, 450.0},
        {"below the travel", {{1s, -100.0}}, Case::none, 0.0},
        {"beyond the travel", {{1s, 20000.0}}, Case::none, 10000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto world = makeWorld();
        if (c.obstruction == Case::before) {
            world->placeObstruction(WorldAxis::y, 450.0, 500.0);
        }
        std::vector<TrackPoint> track;
        for (const TrackPoint& point : c.track) {
            // followTrack takes world times, so the offsets are added to now.
            track.push_back({world->now() + point.at, point.position});
        }
        ASSERT_EQ(world->followTrack(WorldAxis::y, track), InstrumentWorld::MoveResult::started);
        if (c.obstruction == Case::whileRunning) {
            clock->advance(100ms);
            world->placeObstruction(WorldAxis::y, 450.0, 500.0);
        }
        clock->advance(5s);
        const AxisStatus status = world->axis(WorldAxis::y);
        EXPECT_NEAR(status.position, c.stop, 1e-6);
        EXPECT_TRUE(status.faulted);
        EXPECT_FALSE(status.moving);
        // The fault stays until it is cleared, so the same track is now refused.
        EXPECT_EQ(world->followTrack(WorldAxis::y, track), InstrumentWorld::MoveResult::faulted);
    }
}

TEST_F(WorldTracks, HaltingOrAMoveEndsTheTrack) {
    const auto world = makeWorld();
    ASSERT_EQ(world->followTrack(WorldAxis::z, {{world->now() + 1s, 1100.0}}),
              InstrumentWorld::MoveResult::started);
    clock->advance(500ms);
    world->haltAxis(WorldAxis::z);
    clock->advance(1s);
    // 100 to 1100 in 1 s is 1000 µm/s, so halting at 500 ms leaves the axis at 600.
    EXPECT_NEAR(world->axis(WorldAxis::z).position, 600.0, 1e-6);
    ASSERT_EQ(world->followTrack(WorldAxis::z, {{world->now() + 1s, 1600.0}}),
              InstrumentWorld::MoveResult::started);
    clock->advance(500ms);
    // The axis is at 1100 here, halfway to 1600. The move replaces the track, and at these rates
    // it reaches 0 well within the following second.
    ASSERT_EQ(world->moveAxis({WorldAxis::z, 0.0, 1e6, 1e9}), InstrumentWorld::MoveResult::started);
    clock->advance(1s);
    EXPECT_NEAR(world->axis(WorldAxis::z).position, 0.0, 1e-6);
    EXPECT_EQ(world->followTrack(WorldAxis::z, {{world->now() + 1s, std::nan("")}}),
              InstrumentWorld::MoveResult::invalid);
}

} // namespace

// The kept path: each track as the axis ran it, whatever ended it (its last
// point, an obstruction met, a halt, a new track), the running one up to now.
TEST_F(WorldTracks, TheKeptPathIsEachTrackAsTheAxisRanIt) {
    const auto world = makeWorld();
    world->recordFollowedTracks();
    const auto path = [&] {
        std::vector<std::pair<std::chrono::nanoseconds, double>> points;
        for (const TrackPoint& point : world->followedTracks(WorldAxis::x)) {
            points.emplace_back(point.at, point.position);
        }
        return points;
    };
    using Points = std::vector<std::pair<std::chrono::nanoseconds, double>>;
    // Run whole: from 100 through 300 at 1 s to 200 at 2 s.
    ASSERT_EQ(world->followTrack(WorldAxis::x, {{1s, 300.0}, {2s, 200.0}}),
              InstrumentWorld::MoveResult::started);
    clock->advance(500ms);
    // While the track runs, the path ends where the axis is now: 200 at 500 ms.
    EXPECT_EQ(path(), (Points{{0s, 100.0}, {500ms, 200.0}}));
    clock->advance(2500ms);
    // Cut short by a new track at 3.5 s, which a halt ends at 4 s.
    ASSERT_EQ(world->followTrack(WorldAxis::x, {{4s, 400.0}, {5s, 400.0}}),
              InstrumentWorld::MoveResult::started);
    clock->advance(500ms);
    // At 3.5 s the second track is halfway from 200 at 3 s to 400 at 4 s, so the halt ends it at
    // 300.
    world->haltAxis(WorldAxis::x);
    // Into an obstruction at 350.
    world->placeObstruction(WorldAxis::x, 350.0, 360.0);
    // This track starts from 300 at 3.5 s, so that point appears twice in the path. Moving at 50
    // µm/s, the axis meets the obstruction at 350 at 4.5 s and stops there faulted.
    ASSERT_EQ(world->followTrack(WorldAxis::x, {{5500ms, 400.0}}), InstrumentWorld::MoveResult::started);
    clock->advance(5s);
    EXPECT_EQ(path(), (Points{{0s, 100.0},
                              {1s, 300.0},
                              {2s, 200.0},
                              {3s, 200.0},
                              {3500ms, 300.0},
                              {3500ms, 300.0},
                              {4500ms, 350.0}}));
}
