// The DropwrightDesktop's waits against the moving world: lines with their
// backlash take-up, homing, and an abort the controller cannot obey at once.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/ConfirmedPosition.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/Robotics/Gilson/GilsonFixture.hpp"
#include "Dotfield/tests/Support/ErrorCapture.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield::testing {
namespace {

using Simulators::WorldAxis;
using Texts = std::vector<std::string>;
using VeltranePatterns::Coordinate;

class DropwrightDesktopMotion : public GilsonFixture {
  protected:
    // The index of the first transcript entry at or after `from` that starts so.
    std::size_t indexOf(const std::string& prefix, std::size_t from = 0) const {
        const auto transcript = controller->transcript();
        for (std::size_t i = from; i < transcript.size(); ++i) {
            if (transcript[i].starts_with(prefix)) {
                return i;
            }
        }
        return transcript.size();
    }
};

TEST_F(DropwrightDesktopMotion, ALineOfTwoAxesTakesUpTheirBacklashFirst) {
    store->setAxisValues({20.0, 10.0, 0.0}, DropwrightDesktop::backlashCorrectionKey, true);
    makeRobot();
    initializeConnectionToRobot(*robot, opener());
    controller->clearTranscript();

    robot->drawLineToCoordinate({1000.0, 1000.0, 100000.0}, nullptr, std::nullopt, std::nullopt);
    const auto transcript = controller->transcript();
    const std::size_t takeUp = indexOf("buffered X0.020:100.000/0.010:100.000");
    const std::size_t line = indexOf("buffered X1.020:", takeUp + 1);
    ASSERT_LT(takeUp, transcript.size());
    ASSERT_LT(line, transcript.size());
    // The take-up was waited for before the line went out.
    EXPECT_LT(indexOf("immediate M", takeUp), line);
    EXPECT_EQ(robot->currentCoordinate(), (Coordinate{1000.0, 1000.0, 100000.0}));
    waitForWorldToStand();
    EXPECT_NEAR(world->axis(WorldAxis::x).position, 1020.0, 1e-6);
    EXPECT_NEAR(world->axis(WorldAxis::y).position, 1010.0, 1e-6);
}

TEST_F(DropwrightDesktopMotion, ALineOfOneAxisHasNoTakeUp) {
    initializeConnectionToRobot(*robot, opener());
    controller->clearTranscript();
    robot->drawLineToCoordinate({0.0, 0.0, 90000.0}, nullptr, std::nullopt, std::nullopt);
    const Texts commands = bufferedCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_TRUE(commands.front().starts_with("Z90.000:")) << commands.front();
    EXPECT_EQ(
        std::count_if(commands.begin(), commands.end(), [](const auto& c) { return c.starts_with("Z"); }), 1);
    EXPECT_EQ(
        std::count_if(commands.begin(), commands.end(), [](const auto& c) { return c.starts_with("X"); }), 0);

    // No difference: nothing drawn at all.
    controller->clearTranscript();
    robot->drawLineToCoordinate(robot->currentCoordinate(), nullptr, 500.0, std::nullopt);
    EXPECT_TRUE(controller->transcript().empty());
}

TEST_F(DropwrightDesktopMotion, ABacklashCorrectionThatIsNoNumberStopsTheMoveBeforeAnyCommand) {
    // Clamped into the travel, such a correction would send the axis to an
    // end of it instead of to the target.
    for (const double correction :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(correction);
        store->setAxisValues({correction, 0.0, 0.0}, DropwrightDesktop::backlashCorrectionKey, true);
        makeRobot();
        initializeConnectionToRobot(*robot, opener());
        const Coordinate here = robot->currentCoordinate();
        controller->clearTranscript();
        EXPECT_EQ(errorThrownBy<RoboticsError>([&] {
                      robot->moveToPosition({here.x + 1000.0, here.y, here.z});
                  }).kind(),
                  RoboticsError::Kind::abortedDuringMove);
        EXPECT_TRUE(bufferedCommands().empty());
        robot->disconnectFromSerialPort();
    }
}

// A controller fresh from power-on, its axes away from the home switches.
class DropwrightDesktopHoming : public DropwrightDesktopMotion {
  protected:
    DropwrightDesktopHoming() {
        options.homed = false;
        options.start = Simulators::WorldPoint{50000.0, 40000.0, 66400.0};
    }
};

TEST_F(DropwrightDesktopHoming, HomingAFreshControllerZeroesTheCorrections) {
    store->setAxisValues({20.0, 10.0, 5.0}, DropwrightDesktop::backlashCorrectionForLastMoveKey, false);
    makeRobot();

    EXPECT_EQ(errorThrownBy<RoboticsError>([&] { initializeConnectionToRobot(*robot, opener()); }).kind(),
              RoboticsError::Kind::needsToHome);
    const Coordinate home = robot->home();
    EXPECT_FALSE(robot->needsToHome());
    EXPECT_EQ(robot->backlashCorrectionForLastMove(), AxisValues{});
    EXPECT_EQ(store->axisValues(DropwrightDesktop::backlashCorrectionForLastMoveKey, false), AxisValues{});
    EXPECT_EQ(home, (Coordinate{0.0, 0.0, 100000.0}));
    EXPECT_LT(indexOf("buffered H"), indexOf("buffered @13="));
}

// A clock that moves ten seconds on every reading, so a wait's time limit
// passes after a few polls.
class LeapingClock final : public Clock {
  public:
    TimePoint now() const override { return TimePoint{} + std::chrono::seconds(10) * ++readings_; }
    bool waitUntil(TimePoint, WakeSignal&) override { return true; }

