// The DropwrightDesktop against the Gilson controller peer: connection,
// backlash-corrected moves, position and status reads, speeds and tuning.

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/AgreedReading.hpp"
#include "Dotfield/Robotics/ConfirmedPosition.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/Robotics/Gilson/GilsonFixture.hpp"
#include "Dotfield/tests/Support/ErrorCapture.hpp"

namespace Dotfield::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using RKind = RoboticsError::Kind;
using Simulators::WorldAxis;
using Texts = std::vector<std::string>;

// Adds nothing to GilsonFixture; each test connects for itself, through connect() or
// initializeConnectionToRobot with opener().
class DropwrightDesktopTest : public GilsonFixture {};

TEST_F(DropwrightDesktopTest, ConnectingSelectsUnit20AndDisconnectingDeselects) {
    initializeConnectionToRobot(*robot, opener());
    // The deselect is recorded before the selection, so a controller left selected by an earlier
    // session is released first.
    EXPECT_EQ(controller->transcript().front(), "deselect");
    EXPECT_EQ(controller->transcript()[1], "select 20");
    // At the home switches: X and Y at 0, Z at the top, 100 mm.
    EXPECT_EQ(robot->currentCoordinate(), (VeltranePatterns::Coordinate{0.0, 0.0, 100000.0}));
    // The manual accelerations (100000) went out three times over.
    EXPECT_EQ(bufferedCommands(), (Texts{"@13=300000", "@14=300000", "@15=300000"}));

    robot->disconnectFromSerialPort();
    // The deselect byte is the last one the host sends before the port closes.
    EXPECT_EQ(controller->bytesFromHost().back(), 0xFF);
    EXPECT_FALSE(controller->isSelected());
    EXPECT_TRUE(robot->serialPort()->isClosed());
}

TEST_F(DropwrightDesktopTest, ASelectionThatFailsTwiceLeavesTheAdapterFree) {
    // With the controller silent, both selection attempts time out, and the failure reaches the
    // caller as notConnected covering all motors.
    controller->goSilent();
    try {
        initializeConnectionToRobot(*robot, opener());
        FAIL() << "no error";
    } catch (const RoboticsError& error) {
        EXPECT_EQ(error.kind(), RKind::notConnected);
        EXPECT_EQ(error.axes(), std::set<MotorPosition>{MotorPosition::allMotors});
    }
    // Twice selected, with a deselect between.
    EXPECT_EQ(controller->bytesFromHost(), (Bytes{0xFF, 0x94, 0xFF, 0xFF, 0x94}));
    // Connecting again through the same adapter succeeds only because the failed connection closed
    // it.
    controller->speakAgain();
    EXPECT_NO_THROW(initializeConnectionToRobot(*robot, opener()));
}

TEST_F(DropwrightDesktopTest, AFailedDeselectStillClosesTheLink) {
    connect();
    // With the controller unplugged the deselect cannot be written; the CommunicationsError still
    // comes after the port is closed.
    controller->unplug();
    EXPECT_THROW(robot->disconnectFromSerialPort(), CommunicationsError);
    EXPECT_TRUE(robot->serialPort()->isClosed());
    controller->plugBackIn();
    EXPECT_NO_THROW(initializeConnectionToRobot(*robot, opener()));
}

TEST_F(DropwrightDesktopTest, AZeroAnswerAtConnectionIsRecoveredFrom) {
    // One zero answer runs the recovery (two deselects, then a new selection) without the caller
    // seeing an error.
    controller->answerSelectionsWithZero(1);
    EXPECT_NO_THROW(initializeConnectionToRobot(*robot, opener()));
    EXPECT_TRUE(controller->isSelected());
}

