// The manual controls plugged into the shell by their own registration, on a
// simulated instrument whose positioner cable is empty (as a computer without
// the instrument's adapters): nothing claims a connection that never was, the
// position shows no value and nothing that moves the positioner is on.

#include <filesystem>
#include <string>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include "Dotfield/Application/UI/ManualControlsWindowController.hpp"
#include "Dotfield/Application/UI/Shell/MainWindow.hpp"
#include "Dotfield/Application/UI/Shell/OperatorWindowRegistration.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"

namespace Dotfield {

void registerManualControlsWindow(OperatorWindowRegistration& registration);

namespace {

class ManualControlsWithoutPositioner : public ShellFixture {
  protected:
    ManualControlsWithoutPositioner() {
        options.positionerModel = "IIb";
        options.positioners = {};
    }

    void SetUp() override {
        ShellFixture::SetUp();
        beforeLaunch = [this](AppDelegate& made) {
            OperatorWindowRegistration registration{made.windows(), mainWindow, recentMenu};
            registerManualControlsWindow(registration);
        };
        // The operator goes on without the positioner.
        alerts->setResponder([](const ErrorAlertContent&) { return AlertResponse::alternateButton; });
    }

    MainWindow mainWindow{true};
    QMenu recentMenu;
};

TEST_F(ManualControlsWithoutPositioner, NothingClaimsAConnectionAndNothingThatMovesIsOn) {
    launch();
    auto* controls = mainWindow.findChild<ManualControlsWindowController*>();
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(delegate->robot());
    ASSERT_TRUE(pumpUntil([this] { return !alerts->shownAlerts().empty(); }));
    // Work run on the robot's queue ends with the robot idle, as the
    // preferences window's readiness check does: idle is not connected.
    delegate->robot()->runOnRoboticsQueue([] {});
    ASSERT_TRUE(pumpUntil([controls] { return controls->robotReadyToMove(); }));
    mainWindow.show();
    QApplication::processEvents();

    const auto shown = alerts->shownAlerts();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].messageText, "The software was unable to connect to the robot.");
    for (const std::string& event : events()) {
        EXPECT_EQ(event.find("has been lost"), std::string::npos) << event;
    }
    std::string positionerStatus;
    for (const auto& [device, status] : statusReports) {
        if (device == ShellDevice::positioner) {
            positionerStatus = status;
        }
    }
    EXPECT_EQ(positionerStatus, "Positioner: DropwrightIIb not connected");

    EXPECT_EQ(controls->coordinateDisplay()->text(), QString::fromUtf8("\u2014")) << "no position";
    const auto buttons = controls->findChildren<QPushButton*>();
    ASSERT_GT(buttons.size(), 12);
    for (const QPushButton* button : buttons) {
        EXPECT_FALSE(button->isEnabled())
            << button->objectName().toStdString() << " " << button->text().toStdString();
    }
    std::filesystem::create_directories(DOTFIELD_SCREENSHOT_DIR);
    EXPECT_TRUE(mainWindow.grab().toImage().save(QString(DOTFIELD_SCREENSHOT_DIR) +
                                                 "/main-window-without-positioner.png"));
}

} // namespace
} // namespace Dotfield
