// The recovery table: for every device and error, the alert the error handler
// shows (title and buttons), and what the operator's answer does at the
// simulated instrument: the device's link opened again, the positioner homed,
// the status poll stopped, the give-up logged, nothing at all, or the end of
// the program.

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Application/Humidity/HumidityPollingLoop.hpp"
#include "Dotfield/Camera/IIDC/IIDCCameraError.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Dotfield/Instrument/Errors/HumiditySensorError.hpp"
#include "Dotfield/Instrument/Errors/RelayError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/Platform/SerialQueue.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"

using namespace Dotfield;

namespace {

// The device an error belongs to. reconnected() switches on it to choose which link, handle or
// command log to compare.
enum class Device { positioner, electronics, relay, humiditySensor, camera };

enum class Effect {
    // The device's link opened again (the positioner: connected again).
    reconnect,
    // The positioner's errors cleared on every axis, then the positioner homed.
    home,
    // The status poll suspended for good; no reconnection.
    pollStopped,
    // "User cancelled error recovery"; no reconnection.
    cancelLogged,
    // Neither a reconnection nor a log line.
    nothing,
    // The program stops with its message.
    programEnds,
};

// One row: an error, the operator's answer to its alert, the alert expected, and the one Effect
// the handler must produce. The test checks the other effects' absence as well as this one's
// presence.
struct Row {
    const char* name;
    Device device;
    // Builds a new exception on each call; the test calls it once per run.
    std::function<std::exception_ptr()> error;
    // What the fake operator answers to every alert in this row's run.
    AlertResponse answer;
    // None: no alert.
    std::optional<std::string> title;
    // Expected default-button title; not checked when title is none.
    std::string okButton;
    // Expected alternate-button title; none means the alert has only the default button.
    std::optional<std::string> cancelButton;
    Effect effect;
    // The device's adapter was unplugged and plugged back in before the
    // error, as when its link was lost.
    bool linkLost = false;
};

// Gives googletest the row's name to print when a parameterised case fails.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// Captures the arguments by value and returns a factory that constructs Error from them and wraps
// it in an exception_ptr. For example, raise<RelayError>(RelayErrorKind::relayDidNotSwitch) gives
// a fresh RelayError on each call.
template <typename Error, typename... Arguments> std::function<std::exception_ptr()> raise(Arguments... arguments) {
    return [=] { return std::make_exception_ptr(Error(arguments...)); };
}

// Short names so each row reads as answered with OK or with Cancel.
constexpr auto ok = AlertResponse::defaultButton;
constexpr auto cancel = AlertResponse::alternateButton;
using RoboticsKind = RoboticsError::Kind;
using ElectronicsKind = ElectronicsErrorKind;

// Rows for the same error differ only in the answer, so the pair shows what the button alone
// changes. PositionerNotConnectedOK reconnects, while PositionerNotConnectedCancel only logs the
// cancellation. Rows with no title expect no alert at all. Only rows with linkLost set unplug and
// replug a peer first.
const Row recoveryTable[] = {
    {"PositionerNotConnectedOK", Device::positioner,
     [] { return std::make_exception_ptr(RoboticsError::notConnected({MotorPosition::allMotors})); }, ok,
     "The connection to the robot has been lost.", "OK", "Cancel", Effect::reconnect, true},
    {"PositionerNotConnectedCancel", Device::positioner,
     [] { return std::make_exception_ptr(RoboticsError::notConnected({MotorPosition::allMotors})); }, cancel,
     "The connection to the robot has been lost.", "OK", "Cancel", Effect::cancelLogged},
    {"PositionerCorruptedCommunicationsOK", Device::positioner,
     raise<RoboticsError>(RoboticsKind::corruptedCommunications), ok,
     "The connection to the robotics has been disrupted.", "OK", "Cancel", Effect::reconnect},
    {"PositionerHitObstructionHome", Device::positioner, raise<RoboticsError>(RoboticsKind::hitObstruction), ok,
     "The positioner has hit a physical limit or become obstructed.", "Home", "Cancel", Effect::home},
    {"PositionerNeedsToHomeCancel", Device::positioner, raise<RoboticsError>(RoboticsKind::needsToHome), cancel,
     "The positioner needs to be homed.", "Home", "Cancel", Effect::cancelLogged},
    {"PositionerAbortedDuringMoveOK", Device::positioner, raise<RoboticsError>(RoboticsKind::abortedDuringMove), ok,
     "The movement of the positioner was halted.", "OK", "Cancel", Effect::nothing},
    {"PositionerAbortedDuringMoveCancel", Device::positioner,
     raise<RoboticsError>(RoboticsKind::abortedDuringMove), cancel, "The movement of the positioner was halted.",
     "OK", "Cancel", Effect::nothing},
    {"PositionerInternalTestFailure", Device::positioner, raise<RoboticsError>(RoboticsKind::internalTestFailure),
     ok, std::nullopt, "", std::nullopt, Effect::programEnds},
    {"ElectronicsDisconnectedOK", Device::electronics,
     raise<ElectronicsError>(ElectronicsKind::electronicsDisconnected), ok,
     "The connection to the control electronics was lost.", "OK", "Cancel", Effect::reconnect, true},
    {"ElectronicsNoiseCancel", Device::electronics,
     raise<ElectronicsError>(ElectronicsKind::unrecoverableCommunicationNoise), cancel,
     "Communication noise has interrupted operations.", "OK", "Cancel", Effect::pollStopped},
    {"DispenserDisconnectedMidOperationOK", Device::electronics,
     raise<ElectronicsError>(ElectronicsKind::dispenserDisconnectedMidOperation), ok,
     "Dispenser disconnected mid-operation.", "OK", "Cancel", Effect::nothing},
    {"DispenserDisconnectedMidOperationCancel", Device::electronics,
     raise<ElectronicsError>(ElectronicsKind::dispenserDisconnectedMidOperation), cancel,
     "Dispenser disconnected mid-operation.", "OK", "Cancel", Effect::cancelLogged},
    {"ElectronicsAbortedByUser", Device::electronics, raise<ElectronicsError>(ElectronicsKind::abortedByUser), ok,
     std::nullopt, "", std::nullopt, Effect::nothing},
    {"RelayConnectionLostOK", Device::relay, raise<RelayError>(RelayErrorKind::electronicsDisconnected), ok,
     "Relay connection lost.", "OK", "Cancel", Effect::reconnect, true},
    {"RelayDidNotSwitchCancel", Device::relay, raise<RelayError>(RelayErrorKind::relayDidNotSwitch), cancel,
     "Relay did not switch properly.", "OK", "Cancel", Effect::cancelLogged},
    {"HumiditySensorBusyOK", Device::humiditySensor, raise<HumiditySensorError>(HumiditySensorErrorKind::sensorBusy),
     ok, "Humidity sensor busy during reading.", "OK", "Cancel", Effect::reconnect},
    {"HumiditySensorDisconnectedCancel", Device::humiditySensor,
     raise<HumiditySensorError>(HumiditySensorErrorKind::sensorDisconnected), cancel,
     "Humidity sensor disconnected.", "OK", "Cancel", Effect::cancelLogged},
    // Without a camera window no set-up runs, so OK has nothing to set up
    // here (the camera window's shell tests show it setting the camera up).
    {"CameraErrorOK", Device::camera, raise<IIDCCameraError>(IIDCCameraErrorKind::cameraDisconnected), ok,
     "Camera connection lost.", "OK", "Cancel", Effect::nothing},
    {"CameraErrorCancel", Device::camera, raise<IIDCCameraError>(IIDCCameraErrorKind::cameraDisconnected),
     cancel, "Camera connection lost.", "OK", "Cancel", Effect::cancelLogged},
};

// Each row becomes one case on the shell fixture, which supplies the delegate, the simulated
// peers, the fake operator and the console log.
class RecoveryTable : public ShellFixture, public ::testing::WithParamInterface<Row> {
  protected:
    // The links and the sensor as they were before the error.
    struct Links {
        std::shared_ptr<SerialPort> robot;
        std::shared_ptr<SerialPort> electronics;
        std::shared_ptr<SerialPort> relay;
        std::shared_ptr<HumiditySensor> humiditySensor;
    };