TEST_F(DropwrightDesktopTest, WithoutAnOpenLinkNothingIsSent) {
    // True only for notConnected over all motors. Any other RoboticsError gives false; other
    // exception types propagate and fail the test.
    const auto refused = [&](const std::function<void()>& operation) {
        try {
            operation();
        } catch (const RoboticsError& error) {
            return error.kind() == RKind::notConnected &&
                   error.axes() == std::set<MotorPosition>{MotorPosition::allMotors};
        }
        return false;
    };
    // A valid level is stored so that updateMotorTuningParameters would have something to send if
    // it were not refused.
    store->setDouble(42.0, DropwrightDesktop::zAxisPowerLevelKey);
    EXPECT_TRUE(refused([&] { robot->readCurrentPosition(); }));
    EXPECT_TRUE(refused([&] { robot->moveMotor(MotorPosition::xMotor, 10.0); }));
    EXPECT_TRUE(refused([&] { robot->moveXandYMotorsToPosition(10.0, 10.0); }));
    EXPECT_TRUE(refused([&] { robot->home(); }));
    EXPECT_TRUE(refused([&] { robot->setAcceleration(1000.0, MotorPosition::allMotors); }));
    EXPECT_TRUE(refused([&] { robot->updateMotorTuningParameters(); }));
    EXPECT_TRUE(refused([&] { robot->clearPositionerErrorForMotor(MotorPosition::xMotor); }));
    // Not even a selection byte went out.
    EXPECT_TRUE(controller->bytesFromHost().empty());
    // Nothing recorded either.
    EXPECT_EQ(robot->backlashCorrectionForLastMove(), AxisValues{});
    // Halting without a link is allowed and throws nothing.
    EXPECT_NO_THROW(robot->haltMovement());
}

TEST_F(DropwrightDesktopTest, BacklashIsAddedOnPositiveMovesAndSubtractedWhenRead) {
    // Corrections are in micrometres: X 20, Y 0, Z 5.
    store->setAxisValues({20.0, 0.0, 5.0}, DropwrightDesktop::backlashCorrectionKey, true);
    makeRobot();
    EXPECT_EQ(robot->backlashCorrection(), (AxisValues{20.0, 0.0, 5.0}));
    connect();
    // Moving the world directly and then setCurrentCoordinate puts robot and world at the same
    // point without any robot command.
    world->moveAxes({{WorldAxis::x, 10000.0, 100000.0, 1e6}, {WorldAxis::y, 5000.0, 100000.0, 1e6}});
    waitForWorldToStand();
    robot->setCurrentCoordinate({10000.0, 5000.0, 100000.0});

    robot->moveMotor(MotorPosition::xMotor, 12.0);
    // Positive X move from 10 to 12 mm: 12 + 0.020 = 12.020; Y keeps 5.000, and the speeds in
    // force follow each target.
    EXPECT_EQ(bufferedCommands().back(), "X12.020:100.000/5.000:100.000");
    EXPECT_EQ(robot->backlashCorrectionForLastMove(), (AxisValues{20.0, 0.0, 0.0}));
    EXPECT_EQ(store->axisValues(DropwrightDesktop::backlashCorrectionForLastMoveKey, false),
              (AxisValues{20.0, 0.0, 0.0}));
    waitForWorldToStand();
    // The world stands at the corrected target; the read below subtracts the 20 µm to report
    // 12000.
    EXPECT_DOUBLE_EQ(world->axis(WorldAxis::x).position, 12020.0);
    const auto position = robot->readCurrentPosition();
    EXPECT_NEAR(position.x, 12000.0, 1e-6);
    EXPECT_NEAR(position.y, 5000.0, 1e-6);

    // A restart keeps what the controller's targets contain.
    robot->disconnectFromSerialPort();
    // A new robot over the same store finds the last move's correction there.
    makeRobot();
    EXPECT_EQ(robot->backlashCorrectionForLastMove(), (AxisValues{20.0, 0.0, 0.0}));
    connect();
    robot->setCurrentCoordinate({12000.0, 5000.0, 100000.0});
    // Moving from 12 to 10 mm is negative: no correction is added, and the recorded one is
    // cleared.
    robot->moveMotor(MotorPosition::xMotor, 10.0);
    EXPECT_EQ(bufferedCommands().back(), "X10.000:100.000/5.000:100.000");
    EXPECT_EQ(robot->backlashCorrectionForLastMove(), AxisValues{});

    // Z alone goes out as a Z move; up is the positive direction.
    robot->moveMotor(MotorPosition::zMotor, 99.0);
    EXPECT_EQ(bufferedCommands().back(), "Z99.000:100.000");
    waitForWorldToStand();
    robot->setCurrentCoordinate({10000.0, 5000.0, 99000.0});
    // Up from 99 to 99.5 mm is positive, so Z's 5 µm is added: 99.505.
    robot->moveMotor(MotorPosition::zMotor, 99.5);
    EXPECT_EQ(bufferedCommands().back(), "Z99.505:100.000");
}

