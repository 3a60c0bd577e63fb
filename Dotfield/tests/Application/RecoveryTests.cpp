// The error handler: which alert each error shows, and what its buttons do
// at the simulated devices.

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Dotfield/Application/Humidity/HumidityPollingLoop.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Dotfield/Instrument/Errors/HumiditySensorError.hpp"
#include "Dotfield/Instrument/Errors/RelayError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Instrument/Errors/SerialPortConnectionError.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/Platform/Clock.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"

using namespace Dotfield;
using Kind = Simulators::SimulatedElectronics::Command::Kind;

namespace {

// Wraps any error value in the exception_ptr form that the delegate's error handler takes.
template <typename Error> std::exception_ptr error(Error e) {
    return std::make_exception_ptr(std::move(e));
}

// True if any identify command reached the simulated electronics since its log was last cleared.
bool identified(const Simulators::SimulatedElectronics& peer) {
    for (const auto& command : peer.commands()) {
        if (command.kind == Kind::identify) {
            return true;
        }
    }
    return false;
}

} // namespace

using RecoveryTests = ShellFixture;

TEST_F(RecoveryTests, ErrorsWithoutARecoveryOfTheirOwnShowTheUnexpectedErrorWithOKAlone) {
    launch();
    // Three unrelated errors, a plain runtime_error among them, all fall to the same generic
    // alert. They are handled in turn, so three identical alerts are expected.
    const std::exception_ptr errors[] = {
        error(CommunicationsError::readWriteTimeout()),
        error(SerialPortConnectionError(SerialPortConnectionErrorKind::deviceMissing)),
        error(std::runtime_error("camera gone")),
    };
    for (const auto& each : errors) {
        delegate->errorHandler()(each);
    }
    const auto shown = alerts->shownAlerts();
    // With no responder set, each alert is answered at once with the default button, so there is
    // one alert per error.
    ASSERT_EQ(shown.size(), std::size(errors));
    for (const auto& alert : shown) {
        EXPECT_EQ(alert.messageText, "Unexpected communications error.");
        EXPECT_EQ(alert.informativeText, "The system encountered an unexpected communications error. Please exit "
                                         "out of Dotfield and restart to reconnect.");
        EXPECT_EQ(alert.defaultButtonTitle, "OK");
        EXPECT_FALSE(alert.alternateButtonTitle);
    }
}

TEST_F(RecoveryTests, ElectronicsDisconnectedOKOpensANewLinkAndReadsTheGeneration) {
    launch();
    const auto electronics = delegate->electronics();
    const auto firstLink = electronics->serialPort();
    electronicsPeer->unplug();
    electronicsPeer->plugBackIn();
    // Clearing after the replug means an identify seen later was sent by the recovery, not by
    // launch.
    electronicsPeer->clearCommands();

    delegate->errorHandler()(error(ElectronicsError(ElectronicsErrorKind::electronicsDisconnected)));

    // Recovery runs asynchronously, so the test pumps until the link differs from the one opened
    // at launch.
    ASSERT_TRUE(pumpUntil([&] { return electronics->serialPort() && electronics->serialPort() != firstLink; }));
    EXPECT_TRUE(pumpUntil([&] { return identified(*electronicsPeer); }));
    // The status poll must be running again once the new link is up.
    EXPECT_TRUE(pumpUntil([&] { return !electronics->dispatchTimer().isSuspended(); }));
    ASSERT_EQ(alerts->shownAlerts().size(), 1u);
    // The shown content must equal the error's own presentableDescription().
    EXPECT_EQ(alerts->shownAlerts()[0], ElectronicsError(ElectronicsErrorKind::electronicsDisconnected)
                                            .presentableDescription());
}

// Cancel on the noise alert suspends the status poll. A disconnect answered with Cancel leaves it
// suspended, but a later disconnect answered with OK resumes it.
TEST_F(RecoveryTests, APollStoppedByCancelRunsAgainAfterALaterReconnection) {
    launch();
    const auto electronics = delegate->electronics();
    alerts->setResponder([](const ErrorAlertContent&) { return AlertResponse::alternateButton; });
    delegate->errorHandler()(error(ElectronicsError(ElectronicsErrorKind::unrecoverableCommunicationNoise)));
    delegate->errorHandler()(error(ElectronicsError(ElectronicsErrorKind::electronicsDisconnected)));
    // Both answers were Cancel, so the poll is still suspended after the disconnect.
    EXPECT_TRUE(electronics->dispatchTimer().isSuspended());

    // An empty responder makes every alert answer with the default button, OK.
    alerts->setResponder({});
    delegate->errorHandler()(error(ElectronicsError(ElectronicsErrorKind::electronicsDisconnected)));
    EXPECT_TRUE(pumpUntil([&] { return !electronics->dispatchTimer().isSuspended(); }));
}

