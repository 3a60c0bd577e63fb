// Line noise on the positioner links, drawn at random from the whole space:
// every byte value (weighted towards bytes that look like data: digits, sign,
// decimal point, line ends and the frame's own prefix bytes), one to three
// of them before, inside or after a random reply of a question, and lone
// bytes between questions, over many questions with the axes standing and
// moving, slow and fast. Whatever the noise, a position the robot reports is
// one the world's axes held while the question was asked, and a question
// the line disturbed is never taken for a lost robot.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/DotfieldError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Instrument/HelperFunctions/SerialDispatch.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "Dotfield/tests/Support/RobotModels.hpp"
#include "Dotfield/tests/Support/SimulatedInstrumentBuilder.hpp"

namespace Dotfield::testing {
namespace {

using Simulators::ReplyFault;
using Simulators::WorldAxis;
using Bytes = std::vector<std::uint8_t>;
using Coordinate = VeltranePatterns::Coordinate;

constexpr WorldAxis worldAxes[] = {WorldAxis::x, WorldAxis::y, WorldAxis::z};
constexpr MotorPosition motors[] = {MotorPosition::xMotor, MotorPosition::yMotor, MotorPosition::zMotor};

double component(const Coordinate& point, std::size_t axis) {
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

struct PositionerCase {
    std::string model;
    // The size of one of the controller's position steps on each axis (µm).
    std::array<double, 3> step;
    // Bytes of this link's own frames.
    Bytes frameBytes;
};

// Bytes that look like data of any of the links, then the link's own.
Bytes dataLikeBytes(const PositionerCase& link) {
    Bytes bytes{'-', '.', '/', '+', ' ', '\r', '\n', ':'};
    for (std::uint8_t digit = '0'; digit <= '9'; ++digit) {
        bytes.push_back(digit);
    }
    bytes.insert(bytes.end(), link.frameBytes.begin(), link.frameBytes.end());
    return bytes;
}

class NoiseSource {
  public:
    NoiseSource(std::uint32_t seed, Bytes dataLike) : random_(seed), dataLike_(std::move(dataLike)) {}

    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
    std::size_t below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

    std::uint8_t byte() {
        if (chance(0.6)) {
            return dataLike_[below(dataLike_.size())];
        }
        return static_cast<std::uint8_t>(below(256));
    }

    Bytes bytes() {
        Bytes noise(1 + below(3));
        for (std::uint8_t& b : noise) {
            b = byte();
        }
        return noise;
    }

    // Before the reply, at a place inside a short reply, or after it.
    std::size_t place() {
        switch (below(3)) {
        case 0:
            return 0;
        case 1:
            return 1 + below(12);
        default:
            return SIZE_MAX;
        }
    }

  private:
    std::mt19937 random_;
    Bytes dataLike_;
};

class PositionerUnderNoise {
  public:
    explicit PositionerUnderNoise(const PositionerCase& link) {
        Testing::SimulatedInstrumentBuilder builder(link.model);
        builder.worldClock(clock_).start({20000.0, 30000.0, 20000.0}).withoutSurface();
        instrument_ = builder.build();
        robot_ = Testing::makeRobotModel(link.model, store_);
        initializeConnectionToRobot(*robot_, instrument_->opener());
    }
    ~PositionerUnderNoise() { Testing::releaseRobotAndInstrument(robot_, instrument_); }

    Robot& robot() { return *robot_; }
    Simulators::SimulatedPeer& peer() { return *instrument_->positioner(); }
    Simulators::InstrumentWorld& world() { return *instrument_->world(); }
    Simulators::SteppedWorldClock& clock() { return *clock_; }

    Coordinate worldPosition() {
        return {world().axis(WorldAxis::x).position, world().axis(WorldAxis::y).position,
                world().axis(WorldAxis::z).position};
    }
    bool anyAxisMoves() {
        return std::any_of(std::begin(worldAxes), std::end(worldAxes),
                           [&](WorldAxis axis) { return world().axis(axis).moving; });
    }

    Coordinate read() {
        return performOnQueueSync([&] { return robot_->readAndStoreCurrentPosition(); }, *robot_);
    }

    // Starts X and Y (and Z) towards the far end of a span of the travel at
    // the speed, without waiting.
    void startMove(double speed, bool outwards) {
        performOnQueueSync(
            [&] {
                for (const MotorPosition motor : motors) {
                    robot_->setVelocity(speed, motor);
                }
                const Coordinate target =
                    outwards ? Coordinate{120000.0, 130000.0, 40000.0} : Coordinate{20000.0, 30000.0, 20000.0};
                robot_->moveMotor(MotorPosition::zMotor, robot_->convertPositionToMotorCoordinateSpaceInZ(target.z));
                robot_->moveXandYMotorsToPosition(robot_->convertPositionToMotorCoordinateSpaceInX(target.x),
                                                  robot_->convertPositionToMotorCoordinateSpaceInY(target.y));
            },
            *robot_);
    }

  private:
    std::shared_ptr<Simulators::SteppedWorldClock> clock_ = std::make_shared<Simulators::SteppedWorldClock>();
    std::shared_ptr<UserDefaults> store_ = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    std::unique_ptr<Testing::TestInstrument> instrument_;
    std::shared_ptr<Robot> robot_;
};

struct Phase {
    const char* name;
    // 0: the axes stand.
    double speed;
    int questions;
};

const std::vector<PositionerCase>& positionerCases() {
    static const std::vector<PositionerCase> cases{
        {"IIa", {5.0, 5.0, 5.0}, {0x80, 0x81, 0x82, 0x83, 'R', 'P', 'W'}},
        {"IIb", {2.5, 2.5, 2.5}, {0x80, 0x81, 0x82, 0x83, 'R', 'P', 'A', 'W'}},
        {"Proto", {0.78125, 0.78125, 0.15625}, {'#', '1', '2', '3', 'Z', 'C', '$'}},
        {"Desktop",
         {1.0, 1.0, 1.0},
         {0xB0, 0xB1, 0xB2, 0xB5, 0xB9, 0xAD, 0xAE, 0xAF, 0x06, 0xA3, 0xD0, 0xD2, 'P', 'R', 'X', 'Z'}},
    };
    return cases;
}

class PositionerLineNoise : public ::testing::TestWithParam<PositionerCase> {};

// Three questions in four are disturbed by noise in one of their replies;
// of the rest, every other one by a lone byte sent between questions (at once,
// or a moment later, so that it may arrive inside the next question).
TEST_P(PositionerLineNoise, NoReadingTheLineCouldHaveMade) {
    const ScopedMainThreadPump mainThread;
    const PositionerCase& link = GetParam();
    PositionerUnderNoise under(link);
    NoiseSource noise(0x5EED0081u + static_cast<std::uint32_t>(link.model.size()) * 7919u, dataLikeBytes(link));

    // The robot's positions against the world's: the same but for where
    // each controller counts from.
    const Coordinate offset = under.read() - under.worldPosition();
    const std::size_t repliesPerQuestion = [&] {
        const std::size_t before = under.peer().replyCount();
        under.read();
        return under.peer().replyCount() - before;
    }();
    ASSERT_GT(repliesPerQuestion, 0u);

    // Slow, and the fastest speed the robot takes (no faster than 300 mm/s,
    // so that the axes still move for a few questions at a time).
    const double fastest = std::min(under.robot().speedLimits().maximumVelocity.x, 300000.0);
    const std::vector<Phase> phases{
        {"at rest", 0.0, 400}, {"moving slowly", 2000.0, 200}, {"moving fast", fastest, 200}};
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        int refused = 0;
        bool outwards = true;
        for (int question = 0; question < phase.questions; ++question) {
            if (phase.speed > 0.0 && !under.anyAxisMoves()) {
                under.startMove(phase.speed, outwards);
                outwards = !outwards;
            }
            under.peer().clearFaults();
            if (noise.chance(0.75)) {
                for (std::size_t i = noise.below(repliesPerQuestion); i > 0; --i) {
                    under.peer().queueReplyFault(ReplyFault::pass());
                }
                under.peer().queueReplyFault(ReplyFault::noise(noise.place(), noise.bytes()));
            } else if (noise.chance(0.5)) {
                under.peer().sendUnprompted({noise.byte()}, std::chrono::microseconds(noise.below(3000)));
            }
            const Coordinate before = under.worldPosition() + offset;
            try {
                const Coordinate reading = under.read();
                const Coordinate after = under.worldPosition() + offset;
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    // Half a step of the controller's count either way.
                    const double tolerance = 0.51 * link.step[axis];
                    const double low = std::min(component(before, axis), component(after, axis));
                    const double high = std::max(component(before, axis), component(after, axis));
                    const double value = component(reading, axis);
                    EXPECT_TRUE(value >= low - tolerance && value <= high + tolerance)
                        << "question " << question << ": axis " << axis << " read " << value
                        << " while the world held " << low << " to " << high;
                }
            } catch (const RoboticsError& error) {
                EXPECT_NE(error.kind(), RoboticsError::Kind::notConnected)
                    << "question " << question << ", disturbed once, took the robot for lost";
                ++refused;
            } catch (const DotfieldError&) {
                ++refused;
            }
            // A lone byte still to come goes out before the next question, so
            // that no question is disturbed twice; the world moves on too.
            ASSERT_TRUE(Testing::eventually([&] { return !under.peer().hasPendingReplies(); }));
            under.clock().advance(std::chrono::milliseconds(noise.below(20)));
        }
        // A disturbed question is asked again: hardly any ends without a position.
        EXPECT_LE(refused, phase.questions / 20);
    }
}

// The noise of the report that found the garbled positions and the lost
// robots, at rest at (20000, 30000, 20000): each question reads the true
// position or is refused, and is never taken for a lost robot.
TEST(PositionerLineNoiseCases, ReadTheTruePositionOrAreRefused) {
    const ScopedMainThreadPump mainThread;
    struct Case {
        std::string model;
        // Which reply of the question, where in it, and the noise.
        std::size_t reply;
        std::size_t place;
        Bytes noise;
    };
    const std::vector<Case> cases{
        {"IIb", 0, 6, {0x31}},       // X: 81 52 50 41 20 38 [31] 30 30 30 0D
        {"IIb", 0, 5, {0x2D}},       // X: a sign before the count
        {"IIb", 1, 7, {0x0D}},       // Y: a carriage return inside "-12000"
        {"IIa", 0, 6, {0x31}},       // X: a digit inside the count
        {"IIa", 0, 5, {0x0D, 0x0D}}, // X: two carriage returns before it
        {"Proto", 0, 8, {'0'}},      // "1ZC256000" for "1ZC25600"
        {"Proto", 2, 3, {'-'}},      // "3ZC-448000" for "3ZC448000"
        {"Desktop", 0, 0, {'2'}},    // a digit before the first byte of X
        {"Desktop", 9, 0, {'9'}},    // a digit inside Y
        {"Desktop", 13, 0, {'2'}},   // a digit before the first byte of Z
        // A byte behind the reply's end, in the same packet: the read went on
        // waiting for an end that never came, and took the robot for lost.
        {"IIa", 0, SIZE_MAX, {'='}},
        {"IIb", 2, SIZE_MAX, {'5'}},
        {"Proto", 1, SIZE_MAX, {'0'}},
        {"Desktop", 12, SIZE_MAX, {0xB0}},
    };
    for (const PositionerCase& link : positionerCases()) {
        PositionerUnderNoise under(link);
        const Coordinate truth = under.read();
        for (const Case& c : cases) {
            if (c.model != link.model) {
                continue;
            }
            SCOPED_TRACE(c.model + ", reply " + std::to_string(c.reply) + ", place " + std::to_string(c.place));
            for (std::size_t i = 0; i < c.reply; ++i) {
                under.peer().queueReplyFault(ReplyFault::pass());
            }
            under.peer().queueReplyFault(ReplyFault::noise(c.place, c.noise));
            try {
                EXPECT_EQ(under.read(), truth);
            } catch (const RoboticsError& error) {
                EXPECT_NE(error.kind(), RoboticsError::Kind::notConnected);
            }
            under.peer().clearFaults();
            EXPECT_EQ(under.read(), truth);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPositioner, PositionerLineNoise, ::testing::ValuesIn(positionerCases()),
                         [](const ::testing::TestParamInfo<PositionerCase>& instance) { return instance.param.model; });

} // namespace
} // namespace Dotfield::testing