TEST_F(DropwrightDesktopTest, TargetsAreLimitedAfterTheCorrectionAndTinyMovesAreNotSent) {
    store->setAxisValues({20.0, 30.0, 0.0}, DropwrightDesktop::backlashCorrectionKey, true);
    makeRobot();
    connect();
    robot->setCurrentCoordinate({10000.0, 0.0, 100000.0});
    const std::size_t sent = bufferedCommands().size();
    // A move of half a micrometre sends nothing and records no correction.
    robot->moveMotor(MotorPosition::xMotor, 10.0005);
    EXPECT_EQ(bufferedCommands().size(), sent);
    EXPECT_EQ(robot->backlashCorrectionForLastMove(), AxisValues{});

    robot->moveMotor(MotorPosition::xMotor, 306.0);
    // 306 mm is the X maximum without the new cable; the corrected 306.020 is limited to 306.000.
    EXPECT_EQ(bufferedCommands().back(), "X306.000:100.000/0.000:100.000");
    robot->moveXandYMotorsToPosition(20.0, 293.0);
    // Y's corrected 293.030 goes out as 293.000, so the limit is applied after the correction is
    // added.
    EXPECT_EQ(bufferedCommands().back(), "X20.020:100.000/293.000:100.000");

    // A target that is no number is refused before anything is sent.
    const std::size_t before = controller->bytesFromHost().size();
    EXPECT_EQ(errorThrownBy<RoboticsError>([&] { robot->moveMotor(MotorPosition::xMotor, std::nan("")); }).kind(),
              RKind::abortedDuringMove);
    // The byte count is unchanged, so the refusal came before the selection check or any command.
    EXPECT_EQ(controller->bytesFromHost().size(), before);
}

// Without a home position the Z travel hangs from the safe height. A damaged
// setting of 1e300 µm put every Z target at 1e297 mm, which went out as a
// number of some 300 digits; a target whose thousandths do not fit 64 bits
// is refused before anything is sent.
TEST_F(DropwrightDesktopTest, ATargetBeyondTheControllersNumbersIsRefused) {
    store->setDouble(1e300, "safePickupHeight");
    makeRobot();
    connect();
    const std::size_t before = controller->bytesFromHost().size();
    EXPECT_EQ(errorThrownBy<RoboticsError>([&] { robot->moveMotor(MotorPosition::zMotor, 5.0); }).kind(),
              RKind::abortedDuringMove);
    // A home position whose Z is 1e300 is refused in the same way.
    robot->setHomePosition(VeltranePatterns::Coordinate{0.0, 0.0, 1e300});
    EXPECT_EQ(errorThrownBy<RoboticsError>([&] { robot->moveMotor(MotorPosition::zMotor, 5.0); }).kind(),
              RKind::abortedDuringMove);
    EXPECT_EQ(controller->bytesFromHost().size(), before);

    // A sane home height restores normal Z moves.
    robot->setHomePosition(VeltranePatterns::Coordinate{0.0, 0.0, 90000.0});
    robot->moveMotor(MotorPosition::zMotor, 50.0);
    EXPECT_EQ(bufferedCommands().back(), "Z50.000:100.000");
}

TEST_F(DropwrightDesktopTest, TheXTravelDependsOnTheCableSetting) {
    EXPECT_EQ(robot->maximumMotorPosition().x, 306000.0);
    // The cable setting is read from the store on each call, so flipping it back returns the limit
    // to 306000 µm.
    store->setBool(true, DropwrightDesktop::hasNewFirewireCableKey);
    EXPECT_EQ(robot->maximumMotorPosition().x, 387000.0);
    store->setBool(false, DropwrightDesktop::hasNewFirewireCableKey);
    EXPECT_EQ(robot->maximumMotorPosition().x, 306000.0);
    // Z runs the 53.6 mm below the home height.
    EXPECT_EQ(robot->minimumMotorPosition(), (VeltranePatterns::Coordinate{0.0, 0.0, 46400.0}));
    // With a home position set, Z's maximum is the home Z.
    robot->setHomePosition(VeltranePatterns::Coordinate{0.0, 0.0, 90000.0});
    EXPECT_EQ(robot->maximumMotorPosition().z, 90000.0);
}

