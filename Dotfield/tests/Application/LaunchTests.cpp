// The launch on the simulated instrument: the order of the bring-up, the
// electronics' launch alert and what each answer leads to.

#include <algorithm>

#include <gtest/gtest.h>

#include "Dotfield/Application/Humidity/HumidityPollingLoop.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/tests/Application/BaudRefusingBus.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"
#include "adapterdriver/USB/BackendSelection.hpp"

using namespace Dotfield;
using Kind = Simulators::SimulatedElectronics::Command::Kind;

namespace {

// Returns the index of the first event starting with the prefix, or events.size() when none does.
// For {"console: A", "alert: x"}, the prefix "alert: " gives 1 and "none" gives 2.
std::size_t indexOf(const std::vector<std::string>& events, const std::string& prefix) {
    const auto found = std::find_if(events.begin(), events.end(),
                                    [&prefix](const std::string& event) { return event.starts_with(prefix); });
    return static_cast<std::size_t>(found - events.begin());
}

} // namespace

using LaunchTests = ShellFixture;

TEST_F(LaunchTests, BringsUpElectronicsRelayAndHumiditySensorInOrder) {
    launch();

    // These are the commands the simulated electronics received, in the order they came.
    const auto commands = electronicsPeer->commands();
    // The identification is believed once two in a row agree.
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, Kind::identify);
    EXPECT_EQ(commands[1].kind, Kind::identify);
    // The relay is switched to the electronics only after the two agreeing identifications.
    EXPECT_EQ(commands[2].kind, Kind::relayToElectronics);
    const auto electronics = delegate->electronics();
    ASSERT_TRUE(electronics->serialPort());
    EXPECT_EQ(electronics->hardwareGeneration(), ElectronicsHardwareGeneration::originalDesign);
    // The poll is set up on the electronics queue after the launch.
    EXPECT_TRUE(pumpUntil([&] { return !electronics->dispatchTimer().isSuspended(); })) << "the status poll runs";

    ASSERT_TRUE(delegate->relay());
    EXPECT_TRUE(delegate->relay()->serialPort());
    ASSERT_TRUE(delegate->humidityLoop());
    // The humidity loop must switch the same relay object the delegate holds, not a second one.
    EXPECT_EQ(delegate->humidityLoop()->relay(), delegate->relay());
    // Once the loop has read at least once, the sensor must be open through exactly one handle.
    EXPECT_TRUE(pumpUntil([this] { return humiditySensor->readCount() > 0; }));
    EXPECT_EQ(humiditySensor->openHandleCount(), 1u);
    EXPECT_TRUE(alerts->shownAlerts().empty());

    // Each device's status text must appear somewhere among the reports; their order is not
    // checked.
    const std::vector<std::pair<ShellDevice, std::string>> expected{
        {ShellDevice::electronics, "Electronics: connected (original design)"},
        {ShellDevice::positioner, "Positioner: DropwrightIIb connected"},
        {ShellDevice::relay, "Relay: connected"},
        {ShellDevice::humiditySensor, "Humidity sensor: connected"},
    };
    for (const auto& report : expected) {
        EXPECT_NE(std::find(statusReports.begin(), statusReports.end(), report), statusReports.end())
            << report.second;
    }
    EXPECT_TRUE(logged("The DropwrightIIb was set by default."));
    // Waits for the first notice, then expects exactly one, saying the positioner is not moving.
    ASSERT_TRUE(pumpUntil([this] { return !movementNotices->empty(); }));
    EXPECT_EQ(*movementNotices, std::vector<bool>{false}) << "told once it is connected that it is not moving";
    EXPECT_TRUE(delegate->robot()->serialPort());
}

TEST_F(LaunchTests, ShutDownReleasesTheSensorAndClosesTheLinks) {
    launch();
    const auto electronics = delegate->electronics();
    // After shutDown the sensor handle is given back, the electronics link is closed, and the
    // relay and humidity loop are dropped.
    delegate->shutDown();
    EXPECT_EQ(humiditySensor->openHandleCount(), 0u);
    EXPECT_FALSE(electronics->serialPort());
    EXPECT_FALSE(delegate->relay());
    EXPECT_FALSE(delegate->humidityLoop());
}