    // Holds the shared pointers themselves, so a replaced link or sensor is found by pointer
    // identity, not by contents.
    Links links() const {
        return {delegate->robot()->serialPort(), delegate->electronics()->serialPort(),
                delegate->relay()->serialPort(), delegate->humidityLoop()->humiditySensor()};
    }

    // Waits (serving the main thread) until the work queued so far on the
    // positioner's and the electronics' queues has run.
    void settleDeviceQueues() {
        // A marker block queued behind the handler's work flips done only once everything ahead of
        // it on that queue has run.
        for (SerialQueue* queue :
             {&delegate->robot()->serialDispatchQueue(), &delegate->electronics()->serialDispatchQueue()}) {
            // Shared so the flag stays alive for the queued block even if the assertion below
            // returns early.
            auto done = std::make_shared<std::atomic<bool>>(false);
            queue->async([done] { done->store(true); });
            // pumpUntil serves the main thread while waiting, and fails the test if the marker has
            // not run within the fixture's limit.
            ASSERT_TRUE(pumpUntil([&] { return done->load(); }));
        }
    }

    // True once any identify command has reached the simulated electronics since its log was last
    // cleared; a reopened electronics link shows itself this way.
    bool electronicsIdentified() const {
        for (const auto& command : electronicsPeer->commands()) {
            if (command.kind == Simulators::SimulatedElectronics::Command::Kind::identify) {
                return true;
            }
        }
        return false;
    }