TEST_F(DropwrightDesktopTest, TheAxisStatusIsDecodedXFirst) {
    connect();
    struct Case {
        std::string reply;
        bool isHoming;
        std::optional<VeltranePatterns::AxisFlags> moving;
        RKind error;
    };
    const Case cases[] = {
        {"PRP", false, VeltranePatterns::AxisFlags{false, true, false}, {}},
        {"PUP", true, VeltranePatterns::AxisFlags{false, true, false}, {}},
        {"PUP", false, std::nullopt, RKind::needsToHome},
        {"PEP", false, std::nullopt, RKind::hitObstruction},
        {"PR", false, std::nullopt, RKind::corruptedCommunications},
        {"EUP", false, std::nullopt, RKind::hitObstruction},
        {"PXP", false, std::nullopt, RKind::corruptedCommunications},
    };
    for (const Case& c : cases) {
        // A status is believed when the next agrees with it; a garbled one
        // is asked again, up to mostAgreementReads times (each asked once
        // more when refused).
        const int replies = c.error == RKind::corruptedCommunications ? 2 * mostAgreementReads : 2;
        for (int i = 0; i < replies; ++i) {
            controller->scriptImmediateReply(c.reply);
        }
        if (c.moving) {
            const auto moving = robot->checkIfAxesAreMoving(false, false, false, c.isHoming);
            EXPECT_EQ(moving.x, c.moving->x) << c.reply;
            EXPECT_EQ(moving.y, c.moving->y) << c.reply;
            EXPECT_EQ(moving.z, c.moving->z) << c.reply;
        } else {
            EXPECT_EQ(errorThrownBy<RoboticsError>([&] { robot->checkIfAxesAreMoving(true, true, true, c.isHoming); })
                          .kind(),
                      c.error)
                << c.reply;
        }
    }
    // Only one "PXP" is scripted; the following reads come from the peer, whose standing axes
    // contradict it, so X reads as standing.
    controller->scriptImmediateReply(std::string("PXP"));
    EXPECT_FALSE(robot->checkIfAxesAreMoving(true, true, true, false).x);
    // Whether homing is needed is read as strictly as the axes' states: a
    // stray fourth letter or an unknown one is refused and asked again.
    controller->scriptImmediateReply(std::string("PPU"));
    controller->scriptImmediateReply(std::string("PPU"));
    // Two agreeing "PPU" replies confirm homing is needed; the next call reads the peer itself and
    // gets no.
    EXPECT_TRUE(robot->needsToHome());
    EXPECT_FALSE(robot->needsToHome());
    controller->scriptImmediateReply(std::string("PPPU"));
    controller->scriptImmediateReply(std::string("UPX"));
    // A fourth letter and an unknown letter are both refused; the peer's own replies then say no
    // homing is needed.
    EXPECT_FALSE(robot->needsToHome());
    // A status garbled once is not believed: the next contradicts it.
    for (const char* garbled : {"PPE", "PUP"}) {
        controller->scriptImmediateReply(std::string(garbled));
        const auto moving = robot->checkIfAxesAreMoving(true, true, true, false);
        EXPECT_FALSE(moving.x || moving.y || moving.z) << garbled;
    }
    // A single "PPU", with no second reply to agree, is not believed.
    controller->scriptImmediateReply(std::string("PPU"));
    EXPECT_FALSE(robot->needsToHome());
}

TEST_F(DropwrightDesktopTest, PositionRepliesAreCheckedAndRetriedOnce) {
    connect();
    // One garbled reply is read again.
    controller->scriptImmediateReply(std::string("12.0"));
    EXPECT_EQ(robot->readCurrentPosition(), (VeltranePatterns::Coordinate{0.0, 0.0, 100000.0}));
    // Garbled at every read fails it.
    for (int read = 0; read < mostPositionReads; ++read) {
        controller->scriptImmediateReply(std::string("1.0/abc"));
    }
    EXPECT_EQ(errorThrownBy<RoboticsError>([&] { robot->readCurrentPosition(); }).kind(),
              RKind::corruptedCommunications);
    controller->scriptImmediateReply(std::string("/"));
    // The raw read has no retry: its byte count error reaches the caller as a CommunicationsError,
    // not a RoboticsError.
    EXPECT_EQ(errorThrownBy<CommunicationsError>([&] { robot->readRawXYPosition(); }),
              CommunicationsError::wrongByteCount(2, 1));
}

