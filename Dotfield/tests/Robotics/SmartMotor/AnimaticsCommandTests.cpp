// The frames and the exchange, as the motors receive them over the real link.

#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/SmartMotor/AnimaticsCommands.hpp"
#include "Dotfield/tests/Robotics/SmartMotor/SmartMotorFixture.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"

namespace Dotfield::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Simulators::ReplyFault;

// Each test gets the simulated bus from SmartMotorFixture and a port opened at the bus's power-on
// baud rate. Frames are exchanged directly on that port, with no robot in between.
class AnimaticsCommands : public SmartMotorFixture {
  protected:
    void SetUp() override {
        SmartMotorFixture::SetUp();
        port = openPort(Bus::powerOnBaudRate);
    }
    // The cases of one test all share this port. Each case must leave the line quiet, or late
    // bytes from one case would land in the next.
    std::shared_ptr<SerialPort> port;
};

TEST_F(AnimaticsCommands, FramesReachTheMotorsByteForByte) {
    struct Case {
        Bytes frame;
        Bytes expected;
    };
    // The cases show the layout. The first byte picks the motor: 0x80 for all, 0x81 for x, 0x82
    // for y, 0x83 for z. The command's characters follow, closed by 0x20. An empty command is just
    // the address byte and 0x20. A time frame is the address, 0xFB, the four data bytes unchanged,
    // then 0x0D.
    const std::vector<Case> cases{
        {animaticsCommandBytes("RUN", MotorPosition::yMotor), {0x82, 0x52, 0x55, 0x4E, 0x20}},
        {animaticsCommandBytes("G", MotorPosition::allMotors), {0x80, 0x47, 0x20}},
        {animaticsCommandBytes("", MotorPosition::zMotor), {0x83, 0x20}},
        {animaticsCommandBytes("MD", MotorPosition::allMotors), {0x80, 0x4D, 0x44, 0x20}},
        {animaticsTimeFrame(Bytes{1, 2, 3, 4}, MotorPosition::xMotor), {0x81, 0xFB, 1, 2, 3, 4, 0x0D}},
    };
    Bytes all;
    for (const Case& c : cases) {
        EXPECT_EQ(c.frame, c.expected);
        // Frames are exchanged one at a time, in order. Any repeat or extra byte would make the
        // bus's record differ from the plain concatenation built next to it.
        exchangeAnimaticsFrame(c.frame, *port);
        all.insert(all.end(), c.expected.begin(), c.expected.end());
    }
    EXPECT_EQ(bus->bytesFromHost(), all);
}

