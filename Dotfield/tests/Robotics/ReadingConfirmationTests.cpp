// The one place every model's readings are confirmed in: what an axis may
// travel between two readings comes from the moves it was given (their ramps
// from standing, the physical top speed and acceleration of a motion whose
// speed is not known), only over the span of the two reads, and is nothing
// once an agreed status has seen the axis stand. Each case is a reading a
// garbled line could make, one that a looser rule would believe; the reads
// take 10 ms each on a clock that stands for the link's.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Robotics/ReadingConfirmation.hpp"

namespace Dotfield::testing {
namespace {

using namespace std::chrono_literals;
using VeltranePatterns::AxisFlags;
using VeltranePatterns::Coordinate;

constexpr double topSpeed = 300000.0;     // µm/s
constexpr double topAcceleration = 2.5e6; // µm/s²
constexpr double unknown = std::numeric_limits<double>::infinity();

// The link's clock, from 0; moved by the test alone.
class LinkClock final : public Clock {
  public:
    TimePoint now() const override { return now_; }
    bool waitUntil(TimePoint, WakeSignal&) override { return true; }
    void setTo(std::chrono::milliseconds time) { now_ = TimePoint{} + time; }
    void advance(Duration duration) { now_ += duration; }

  private:
    TimePoint now_{};
};

struct Case {
    const char* what;
    // What the robot told the readings before the question, on the clock
    // (which starts at 0 and may be moved on).
    std::function<void(ReadingConfirmation&, LinkClock&)> before;
    // X readings in turn (µm); Y and Z stand at 0. Asked at 10 ms each.
    std::vector<double> readings;
    // Whether each status read says X moves (Y and Z stand).
    std::vector<bool> xMoves;
    // The reading believed, or none (the reads gave up).
    std::optional<double> believed;
};

Clock::TimePoint at(std::chrono::milliseconds time) {
    return Clock::TimePoint{} + time;
}

// Every question is asked at 1.03 s.
constexpr std::chrono::milliseconds asked{1030};

// The confirmation of the question after `before`.
std::optional<double> confirmedX(const Case& c) {
    ReadingConfirmation readings({topSpeed, topSpeed, topSpeed},
                                 {topAcceleration, topAcceleration, topAcceleration});
    LinkClock link;
    c.before(readings, link);
    link.setTo(asked);
    std::size_t nextReading = 0;
    std::size_t nextStatus = 0;
    const ReadingConfirmation::Queries queries{
        .read =
            [&] {
                link.advance(10ms);
                return Coordinate{c.readings.at(nextReading++), 0.0, 0.0};
            },
        .axesMoving =
            [&] {
                const bool moves = c.xMoves.at(nextStatus++ % c.xMoves.size());
                return AxisFlags{moves, false, false};
            },
        .oneCount = {1.0, 1.0, 1.0},
        .plausible = [](const Coordinate&) { return true; }};
    try {
        return readings.confirmedPosition(queries, link).x;
    } catch (const CommunicationsError&) {
        return std::nullopt;
    }
}

TEST(ReadingConfirmation, AReadingIsBelievedOnlyWithinWhatTheAxisCanTravelDuringTheReads) {
    const auto moveAt = [](std::chrono::milliseconds when, double velocity, double acceleration) {
        return [=](ReadingConfirmation& readings, LinkClock& link) {
            link.setTo(when);
            readings.moveGiven(MotorPosition::xMotor, at(when), 200000.0, velocity, acceleration, 1.0);
        };
    };
    const Case cases[] = {
        // Given at 100 mm/s, seen standing by a confirmation at 1 s: later, a
        // status read moving twice alike lends X nothing. A rule that forgot
        // the agreed standing status would lend it 2 mm in the 20 ms.
        {"standing, seen by a confirmation",
         [&](ReadingConfirmation& readings, LinkClock& link) {
             moveAt(0ms, 100000.0, unknown)(readings, link);
             link.advance(1s);
             std::vector<double> script{50000.0, 50007.0, 50007.0};
             std::size_t next = 0;
             readings.confirmedPosition({.read =
                                             [&] {
                                                 link.advance(10ms);
                                                 return Coordinate{script.at(next++), 0.0, 0.0};
                                             },
                                         .axesMoving = [] { return AxisFlags{}; },
                                         .oneCount = {1.0, 1.0, 1.0},
                                         .plausible = [](const Coordinate&) { return true; }},
                                        link);
         },
         {50007.0, 50500.0, 50007.0, 50007.0},
         {true},
         50007.0},
        // At 300 mm/s until a wait saw X stand at 1 s; asked 30 ms later, X
        // has travelled nothing during the reads. A reach taken from 60 ms
        // before the first read would lend it 9 mm.
        {"standing, seen by a wait 30 ms before",
         [&](ReadingConfirmation& readings, LinkClock& link) {
             moveAt(0ms, topSpeed, unknown)(readings, link);
             readings.stood(MotorPosition::xMotor, at(1000ms));
         },
         {50000.0, 50500.0, 50000.0, 50000.0},
         {true},
         50000.0},
        // Given at 300 mm/s and 1 m/s² from standing as the question starts: in the 20 ms
        // of the reads it ramps up to cover 200 µm, not the 6 mm of its
        // commanded speed.
        {"on the ramp from standing",
         moveAt(asked, topSpeed, 1.0e6),
         {50000.0, 51000.0, 50000.0, 50000.0},
         {true},
         50000.0},
        {"on the ramp, within it", moveAt(asked, topSpeed, 1.0e6), {50000.0, 50201.0}, {true}, 50201.0},
        // At cruise, 100 mm/s over 20 ms: 2 mm and one count, no more.
        {"at cruise, just within", moveAt(0ms, 100000.0, unknown), {50000.0, 52001.0}, {true}, 52001.0},
        {"at cruise, just beyond",
         moveAt(0ms, 100000.0, unknown),
         {50000.0, 52002.0, 50000.0, 52002.0, 50000.0},
         {true},
         std::nullopt},
        // A homing runs at a speed the program cannot tell: bounded by the
        // axis's top speed (6 mm in 20 ms), never by the largest speed its
        // controller accepts.
        {"homing at the top speed, just within",
         [](ReadingConfirmation& readings, LinkClock&) {
             readings.motionOfUnknownSpeed(MotorPosition::xMotor, at(0ms));
         },
         {50000.0, 56001.0},
         {true},
         56001.0},
        {"homing at the top speed, beyond",
         [](ReadingConfirmation& readings, LinkClock&) {
             readings.motionOfUnknownSpeed(MotorPosition::xMotor, at(0ms));
         },
         {50000.0, 56500.0, 50000.0, 56500.0, 50000.0},
         {true},
         std::nullopt},
        // ... and from standing by its top acceleration: 500 µm in the first
        // 20 ms, not the 6 mm of the top speed at once.
        {"homing just started",
         [](ReadingConfirmation& readings, LinkClock&) {
             readings.motionOfUnknownSpeed(MotorPosition::xMotor, at(asked));
         },
         {50000.0, 50600.0, 50000.0, 50000.0},
         {true},
         50000.0},
        // A move before any speed was set runs no faster than the top speed.
        {"speed not known",
         moveAt(0ms, unknown, unknown),
         {50000.0, 56500.0, 50000.0, 50000.0},
         {true},
         50000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(confirmedX(c), c.believed);
    }
}

} // namespace
} // namespace Dotfield::testing