TEST_F(DropwrightDesktopTest, AccelerationsArePassedTimesThreeAndNotANumberIsRefused) {
    connect();
    // Values go out times three, rounded: 0.1666 gives 0.4998, sent as 0; 0.1667 gives 0.5001,
    // sent as 1; -2.5 gives -7.5, sent as -8. The registers are 13 for X, 14 for Y and 15 for Z.
    robot->setAcceleration(100000.0, MotorPosition::allMotors);
    robot->setAcceleration(0.1666, MotorPosition::xMotor);
    robot->setAcceleration(0.1667, MotorPosition::yMotor);
    robot->setAcceleration(-2.5, MotorPosition::zMotor);
    EXPECT_EQ(bufferedCommands(), (Texts{"@13=300000", "@14=300000", "@15=300000", "@13=0", "@14=1", "@15=-8"}));
    EXPECT_EQ(controller->setting(15), -8);

    // Not-a-number, infinity, and 1e19, which lies beyond 64-bit integers before it is even
    // tripled, are all refused.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e19}) {
        EXPECT_EQ(errorThrownBy<RoboticsError>([&] { robot->setAcceleration(bad, MotorPosition::xMotor); }).kind(),
                  RKind::abortedDuringMove)
            << bad;
    }
    // No refused value added a command.
    EXPECT_EQ(bufferedCommands().size(), 6u);
}

TEST_F(DropwrightDesktopTest, TheZPowerGoesOutOnlyForALevelBetween0And100) {
    connect();
    // Each stored level stays in the store for the next pass; nullopt leaves the store's own
    // value. Only 42.6 is strictly between 0 and 100, and it goes out rounded to 43.
    const std::optional<double> levels[] = {std::nullopt, 0.0, 100.0, -3.0, std::nan(""), 42.6};
    for (const auto& level : levels) {
        if (level) {
            store->setDouble(*level, DropwrightDesktop::zAxisPowerLevelKey);
        }
        // Clearing each pass leaves only that pass's commands to compare.
        controller->clearTranscript();
        robot->updateMotorTuningParameters();
        const Texts expected = level && *level == 42.6 ? Texts{"@12=2000", "@1=43"} : Texts{};
        EXPECT_EQ(bufferedCommands(), expected) << (level ? *level : -1.0);
    }
}

TEST_F(DropwrightDesktopTest, VelocitiesTravelInsideTheNextMove) {
    connect();
    robot->setCurrentCoordinate({0.0, 0.0, 100000.0});
    robot->setVelocity(50.0, MotorPosition::xMotor);
    robot->setVelocity(2500.0, MotorPosition::yMotor);
    // Setting a velocity sends nothing on its own.
    EXPECT_TRUE(bufferedCommands().empty());
    robot->moveMotor(MotorPosition::xMotor, 1.0);
    // Velocities are sent in thousandths with a floor of 0.100: 50 gives 0.05, raised to 0.100,
    // and 2500 gives 2.500.
    EXPECT_EQ(bufferedCommands().back(), "X1.000:0.100/0.000:2.500");
    robot->setVelocity(3000.0, MotorPosition::allMotors);
    EXPECT_EQ(robot->currentVelocities(), (AxisValues{3000.0, 3000.0, 3000.0}));

    // A velocity that is not finite or does not fit 64 bits (a damaged
    // setting) is refused as an acceleration is: it would go out as hundreds
    // of digits in the next move.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1e19, 1e300}) {
        // Refused for one motor and for all motors alike.
        for (const MotorPosition motor : {MotorPosition::yMotor, MotorPosition::allMotors}) {
            EXPECT_EQ(errorThrownBy<RoboticsError>([&] { robot->setVelocity(bad, motor); }).kind(),
                      RKind::abortedDuringMove)
                << bad;
        }
    }
    EXPECT_EQ(robot->currentVelocities(), (AxisValues{3000.0, 3000.0, 3000.0})) << "the speeds in force stay";
    robot->moveMotor(MotorPosition::zMotor, 90.0);
    // 3000 goes out as 3.000 in the next move.
    EXPECT_EQ(bufferedCommands().back(), "Z90.000:3.000");

    // Clearing errors is "e", whatever the axis; halting sends no command.
    controller->clearTranscript();
    robot->clearPositionerErrorForMotor(MotorPosition::zMotor);
    robot->haltMovement();
    EXPECT_EQ(bufferedCommands(), Texts{"e"});
    // Plate 2's A1 offset lies along Y only.
    EXPECT_EQ(robot->offsetForA1WellOfPlateNumber(2), (VeltranePatterns::Coordinate{0.0, 278320.0, 0.0}));
}

} // namespace
} // namespace Dotfield::testing