    // A device counts as reconnected if its link or sensor object differs from before. The
    // positioner also counts on any command sent, and the electronics on an identify, after the
    // test cleared their logs. The camera never counts here.
    bool reconnected(Device device, const Links& before) const {
        switch (device) {
        case Device::positioner:
            return !positionerCommands().empty() || delegate->robot()->serialPort() != before.robot;
        case Device::electronics:
            return electronicsIdentified() || delegate->electronics()->serialPort() != before.electronics;
        case Device::relay:
            return delegate->relay()->serialPort() != before.relay;
        case Device::humiditySensor:
            return delegate->humidityLoop()->humiditySensor() != before.humiditySensor;
        case Device::camera:
            return false;
        }
        // Reached only for a value outside the enum.
        return false;
    }
};

TEST_P(RecoveryTable, ShowsTheDevicesAlertAndCarriesOutTheAnswer) {
    const Row& row = GetParam();
    // The programEnds row cannot run in process because the handler stops the program. It runs as
    // a death test on a delegate that was never launched.
    if (row.effect == Effect::programEnds) {
        // The threadsafe style starts the death-test child by re-running the test binary instead
        // of forking a process that may have other threads running.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        delegate = makeDelegate();
        // The expected message is a regular expression, so its parentheses are escaped.
        EXPECT_DEATH(delegate->errorHandler()(row.error()),
                     "InternalTestFailure should never be presented to handleRoboticsError\\(\\)");
        return;
    }
    launch();
    // links() dereferences the relay and the humidity loop, so both must exist before the links
    // are captured.
    ASSERT_TRUE(pumpUntil([this] { return delegate->relay() && delegate->humidityLoop(); }));
    ASSERT_TRUE(delegate->robot() && delegate->robot()->serialPort());
    const Links before = links();
    // Gives the reconnect rows a peer that answers again, so reopening its link can succeed. Any
    // device other than the positioner or the electronics maps to the relay box; linkLost is set
    // only on rows for those three.
    if (row.linkLost) {
        const std::shared_ptr<Simulators::SimulatedPeer> peer =
            row.device == Device::positioner    ? std::shared_ptr<Simulators::SimulatedPeer>(positioner)
            : row.device == Device::electronics ? std::shared_ptr<Simulators::SimulatedPeer>(electronicsPeer)
                                                : std::shared_ptr<Simulators::SimulatedPeer>(relayBox);
        peer->unplug();
        peer->plugBackIn();
    }
    // Cleared after launch and the replug, so reconnected() sees only commands the handler sends.
    positioner->clearCommands();
    electronicsPeer->clearCommands();
    alerts->setResponder([answer = row.answer](const ErrorAlertContent&) { return answer; });

    delegate->errorHandler()(row.error());
    // Lets the handler's queued device work finish, so an asynchronous reconnect is visible to the
    // checks.
    settleDeviceQueues();

    const auto shown = alerts->shownAlerts();
    if (!row.title) {
        EXPECT_TRUE(shown.empty());
    } else {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].messageText, *row.title);
        EXPECT_EQ(shown[0].defaultButtonTitle, row.okButton);
        EXPECT_EQ(shown[0].alternateButtonTitle, row.cancelButton);
    }
    // Each effect is checked in both directions. home also counts as reconnected because it sends
    // the positioner commands. Every other effect must leave the links alone, log no cancellation
    // and keep the poll running.
    EXPECT_EQ(reconnected(row.device, before), row.effect == Effect::reconnect || row.effect == Effect::home);
    EXPECT_EQ(logged("User cancelled error recovery"), row.effect == Effect::cancelLogged);
    EXPECT_EQ(delegate->electronics()->dispatchTimer().isSuspended(), row.effect == Effect::pollStopped);
    if (row.effect == Effect::home) {
        const auto lines = positionerCommands();
        // Only the first three lines are pinned: the per-axis clears, in order X, Y, Z; what
        // follows them is not checked.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
                  (std::vector<std::string>{"C X", "C Y", "C Z"}));
    }
}

// Names each instance after its row, so a failure reads, e.g.,
// EveryDevice/RecoveryTable.ShowsTheDevicesAlertAndCarriesOutTheAnswer/RelayDidNotSwitchCancel.
INSTANTIATE_TEST_SUITE_P(EveryDevice, RecoveryTable, ::testing::ValuesIn(recoveryTable),
                         [](const ::testing::TestParamInfo<Row>& each) { return std::string(each.param.name); });

} // namespace