TEST_F(AnimaticsCommands, APositionOfTheIIbGoesLeastSignificantByteFirst) {
    port->closeSerialPort(); // the robot opens its own link
    connect();
    // 1000 is 0x000003E8, so least significant byte first gives E8 03 00 00. These bytes sit
    // between the x address with 0xFA and the closing 0x0D.
    const Bytes frame = animaticsPositionFrame(robot->bytesForInt32(1000), MotorPosition::xMotor);
    EXPECT_EQ(frame, (Bytes{0x81, 0xFA, 0xE8, 0x03, 0x00, 0x00, 0x0D}));
    // Connecting leaves its own traffic in the transcript. Clearing it leaves only what this one
    // frame becomes.
    bus->clearTranscript();
    exchangeAnimaticsFrame(frame, *robot->serialPort());
    // The bus decodes the frame as a position of 1000 for motor 0, which is the x motor in its
    // numbering.
    EXPECT_EQ(bus->transcript(), (std::vector<Command>{{0, "position", 1000}}));
    // Negative values are two's complement, so -1 fills all four bytes with 0xFF.
    EXPECT_EQ(robot->bytesForInt32(-1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(AnimaticsCommands, AGarbledEchoIsRepeatedOnceAndAMissingOneIsNot) {
    // A short echo is a disturbed line: the frame goes out again and the
    // exchange succeeds. No echo at all is a motor that stopped answering:
    // asking again would only wait out the link's time-outs once more.
    struct Case {
        const char* name;
        ReplyFault fault;
        int framesSent;
        bool succeeds;
    };
    // These are the bytes the first test expects for RUN, but sent to the x address 0x81.
    const Bytes run{0x81, 0x52, 0x55, 0x4E, 0x20};
    for (const Case& c : {Case{"short echo", ReplyFault::cutShort(2), 2, true},
                          Case{"no echo", ReplyFault::drop(), 1, false}}) {
        SCOPED_TRACE(c.name);
        bus->clearFaults();
        // The bus record keeps growing across cases. Only the bytes after this mark belong to the
        // current case.
        const std::size_t before = bus->bytesFromHost().size();
        bus->queueReplyFault(c.fault);
        if (c.succeeds) {
            EXPECT_NO_THROW(activateStoredProgramOnAnimaticsMotor(MotorPosition::xMotor, *port));
        } else {
            EXPECT_THROW(activateStoredProgramOnAnimaticsMotor(MotorPosition::xMotor, *port), RoboticsError);
        }
        Bytes expected;
        for (int i = 0; i < c.framesSent; ++i) {
            expected.insert(expected.end(), run.begin(), run.end());
        }
        const Bytes sent = bus->bytesFromHost();
        // Comparing only this case's bytes shows one repeat after a short echo and none after a
        // dropped echo.
        EXPECT_EQ(Bytes(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), expected);
        // The motors are still in step.
        EXPECT_NO_THROW(exchangeAnimaticsFrame(animaticsCommandBytes("G", MotorPosition::xMotor), *port));
    }
}

TEST_F(AnimaticsCommands, RunFailingTwiceIsConverted) {
    // A short echo twice, a motor silent (no byte of the echo: nothing
    // answers on the line), then a link whose driver calls fail (the cable
    // pulled).
    struct Case {
        std::function<void()> spoil;
        RoboticsError::Kind kind;
    };
    const std::vector<Case> cases{
        {[&] {
             // Two short echoes in a row: the single repeat fails too. The error is then corrupted
             // communications rather than a lost connection.
             bus->queueReplyFault(ReplyFault::cutShort(2));
             bus->queueReplyFault(ReplyFault::cutShort(2));
         },
         RoboticsError::Kind::corruptedCommunications},
        {[&] { bus->queueReplyFault(ReplyFault::drop()); }, RoboticsError::Kind::notConnected},
        {[&] { bus->unplug(); }, RoboticsError::Kind::notConnected},
    };
    for (const Case& c : cases) {
        c.spoil();
        try {
            activateStoredProgramOnAnimaticsMotor(MotorPosition::xMotor, *port);
            ADD_FAILURE() << "no error";
        } catch (const RoboticsError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            if (c.kind == RoboticsError::Kind::notConnected) {
                // A silent or unplugged link is reported against allMotors, even though the
                // command was meant only for the x motor.
                EXPECT_EQ(error.axes(), std::set<MotorPosition>{MotorPosition::allMotors});
            }
        }
        // A late piece of a spoiled echo arrives before the next case.
        bus->clearFaults();
        // Waiting until the adapter holds no bytes bound for the host keeps a late echo piece out
        // of the next case. If there is no dual adapter, nothing can be pending.
        ASSERT_TRUE(Dotfield::Testing::eventually([&] {
            const auto adapter = instrument->cabling().dualAdapter();
            return !adapter ||
                   adapter->bytesTowardsHost(Simulators::SimulatedInstrument::positionerInterface) == 0;
        }));
    }
}

TEST_F(AnimaticsCommands, ATimeItemGoesOnceToAllOrOncePerChosenMotor) {
    const Bytes data{0, 0, 0, 5};
    // The three flags choose the x, y and z motors. Choosing x and z sends one frame to 0x81 and
    // another to 0x83. Choosing all three sends a single frame to 0x80. Choosing none sends
    // nothing.
    sendAnimaticsCommand(data, true, false, true, *port);
    sendAnimaticsCommand(data, true, true, true, *port);
    sendAnimaticsCommand(data, false, false, false, *port);
    const Bytes expected{0x81, 0xFB, 0, 0, 0, 5, 0x0D, 0x83, 0xFB, 0, 0, 0, 5, 0x0D, 0x80, 0xFB, 0, 0, 0, 5, 0x0D};
    EXPECT_EQ(bus->bytesFromHost(), expected);
}

TEST(MinimumOfOptionals, TakesOnlyThePresentValues) {
    // With no value present the result is 0. Otherwise it is the smallest present value, negatives
    // included.
    EXPECT_EQ(minimumOfOptionals(std::nullopt, std::nullopt, std::nullopt), 0);
    EXPECT_EQ(minimumOfOptionals(7, std::nullopt, 3), 3);
    EXPECT_EQ(minimumOfOptionals(std::nullopt, 5, std::nullopt), 5);
    EXPECT_EQ(minimumOfOptionals(-2, 5, 9), -2);
}

} // namespace
} // namespace Dotfield::testing
