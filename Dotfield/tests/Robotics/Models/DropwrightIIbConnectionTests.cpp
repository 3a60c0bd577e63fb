// Setting up the link to the motors: the switch from 9600 to 38400 baud,
// motors left in contour mode, and failures that must not keep the adapter.

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/tests/Robotics/SmartMotor/SmartMotorFixture.hpp"

namespace Dotfield::testing {
namespace {

using Simulators::WorldAxis;

// Adds nothing to the fixture and does not connect in SetUp, so each test chooses when, and
// whether, to connect.
class DropwrightIIbConnection : public SmartMotorFixture {};

TEST_F(DropwrightIIbConnection, FreshMotorsAreSwitchedTo38400AndAskedForTheirMode) {
    connect();
    // Each mode is believed when two readings in a row agree on it.
    EXPECT_EQ(bus->transcript(), (std::vector<Command>{{0, "Rh", {}},
                                                       {3, "BAUD38400", {}},
                                                       {0, "RMODE", {}},
                                                       {0, "RMODE", {}},
                                                       {1, "RMODE", {}},
                                                       {1, "RMODE", {}},
                                                       {2, "RMODE", {}},
                                                       {2, "RMODE", {}}}));
    // The line must end at 38400 with no bytes taken as noise, so nothing was sent at a rate the
    // motors did not expect.
    EXPECT_EQ(bus->expectedLine().baudRate, 38400u);
    EXPECT_EQ(bus->noiseByteCount(), 0u);
}

TEST_F(DropwrightIIbConnection, MotorsAlreadyAt38400ConnectAsWell) {
    connect();
    // Disconnecting leaves the motors at 38400, so the second connect finds them already switched.
    robot->disconnectFromSerialPort();
    bus->clearTranscript();
    connect();
    // "Rh" at 9600 reached them as noise; the set-up went on at 38400.
    EXPECT_GT(bus->noiseByteCount(), 0u);
    // Only the mode readings were received as commands this time.
    EXPECT_EQ(bus->transcript(), (std::vector<Command>{{0, "RMODE", {}},
                                                       {0, "RMODE", {}},
                                                       {1, "RMODE", {}},
                                                       {1, "RMODE", {}},
                                                       {2, "RMODE", {}},
                                                       {2, "RMODE", {}}}));
}

TEST_F(DropwrightIIbConnection, AMotorInContourModeIsReturnedToPositionMode) {
    // Only X starts in contour mode; Y and Z stay in position mode.
    bus->setMode(WorldAxis::x, Bus::contourMode);
    EXPECT_TRUE(consoleShows([&] { connect(); }, "Stuck in contouring mode in X"));
    const std::vector<std::string> x = textsTo(0);
    // After two readings agree on contour mode, MP goes to X.
    EXPECT_EQ(std::vector<std::string>(x.end() - 3, x.end()),
              (std::vector<std::string>{"RMODE", "RMODE", "MP"}));
    EXPECT_EQ(bus->mode(WorldAxis::x), Bus::positionMode);
    // Y was already in position mode, so it gets only its two readings and no MP.
    EXPECT_TRUE(textsTo(1) == (std::vector<std::string>{"RMODE", "RMODE"}));
}

TEST_F(DropwrightIIbConnection, ASilentMotorFailsTheSetUpAndTheAdapterOpensAgainAfterwards) {
    // With no motor answering, connect throws a CommunicationsError of the failed-status-check
    // kind, not a RoboticsError.
    bus->goSilent();
    try {
        connect();
        FAIL() << "no error";
    } catch (const CommunicationsError& error) {
        EXPECT_EQ(error.kind(), CommunicationsError::Kind::failedStatusCheck);
    }
    // Once the motors answer again, the same fixture connects without error.
    bus->speakAgain();
    EXPECT_NO_THROW(connect());
}

TEST_F(DropwrightIIbConnection, WithoutAnOpenLinkNothingIsSent) {
    // True only for a notConnected RoboticsError that names all motors as one entry. A call that
    // does not throw gives false, and other exceptions escape and fail the test.
    const auto refused = [&](const std::function<void()>& operation) {
        try {
            operation();
        } catch (const RoboticsError& error) {
            return error.kind() == RoboticsError::Kind::notConnected &&
                   error.axes() == std::set<MotorPosition>{MotorPosition::allMotors};
        }
        return false;
    };
    // Checked once before any connection is made, and again after a connect and disconnect.
    EXPECT_TRUE(refused([&] { robot->readCurrentPosition(); }));
    connect();
    robot->disconnectFromSerialPort();
    // Cleared after disconnecting, so the empty check covers only the three refused operations.
    bus->clearTranscript();
    EXPECT_TRUE(refused([&] { robot->moveMotor(MotorPosition::xMotor, 10.0); }));
    EXPECT_TRUE(refused([&] { robot->home(); }));
    EXPECT_TRUE(refused([&] { robot->availableBufferSpaceOnMotor(MotorPosition::xMotor); }));
    EXPECT_TRUE(bus->transcript().empty());
}

} // namespace
} // namespace Dotfield::testing
