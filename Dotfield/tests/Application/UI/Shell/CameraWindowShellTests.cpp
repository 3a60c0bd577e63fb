// The camera window plugged into the shell, on a simulated FireWire bus: made
// and shown at launch, closed with the other windows, at the end of the run
// its set-up stopped and its camera released; a camera lost meanwhile is one
// alert. The main window's camera line follows the camera.

#include <algorithm>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include "Dotfield/Application/UI/Shell/MainMenu.hpp"
#include "Dotfield/Application/UI/Shell/MainWindow.hpp"
#include "Dotfield/Application/UI/Shell/OperatorWindowRegistration.hpp"
#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"
#include "Dotfield/Camera/IIDC/IIDCBackendSelection.hpp"
#include "Dotfield/Camera/UI/CameraWindowController.hpp"
#include "Dotfield/Camera/UI/RenderView.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"
#include "simulators/camera/SimulatedIIDCBus.hpp"

namespace Dotfield {
void registerCameraWindow(OperatorWindowRegistration& registration);
} // namespace Dotfield

using namespace Dotfield;

namespace {

class CameraWindowInTheShell : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        bus = std::make_shared<Simulators::SimulatedIIDCBus>();
        simulated = bus->plugIn(Simulators::SimulatedCameraKind::format7WithoutMode79, 0x00B09D0100A1B2C3ULL, 0);
        ASSERT_TRUE(setIIDCBackend(bus));
        beforeLaunch = [this](AppDelegate& made) {
            window = std::make_unique<MainWindow>(true);
            // Shown before the launch, as the program does.
            window->show();
            menu = std::make_unique<MainMenu>(*window, made);
            // The device lines reach the main window as in the program.
            made.setDeviceStatusObserver([this](ShellDevice device, const std::string& text) {
                statusReports.emplace_back(device, text);
                window->showDeviceStatus(device, QString::fromStdString(text));
            });
            OperatorWindowRegistration registration{made.windows(), *window, menu->openRecentMenu()};
            registerCameraWindow(registration);
        };
    }
    void TearDown() override {
        ShellFixture::TearDown();
        menu.reset();
        window.reset();
        EXPECT_TRUE(setIIDCBackend(nullptr)) << "the camera was left open";
    }

    static CameraWindowController* cameraWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<CameraWindowController*>(widget)) {
                return found;
            }
        }
        return nullptr;
    }

    QString cameraLine() const {
        const auto* field = window->findChild<QLabel*>("cameraStatus");
        return field != nullptr ? field->text() : QString("(no camera field)");
    }

    std::shared_ptr<Simulators::SimulatedIIDCBus> bus;
    std::shared_ptr<Simulators::SimulatedIIDCCamera> simulated;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainMenu> menu;
};

TEST_F(CameraWindowInTheShell, IsShownAtLaunchClosedWithTheOthersAndLetsTheCameraGoAtTheEnd) {
    launch();
    ASSERT_TRUE(delegate->windows().exists(OperatorWindow::camera));
    CameraWindowController* camera = cameraWindow();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return camera->cameraConnected() && simulated->isTransmitting(); }));
    simulated->emitFrames(1);
    ASSERT_TRUE(pumpUntil([&] { return camera->videoView()->framesShown() > 0; }));

    delegate->closeOperatorWindows();
    EXPECT_FALSE(camera->isVisible());
    EXPECT_TRUE(camera->camera()) << "closing the window keeps the camera";

    delegate->shutDown();
    EXPECT_EQ(bus->openHandleCount(), 0U);
    const std::size_t searches = bus->callCount("dc1394_camera_enumerate");
    bus->unplug(simulated);
    EXPECT_EQ(bus->callCount("dc1394_camera_enumerate"), searches) << "no set-up after the end";
}

// Unplugged while in use: one camera alert (not the unexpected-error one),
// the camera shown disconnected in its window and in the main window's
// camera line; OK sets it up again, and the set-up keeps trying without
// further alerts until a camera answers, which the line shows connected.
TEST_F(CameraWindowInTheShell, ALostCameraIsOneAlertWhoseOKSetsItUpAgain) {
    launch();
    CameraWindowController* camera = cameraWindow();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return camera->cameraConnected() && simulated->isTransmitting(); }));
    ASSERT_TRUE(pumpUntil([&] { return cameraLine() == "Camera: connected"; })) << cameraLine().toStdString();
    const auto firstCameraLine = std::find_if(statusReports.begin(), statusReports.end(),
                                              [](const auto& report) { return report.first == ShellDevice::camera; });
    ASSERT_NE(firstCameraLine, statusReports.end());
    EXPECT_EQ(firstCameraLine->second, "Camera: not connected") << "until its capture runs";
    QApplication::processEvents();
    const auto* field = window->findChild<QLabel*>("cameraStatus");
    EXPECT_TRUE(field->isVisible());
    EXPECT_GE(field->width(), field->sizeHint().width()) << "the whole line is visible";
    std::filesystem::create_directories(DOTFIELD_SCREENSHOT_DIR);
    EXPECT_TRUE(window->grab().save(QString(DOTFIELD_SCREENSHOT_DIR) + "/main-window-camera-connected.png"));

    bus->unplug(simulated);
    ASSERT_TRUE(pumpUntil([&] { return alerts->shownAlerts().size() == 1; }));
    const auto shown = alerts->shownAlerts()[0];
    EXPECT_EQ(shown.messageText, "Camera connection lost.");
    EXPECT_EQ(shown.defaultButtonTitle, "OK");
    EXPECT_EQ(shown.alternateButtonTitle, "Cancel");
    EXPECT_TRUE(pumpUntil([&] { return !camera->cameraConnected(); }));
    EXPECT_TRUE(pumpUntil([&] { return cameraLine() == "Camera: not connected"; })) << cameraLine().toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QString(DOTFIELD_SCREENSHOT_DIR) + "/main-window-camera-lost.png"));
    const std::size_t searches = bus->callCount("dc1394_camera_enumerate");
    ASSERT_TRUE(pumpUntil([&] { return bus->callCount("dc1394_camera_enumerate") > searches + 2; }));

    const auto returned = bus->plugIn(Simulators::SimulatedCameraKind::vga, 0x2222);
    ASSERT_TRUE(pumpUntil([&] { return camera->cameraConnected() && returned->isTransmitting(); }));
    EXPECT_TRUE(pumpUntil([&] { return cameraLine() == "Camera: connected"; })) << cameraLine().toStdString();
    EXPECT_EQ(alerts->shownAlerts().size(), 1u);
}

} // namespace
