// Plugs the camera window into the shell: made and shown at launch right
// after the manual controls, showing the cameras of the supervisor's set-up,
// closed with the other windows (which finishes a running recording), and at
// the end of the run a recording finished (bounded) and the window let go of
// the camera, which the supervisor then releases. The main window's camera
// line follows what the window shows: connected once a camera's capture runs,
// not connected before that and from the moment a camera is lost until the
// next one runs.

#include <memory>

#include "Dotfield/Application/AppDelegate.hpp"
#include "Dotfield/Application/Devices/DeviceSupervisor.hpp"
#include "Dotfield/Application/UI/Shell/OperatorWindowRegistration.hpp"
#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"
#include "Dotfield/Camera/UI/CameraWindowController.hpp"
#include "Dotfield/Platform/Qt/WindowPresenter.hpp"

namespace Dotfield {

namespace {

void reportCameraStatus(DeviceSupervisor& devices, bool connected) {
    devices.reportStatus(ShellDevice::camera, connected ? "Camera: connected" : "Camera: not connected");
}

} // namespace

void registerCameraWindow(OperatorWindowRegistration& registration) {
    auto holder = std::make_shared<std::unique_ptr<CameraWindowController>>();
    registration.windows.add(OperatorWindow::camera, {
        .make = [holder](AppDelegate& delegate, WindowCallbacks&) {
            CameraWindowEnvironment environment;
            environment.userDefaults = delegate.userDefaults();
            // The window shows the cameras the device supervisor sets up.
            environment.setUp = delegate.devices().cameraSetUp();
            *holder = std::make_unique<CameraWindowController>(std::move(environment));
            CameraWindowController& window = **holder;
            DeviceSupervisor& devices = delegate.devices();
            QObject::connect(&window, &CameraWindowController::cameraConnectedChanged, &window,
                             [&devices](bool connected) { reportCameraStatus(devices, connected); });
            reportCameraStatus(devices, window.cameraConnected());
        },
        .show = [holder] { showPanel(**holder); },
        .close = [holder] {
            if (*holder) {
                (*holder)->close();
            }
        },
        .release = [holder] { holder->reset(); },
    });
    registration.windows.updateHooks([holder](ShellWindowHooks& hooks) {
        hooks.finishRecording = [holder] {
            if (*holder) {
                (*holder)->shutDown();
            }
        };
    });
}

} // namespace Dotfield