// One answer to the missing-electronics alert, and whether the electronics link must be open after
// it.
struct AbsentElectronicsCase {
    const char* name;
    AlertResponse answer;
    bool linkOpens;
};

class ElectronicsAbsentAtLaunch : public ShellFixture, public ::testing::WithParamInterface<AbsentElectronicsCase> {};

TEST_P(ElectronicsAbsentAtLaunch, AlertComesBeforeTheOtherWindowsAndItsAnswerDecides) {
    const auto& param = GetParam();
    electronicsPeer->unplug();
    // The responder plugs the electronics back in before answering. OK then finds them on the
    // retry, while Cancel leaves the link closed even though they are present.
    alerts->setResponder([this, &param](const ErrorAlertContent&) {
        electronicsPeer->plugBackIn();
        return param.answer;
    });

    launch();

    const auto shown = alerts->shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].messageText, "The software was unable to connect to the control electronics.");
    EXPECT_EQ(shown[0].alternateButtonTitle, "Cancel");
    const auto record = events();
    const auto alertAt = indexOf(record, "alert: ");
    // The manual controls and camera windows must be recorded before the alert, and the dispenser
    // calibration console after it.
    EXPECT_LT(indexOf(record, "console: ManualControlsWindowController"), alertAt);
    EXPECT_LT(indexOf(record, "console: CameraWindowController"), alertAt);
    EXPECT_GT(indexOf(record, "console: DispenserCalibrationController"), alertAt);

    const auto electronics = delegate->electronics();
    // The link opens only for the OK answer, and the status poll's timer runs only with a link.
    EXPECT_EQ(electronics->serialPort() != nullptr, param.linkOpens);
    if (param.linkOpens) {
        EXPECT_TRUE(pumpUntil([&] { return !electronics->dispatchTimer().isSuspended(); })) << "the poll runs";
    } else {
        EXPECT_TRUE(electronics->dispatchTimer().isSuspended()) << "the poll runs with a link only";
    }
    EXPECT_EQ(logged("User cancelled error recovery"), !param.linkOpens);
    if (param.linkOpens) {
        // After OK the first command the electronics receive is again an identification.
        EXPECT_EQ(electronicsPeer->commands().at(0).kind, Kind::identify);
    }
}

// Each instance is named after its case, such as OkAfterPluggingIn or Cancel.
INSTANTIATE_TEST_SUITE_P(Answers, ElectronicsAbsentAtLaunch,
                         ::testing::Values(AbsentElectronicsCase{"OkAfterPluggingIn", AlertResponse::defaultButton, true},
                                         AbsentElectronicsCase{"Cancel", AlertResponse::alternateButton, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(LaunchTests, RefusedLineSettingsShowTheWriteErrorWithCancel) {
    // The USB backend is replaced by a BaudRefusingBus over the simulated instrument's bus, so the
    // launch's link setup is refused.
    ASSERT_TRUE(adapterdriver::setUSBBackend(std::make_shared<BaudRefusingBus>(instrument->cabling().bus())));
    // Every alert is answered with Cancel, the alternate button.
    alerts->setResponder([](const ErrorAlertContent&) { return AlertResponse::alternateButton; });

    launch();

    const auto shown = alerts->shownAlerts();
    ASSERT_GE(shown.size(), 1u) << "the positioner, refused too, has an alert of its own after it";
    EXPECT_EQ(shown[0].messageText, "A write error occurred when communicating with the electronics.");
    EXPECT_EQ(shown[0].defaultButtonTitle, "OK");
    EXPECT_EQ(shown[0].alternateButtonTitle, "Cancel");
    // With Cancel chosen, the electronics stay without a link.
    EXPECT_FALSE(delegate->electronics()->serialPort());
    EXPECT_TRUE(logged("User cancelled error recovery"));
    // The log line shows that the launch went on past the cancelled electronics to later steps.
    EXPECT_TRUE(logged("DispenserCalibrationController is not built yet; skipped: load the previous calibration"))
        << "the launch goes on";
}