  private:
    mutable std::atomic<long> readings_{0};
};

TEST_F(DropwrightDesktopMotion, WaitsForAxesThatNeverStandGiveUpAfter120Seconds) {
    robot = Robot::make<DropwrightDesktop>(store, std::make_shared<LeapingClock>(), pauses);
    initializeConnectionToRobot(*robot, opener());
    // The controller keeps reporting the Y axis running (each status read
    // twice, the two agreeing).
    for (int i = 0; i < 40; ++i) {
        controller->scriptImmediateReply(std::string("PRP"));
    }
    controller->clearTranscript();
    EXPECT_EQ(errorThrownBy<RoboticsError>([&] { robot->home(); }).kind(),
              RoboticsError::Kind::abortedDuringMove);
    const auto transcript = controller->transcript();
    const auto polls = std::count(transcript.begin(), transcript.end(), "immediate M");
    EXPECT_GE(polls, 10);
    EXPECT_LE(polls, 28);

    // The halt waits just as long (each status read twice), and reports nothing.
    controller->clearTranscript();
    EXPECT_TRUE(
        consoleShows([&] { robot->haltMovement(); }, "The axes still moved when the halt gave up waiting"));
    const auto haltTranscript = controller->transcript();
    EXPECT_LE(std::count(haltTranscript.begin(), haltTranscript.end(), "immediate M"), 28);
}

// The world's time as the robot's clock: the time between two position
// reads is the time the axes travelled in.
class WorldTimeClock final : public Clock {
  public:
    explicit WorldTimeClock(std::shared_ptr<Simulators::InstrumentWorld> world) : world_(std::move(world)) {}
    TimePoint now() const override { return TimePoint{} + world_->now(); }
    bool waitUntil(TimePoint deadline, WakeSignal&) override {
        std::this_thread::sleep_for(world_->clock()->realTimeUntil(deadline - TimePoint{}));
        return true;
    }

  private:
    const std::shared_ptr<Simulators::InstrumentWorld> world_;
};

class DropwrightDesktopReadsInMotion : public DropwrightDesktopMotion {
  protected:
    void SetUp() override {
        DropwrightDesktopMotion::SetUp();
        store->setAxisValues({0.0, 0.0, 0.0}, DropwrightDesktop::backlashCorrectionKey, true);
        robot = Robot::make<DropwrightDesktop>(store, std::make_shared<WorldTimeClock>(world), pauses);
        initializeConnectionToRobot(*robot, opener());
        robot->setVelocity(5000.0, MotorPosition::allMotors);
    }