// With the relay box still unplugged, OK's reopen fails. The delegate then drops its relay, the
// relay gives up its port, and the humidity loop keeps running with no relay.
TEST_F(RecoveryTests, ARelayThatCannotBeReopenedIsDroppedAndTheHumidityControlLetsGoOfIt) {
    launch();
    const auto relay = delegate->relay();
    relayBox->unplug();

    delegate->errorHandler()(error(RelayError(RelayErrorKind::electronicsDisconnected)));

    EXPECT_FALSE(delegate->relay());
    // The Relay object the test kept must have released its port.
    EXPECT_FALSE(relay->serialPort());
    ASSERT_TRUE(delegate->humidityLoop());
    EXPECT_FALSE(delegate->humidityLoop()->relay());
    const auto shown = alerts->shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].messageText, "Relay connection lost.");
    EXPECT_EQ(shown[0].alternateButtonTitle, "Cancel");
}

// Even relayDidNotSwitch, answered with OK, reopens the link: the same Relay object is kept and
// given a new port.
TEST_F(RecoveryTests, ARelayThatAnswersAgainGetsANewLink) {
    launch();
    const auto relay = delegate->relay();
    const auto firstLink = relay->serialPort();
    relayBox->unplug();
    relayBox->plugBackIn();

    delegate->errorHandler()(error(RelayError(RelayErrorKind::relayDidNotSwitch)));

    EXPECT_EQ(delegate->relay(), relay);
    EXPECT_TRUE(relay->serialPort());
    EXPECT_NE(relay->serialPort(), firstLink);
}

TEST_F(RecoveryTests, AnUnpluggedSensorEndsTheLoopAndReleasesItsHandleAfterOneAlert) {
    launch();
    // The sensor must have been read once, so it is open, before it is unplugged; the test raises
    // no error itself, since the loop finds the unplug.
    ASSERT_TRUE(pumpUntil([this] { return humiditySensor->readCount() > 0; }));

    humiditySensor->unplug();

    // The loop ends and the delegate drops it. Its handle on the sensor must be closed, and only
    // one alert is shown.
    ASSERT_TRUE(pumpUntil([this] { return !delegate->humidityLoop(); }));
    EXPECT_EQ(humiditySensor->openHandleCount(), 0u);
    const auto shown = alerts->shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].messageText, "Humidity sensor disconnected.");
    EXPECT_EQ(shown[0].defaultButtonTitle, "OK");
    EXPECT_EQ(shown[0].alternateButtonTitle, "Cancel");
}

// A sensor that keeps answering "read failed" (status 5) for 3 s of the
// loop's simulated time: about 30 readings, one alert whichever button
// answers it (OK reconnects a sensor that still fails), the relay open all
// along; readings that return close the band's relay again, and the next
// failure alerts again.
class HumidityEpisodeTests : public ShellFixture, public ::testing::WithParamInterface<AlertResponse> {};

TEST_P(HumidityEpisodeTests, AFailingSensorAlertsOncePerEpisodeAndTheRelayStaysOpenMeanwhile) {
    const AlertResponse answer = GetParam();
    // The humidity loop sleeps on this clock, whose totalSleep() sums those sleeps, so the 3 s
    // below are loop time.
    const auto clock = std::make_shared<ManualClock>();
    humiditySleeper = clock;
    settings = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    settings->setDouble(40.0, "minHumidity");
    settings->setDouble(45.0, "maxHumidity");
    humiditySensor->setReading(21.0, 30.0);
    launch();
    // With these bounds and this reading, the loop closes the band's relay. The test waits for
    // that before failing the sensor.
    ASSERT_TRUE(pumpUntil([this] { return relayBox->isClosed(); }));
    alerts->setResponder([answer](const ErrorAlertContent&) { return answer; });

    humiditySensor->setReadStatus(5);
    // Loop time already slept when failures begin; the wait below counts from here.
    const auto failingFrom = clock->totalSleep();
    ASSERT_TRUE(pumpUntil([&] { return clock->totalSleep() - failingFrom >= std::chrono::seconds(3); }));
    const auto reads = static_cast<Clock::Duration::rep>(humiditySensor->readCount());
    // At most one reading per pause, plus one. Integer division of the durations gives a count:
    // with 3.2 s slept and a 100 ms pause, no more than 33 readings pass. totalSleep includes time
    // before the failures, so the bound is loose.
    EXPECT_LE(reads, clock->totalSleep() / HumidityPollingLoop::pauseAfterReading + 1);
    // The failures opened the relay, and it stays open even where OK reconnected the sensor.
    EXPECT_FALSE(relayBox->isClosed());
    ASSERT_EQ(alerts->shownAlerts().size(), 1u);
    EXPECT_EQ(alerts->shownAlerts()[0].messageText, "Humidity sensor reading failed.");

    // Readings that return close the relay again and end the episode, so the next failure must
    // raise a second alert.
    humiditySensor->setReadStatus(0);
    ASSERT_TRUE(pumpUntil([this] { return relayBox->isClosed(); }));
    humiditySensor->setReadStatus(5);
    EXPECT_TRUE(pumpUntil([this] { return alerts->shownAlerts().size() == 2; }))
        << "a new episode alerts again";
    EXPECT_TRUE(pumpUntil([this] { return !relayBox->isClosed(); }));
}

