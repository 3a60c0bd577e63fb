// The IIb's speeds, tuning, buffer query and replies, and the values it
// refuses to send.

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/ConfirmedPosition.hpp"
#include "Dotfield/Robotics/Models/DropwrightIIb.hpp"
#include "Dotfield/tests/Robotics/SmartMotor/SmartMotorFixture.hpp"

namespace Dotfield::testing {
namespace {

using Simulators::ReplyFault;
using Simulators::WorldAxis;
using Bytes = std::vector<std::uint8_t>;

class DropwrightIIbCommands : public SmartMotorFixture {
  protected:
    void SetUp() override {
        SmartMotorFixture::SetUp();
        connect();
        bus->clearTranscript();
    }
};

// Returns the kind of the RoboticsError the operation throws. If nothing is thrown, it records a
// non-fatal failure and returns internalTestFailure, which no test here expects, so the comparison
// fails too. Other exception types are not caught.
RoboticsError::Kind errorKind(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const RoboticsError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no RoboticsError";
    return RoboticsError::Kind::internalTestFailure;
}

TEST_F(DropwrightIIbCommands, SpeedsGoInTheMotorsUnitsWithTheirMinimums) {
    // By the ratio of 1000 to VT=3277, a speed of 20 would give about 66, so VT=100 is the floor.
    // Likewise 10000 would give about 4 against 100000's AT=41, and it is raised to 10.
    robot->setVelocity(20.0, MotorPosition::xMotor);
    robot->setVelocity(1000.0, MotorPosition::xMotor);
    robot->setAcceleration(10000.0, MotorPosition::xMotor);
    robot->setAcceleration(100000.0, MotorPosition::xMotor);
    EXPECT_EQ(textsTo(0), (std::vector<std::string>{"VT=100", "VT=3277", "AT=10", "AT=41"}));
}

TEST_F(DropwrightIIbCommands, TheTuningUpdateSendsTheFilterThenTheIntegralLimitInStepsThenMDS) {
    // Only motor 0's texts are checked; its integral limit rises in three writes of 50, 200 and
    // 5000, not in one.
    robot->updateMotorTuningParameters();
    EXPECT_EQ(textsTo(0), (std::vector<std::string>{"ZS", "KP=16000", "KI=2000", "KD=15000", "KV=30000", "KA=0", "F",
                                                    "KL=50", "KL=200", "KL=5000", "MDS"}));
    // Z ends with a limit of 10000, so each axis's last step carries its own value.
    EXPECT_EQ(bus->gain(WorldAxis::z, "KL"), 10000);
    const auto transcript = bus->transcript();
    ASSERT_GE(transcript.size(), 3u);
    // The last three commands are MDS to motors 0, 1 and 2 in turn, so no MDS goes out before
    // every axis has its tuning.
    EXPECT_EQ(std::vector<Command>(transcript.end() - 3, transcript.end()),
              (std::vector<Command>{{0, "MDS", {}}, {1, "MDS", {}}, {2, "MDS", {}}}));
    // A pause before each of the three integral-limit steps of each axis.
    EXPECT_EQ(sleeper->pauses, std::vector<Clock::Duration>(9, std::chrono::milliseconds(500)));
}

TEST_F(DropwrightIIbCommands, GainsComeFromTheUserKeyThenTheFactoryKeyThenTheDefault) {
    // The user key, stored with the flag false, wins over the factory key, so Y reads 2.0, not
    // 9.0. Integral gain has only a factory key. Derivative gain has neither and falls back to
    // 15000, the KD sent in the tuning test.
    store->setAxisValues({1.0, 2.0, 3.0}, "userDefinedProportionalGain", false);
    store->setAxisValues({9.0, 9.0, 9.0}, "proportionalGain", true);
    store->setAxisValues({4.0, 5.0, 6.0}, "integralGain", true);
    // A new robot is made from the changed store; the fixture's robot keeps the gains it read at
    // start-up.
    const auto fresh = Robot::make<DropwrightIIb>(store, systemClock(), sleeper);
    EXPECT_EQ(fresh->proportionalGain().y, 2.0);
    EXPECT_EQ(fresh->integralGain().z, 6.0);
    EXPECT_EQ(fresh->derivativeGain().x, 15000.0);
}

TEST_F(DropwrightIIbCommands, AFailingTuningSendsNoMDS) {
    bus->unplug();
    EXPECT_EQ(errorKind([&] { robot->updateMotorTuningParameters(); }), RoboticsError::Kind::notConnected);
    bus->plugBackIn();
    // Read after plugging back in: the update that failed must not have reached MDS on any motor.
    for (const Command& command : bus->transcript()) {
        EXPECT_NE(command.command, "MDS");
    }
}

TEST_F(DropwrightIIbCommands, TheBufferQueryReadsFreePlacesAndTheContourStatus) {
    bus->queueBufferReply(WorldAxis::x, {0xF9, 0x3C, 0x00, 0, 0, 0});
    // A plain reply gives the count of free places.
    EXPECT_EQ(robot->availableBufferSpaceOnMotor(MotorPosition::xMotor), 45);

    bus->queueBufferReply(WorldAxis::x, {0xF9, 0x0C, 0x08, 0, 0, 0});
    std::uint8_t places = 0;
    // With this third byte the query only warns, and it still returns the count, 12.
    EXPECT_TRUE(consoleShows([&] { places = robot->availableBufferSpaceOnMotor(MotorPosition::xMotor); },
                             "Invalid position delta"));
    EXPECT_EQ(places, 12);

    bus->queueBufferReply(WorldAxis::x, {0xF9, 0x0C, 0x20, 0, 0, 0});
    // With this third byte it throws instead of returning a count.
    EXPECT_EQ(errorKind([&] { robot->availableBufferSpaceOnMotor(MotorPosition::xMotor); }),
              RoboticsError::Kind::corruptedCommunications);

    bus->clearTranscript();
    // Only one reply is queued, so the repeated Q is answered without it, and the 45 comes from
    // that second answer.
    bus->queueBufferReply(WorldAxis::y, {0x00, 0x05, 0x00, 0, 0, 0});
    EXPECT_EQ(robot->availableBufferSpaceOnMotor(MotorPosition::yMotor), 45);
    EXPECT_EQ(textsTo(1), (std::vector<std::string>{"Q", "Q"}));

    // The asked-again answer is garbled too: its bytes are no count of free
    // places (a stream trusting them could overfill the buffer).
    bus->clearTranscript();
    bus->queueBufferReply(WorldAxis::y, {0x00, 0x05, 0x00, 0, 0, 0});
    bus->queueBufferReply(WorldAxis::y, {0x3C, 0x2D, 0x00, 0, 0, 0});
    EXPECT_EQ(errorKind([&] { robot->availableBufferSpaceOnMotor(MotorPosition::yMotor); }),
              RoboticsError::Kind::corruptedCommunications);
    EXPECT_EQ(textsTo(1), (std::vector<std::string>{"Q", "Q"}));
}

TEST_F(DropwrightIIbCommands, AReplyWithoutAnIntegerIsCorruptedNotZero) {
    // The echo of "RW " or "RPA " to a motor comes first; the reply's first
    // digit is turned into a letter.
    // A position is read again as a whole too, up to mostPositionReads times.
    struct Case {
        std::size_t digitIndex;
        // Garbled replies queued after the one that a retry survives; a position read needs two
        // agreeing RP replies, so failing every one of up to mostPositionReads reads takes twice
        // that many.
        int garbledRepliesToFail;
        std::function<void()> operation;
    };
    const std::vector<Case> cases{
        {4, 2, [&] { robot->checkIfAxesAreMoving(true, false, false, false); }},
        {5, 2 * mostPositionReads, [&] { robot->readCurrentPosition(); }},
    };
    for (const Case& c : cases) {
        bus->queueReplyFault(ReplyFault::corrupt(c.digitIndex, 0x70));
        EXPECT_NO_THROW(c.operation()); // tried again as a whole
        for (int reply = 0; reply < c.garbledRepliesToFail; ++reply) {
            bus->queueReplyFault(ReplyFault::corrupt(c.digitIndex, 0x70));
        }
        EXPECT_EQ(errorKind(c.operation), RoboticsError::Kind::corruptedCommunications);
        // Drops any faults left unused so they cannot reach the next case.
        bus->clearFaults();
    }
}

TEST_F(DropwrightIIbCommands, ValuesThatDoNotFit32BitsAreRefusedBeforeAnythingIsSent) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each value breaks 32 bits: NaN, infinity, 1e12, and 3e9, which is above 2147483647.
    const std::vector<std::function<void()>> operations{
        [&] { robot->moveMotor(MotorPosition::xMotor, nan); },
        [&] { robot->setVelocity(1e12, MotorPosition::yMotor); },
        [&] { robot->setAcceleration(std::numeric_limits<double>::infinity(), MotorPosition::zMotor); },
        [&] { robot->setProportionalGain(3e9, MotorPosition::xMotor); },
        [&] {
            // A NaN placed in the stored tuning must stop the update before ZS or any gain reaches
            // a motor.
            robot->tuningValues().setAxis(3, MotorPosition::zMotor, nan);
            robot->updateMotorTuningParameters();
        },
    };
    for (const auto& operation : operations) {
        EXPECT_EQ(errorKind(operation), RoboticsError::Kind::abortedDuringMove);
    }
    // The transcript was cleared after connecting, so an empty one means none of the five
    // operations sent a command.
    EXPECT_TRUE(bus->transcript().empty());
}

} // namespace
} // namespace Dotfield::testing