    double worldX() const { return world->axis(WorldAxis::x).position; }
};

// A moving axis never reads the same twice. Every read while X travels gives
// a position, and one on X's true track: between where the world had it
// when the read began and when it ended (the controller reports whole µm).
TEST_F(DropwrightDesktopReadsInMotion, ReadsDuringAMoveLieOnTheAxisTrack) {
    const Coordinate start = robot->readCurrentPosition();
    robot->moveMotor(MotorPosition::xMotor, 20.0);
    int readsInMotion = 0;
    while (world->axis(WorldAxis::x).moving) {
        const double before = worldX();
        const Coordinate read = robot->readCurrentPosition();
        const double after = worldX();
        EXPECT_GE(read.x, before - 1.0);
        EXPECT_LE(read.x, after + 1.0);
        EXPECT_EQ(read.y, start.y);
        EXPECT_EQ(read.z, start.z);
        readsInMotion += after > before ? 1 : 0;
    }
    EXPECT_GT(readsInMotion, 0) << "no read met the motion";
    EXPECT_NEAR(robot->readCurrentPosition().x, 20000.0, 1e-6);
}

// The controller moves X and Y only together, so an X move also sends Y a
// target. Y sent on its way by the robot goes on to its own target. Y set
// running by something the robot never commanded, after the halt saw it
// stand, has no speed the readings can allow: the X move, which must read
// where Y is, is refused and sends nothing, rather than send Y to a reading
// nothing bounds.
TEST_F(DropwrightDesktopReadsInMotion, MovingXWhileYTravelsWorks) {
    for (const bool robotSentY : {true, false}) {
        SCOPED_TRACE(robotSentY ? "Y sent by the robot" : "Y under way unknown to the robot");
        robot->moveMotor(MotorPosition::xMotor, 0.0);
        waitForWorldToStand();
        robot->haltMovement(); // forgets the targets sent, and sees the axes stand
        if (robotSentY) {
            robot->moveMotor(MotorPosition::yMotor, 20.0);
        } else {
            // Slow enough that it still runs however long the robot's reads
            // take on a busy machine; halted once the move is refused.
            ASSERT_EQ(world->moveAxis({WorldAxis::y, 20000.0, 1000.0, 50000.0}),
                      Simulators::InstrumentWorld::MoveResult::started);
        }
        ASSERT_TRUE(Testing::eventually([&] { return world->axis(WorldAxis::y).position > 2000.0; }));
        ASSERT_TRUE(world->axis(WorldAxis::y).moving);
        if (robotSentY) {
            robot->moveMotor(MotorPosition::xMotor, 10.0);
            waitForWorldToStand();
            EXPECT_NEAR(world->axis(WorldAxis::x).position, 10000.0, 1e-6);
            EXPECT_NEAR(world->axis(WorldAxis::y).position, 20000.0, 1e-6);
        } else {
            controller->clearTranscript();
            EXPECT_EQ(
                errorThrownBy<RoboticsError>([&] { robot->moveMotor(MotorPosition::xMotor, 10.0); }).kind(),
                RoboticsError::Kind::corruptedCommunications);
            EXPECT_TRUE(bufferedCommands().empty());
            world->haltAxis(WorldAxis::y);
            waitForWorldToStand();
            EXPECT_NEAR(world->axis(WorldAxis::x).position, 0.0, 1e-6);
        }
        robot->moveMotor(MotorPosition::yMotor, 0.0);
        waitForWorldToStand();
    }
}

// A stray byte shifts the reply ("220.000" for "20.000", or "20.090" for
// "20.000" after a stray '9'): while the axes stand, readings that differ at
// all are refused, at every speed the robot last sent, and the position
// with them when they keep differing; one garbled reading is read again.
TEST_F(DropwrightDesktopReadsInMotion, AByteShiftedReplyIsStillRefused) {
    const std::string z = Zovudidova::formatFixed(robot->readRawZPosition(), 3);
    for (const double speed : {5000.0, DropwrightDesktop::topSpeed}) {
        for (const std::string garbled : {"220.000/0.000", "20.090/0.000", "20.000/0.009"}) {
            SCOPED_TRACE(garbled);
            robot->setVelocity(speed, MotorPosition::allMotors);
            robot->moveMotor(MotorPosition::xMotor, 20.0);
            waitForWorldToStand();
            // Each reading: X and Y, Z, and from the second on the status.
            for (int read = 0; read < mostPositionReads; ++read) {
                controller->scriptImmediateReply(read % 2 == 0 ? garbled : std::string("20.000/0.000"));
                controller->scriptImmediateReply(z);
                if (read > 0) {
                    controller->scriptImmediateReply(std::string("PPP"));
                }
            }
            EXPECT_EQ(errorThrownBy<RoboticsError>([&] { robot->readCurrentPosition(); }).kind(),
                      RoboticsError::Kind::corruptedCommunications);
            controller->scriptImmediateReply(garbled);
            EXPECT_NEAR(robot->readCurrentPosition().x, 20000.0, 1e-6);
        }
    }
}

} // namespace
} // namespace Dotfield::testing