INSTANTIATE_TEST_SUITE_P(OKOrCancel, HumidityEpisodeTests,
                         ::testing::Values(AlertResponse::defaultButton, AlertResponse::alternateButton),
                         [](const ::testing::TestParamInfo<AlertResponse>& answer) {
                             // Names the two instances OK and Cancel.
                             return answer.param == AlertResponse::defaultButton ? "OK" : "Cancel";
                         });

TEST_F(RecoveryTests, OnlyOneAlertPerDeviceIsOpenAtATime) {
    launch();
    // The responder raises a second relay error while the first alert is still open. That error is
    // only logged, with its title, so exactly one alert shows.
    alerts->setResponder([this](const ErrorAlertContent&) {
        delegate->errorHandler()(error(RelayError(RelayErrorKind::unrecoverableCommunicationNoise)));
        return AlertResponse::alternateButton;
    });

    delegate->errorHandler()(error(RelayError(RelayErrorKind::relayDidNotSwitch)));

    ASSERT_EQ(alerts->shownAlerts().size(), 1u);
    EXPECT_TRUE(logged("Not shown while its device's alert is open: Relay communication disrupted."));
}

TEST_F(RecoveryTests, OnceTerminationBeganErrorsAreOnlyLogged) {
    launch();
    // After beginTermination, errors are logged with their titles and never reach an alert.
    delegate->beginTermination();
    delegate->errorHandler()(error(RelayError(RelayErrorKind::relayDidNotSwitch)));
    delegate->errorHandler()(error(CommunicationsError::failedStatusCheck()));
    EXPECT_TRUE(alerts->shownAlerts().empty());
    EXPECT_TRUE(logged("Not shown while the application terminates: Relay did not switch properly."));
}

TEST_F(RecoveryTests, AbortedDuringMoveShowsItsAlertAndNeitherButtonActs) {
    launch();
    // Both answers are tried in turn, so two alerts are expected and neither answer logs a
    // cancellation.
    for (const auto answer : {AlertResponse::defaultButton, AlertResponse::alternateButton}) {
        alerts->setResponder([answer](const ErrorAlertContent&) { return answer; });
        delegate->errorHandler()(error(RoboticsError(RoboticsError::Kind::abortedDuringMove)));
    }
    const auto shown = alerts->shownAlerts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], RoboticsError(RoboticsError::Kind::abortedDuringMove).presentableDescription());
    EXPECT_FALSE(logged("User cancelled error recovery"));
}

// The dispenser left driven by electronics that stopped answering: the
// operator is told, with the cause, on the main thread, while the device
// queue that found it goes on.
TEST_F(RecoveryTests, ADispenserThatCannotBeSwitchedOffIsShownWithItsCause) {
    launch();
    const auto electronics = delegate->electronics();
    ASSERT_TRUE(electronics);
    // Both calls run synchronously on the electronics' queue. Stopping after the unplug must throw
    // there.
    electronics->serialDispatchQueue().sync([&] { electronics->startDispensing(); });
    electronicsPeer->unplug();
    EXPECT_ANY_THROW(electronics->serialDispatchQueue().sync([&] { electronics->stopDispensing(); }));

    // Searches every shown alert for this title, so the check does not depend on it being first or
    // alone.
    const auto unsafeAlert = [&]() -> std::optional<ErrorAlertContent> {
        for (const auto& alert : alerts->shownAlerts()) {
            if (alert.messageText == "The dispenser or the UV lamp may still be on.") {
                return alert;
            }
        }
        return std::nullopt;
    };
    // The alert reaches the main thread asynchronously, so the test pumps until it appears.
    ASSERT_TRUE(pumpUntil([&] { return unsafeAlert().has_value(); }));
    const ErrorAlertContent alert = *unsafeAlert();
    EXPECT_EQ(alert.defaultButtonTitle, "OK");
    EXPECT_FALSE(alert.alternateButtonTitle);
    // A fixed lead-in, followed by the cause from the failed stop.
    EXPECT_TRUE(alert.informativeText.starts_with("Could not set the drive voltage to 0: ")) << alert.informativeText;
    // Plugged back in before TearDown shuts the delegate down.
    electronicsPeer->plugBackIn();
}
