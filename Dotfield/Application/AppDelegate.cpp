/*
 * Implements the delegate's construction, launch and shutdown, and the one error handler it gives
 * out. create() puts the delegate in a shared_ptr before wiring anything, because errorHandler()
 * calls shared_from_this() and the window callbacks hold the delegate weakly.
 * applicationDidFinishLaunching() runs its steps in a fixed order: the first two windows, the
 * devices connected, the calibration, the hand-overs, the document controller, then the dispenser
 * poll. shutDown() goes through the supervisor's stop, settle and release in turn, with the
 * windows' hooks called between them, and flushes the settings last.
 */
#include "Dotfield/Application/AppDelegate.hpp"

#include <utility>

#include "Dotfield/Application/RecoveryAlerts.hpp"
#include "Dotfield/Calibration/DispenserCalibration/DispenserCalibration.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"

namespace Dotfield {

// The constructor is private, so std::make_shared cannot reach it and new is used here.
std::shared_ptr<AppDelegate> AppDelegate::create(AppDelegateEnvironment environment) {
    std::shared_ptr<AppDelegate> delegate(new AppDelegate(std::move(environment)));
    // The supervisor is owned by the delegate, so callbacks stored in it hold the delegate only
    // weakly; a strong pointer there would form a cycle that keeps the delegate alive.
    const std::weak_ptr<AppDelegate> weak = delegate;
    // This is called only after the shared_ptr exists, because errorHandler() needs
    // shared_from_this(), which has no owner to find inside the constructor.
    delegate->devices_.setErrorHandler(delegate->errorHandler());
    delegate->devices_.setWindows(
        {.step =
             [weak](OperatorWindow window, std::string_view step, bool show) {
                 // Once the delegate is gone, the supervisor's window step does nothing.
                 if (const auto self = weak.lock()) {
                     self->windowStep(window, step, show);
                 }
             },
         .drop =
             [weak](OperatorWindow window) {
                 if (const auto self = weak.lock()) {
                     self->windows_->drop(window);
                 }
             },
         .hooks = [weak] {
             const auto self = weak.lock();
             // With the delegate gone the supervisor sees an empty hooks set, so every hook reads
             // as unset and its step is skipped.
             return self ? self->windows_->hooks() : ShellWindowHooks{};
         }});
    return delegate;
}

// userDefaults_ is declared before devices_, so it is copied out of the environment before the
// environment is moved into the supervisor. pollWindows_ also precedes devices_, so the supervisor
// receives an already made registry.
AppDelegate::AppDelegate(AppDelegateEnvironment environment)
    : userDefaults_(environment.userDefaults), devices_(std::move(environment), pollWindows_) {}

void AppDelegate::setDeviceStatusObserver(DeviceStatusObserver observer) {
    devices_.setStatusObserver(std::move(observer));
}

AppDelegate::ErrorHandler AppDelegate::errorHandler() const {
    const std::weak_ptr<AppDelegate> weak = std::const_pointer_cast<AppDelegate>(shared_from_this());
    return [weak](std::exception_ptr error) {
        if (const auto self = weak.lock()) {
            // Once the delegate is gone, device errors are dropped; only other errors still get
            // the generic alert.
            self->devices_.handleError(std::move(error));
        } else if (!DeviceSupervisor::isDeviceError(error)) {
            presentError(
                {.content = unexpectedCommunicationsErrorAlertContent(), .defaultAction = {}, .alternateAction = {}});
        }
    };
}

// ---- Launch ----------------------------------------------------------------------

void AppDelegate::windowStep(OperatorWindow window, std::string_view step, bool show) {
    // An unregistered window only gets the supervisor's not-built line, naming its controller and
    // the step. A registered one is shown when show is true, and otherwise only made.
    if (!windows_->isRegistered(window)) {
        devices_.windowNotBuilt(windowControllerName(window), step);
    } else if (show) {
        windows_->show(window, *this);
    } else {
        windows_->make(window, *this);
    }
}

// The order matters: errorHandler_ is filled before startDispenserCalibration(), which passes it
// on. Moved later, the calibration would keep an empty handler.
void AppDelegate::applicationDidFinishLaunching() {
    windowStep(OperatorWindow::manualControls, "create and show the manual controls", true);
    windowStep(OperatorWindow::camera, "create and show the camera window", true);
    devices_.connectAll();
    errorHandler_ = errorHandler();
    startDispenserCalibration();
    // Each hook is optional; an unset one skips its hand-over without a line.
    if (const auto hand = windows_->hooks().handElectronicsToManualControls) {
        hand(*this);
    }
    windowStep(OperatorWindow::dispenserDiagnostics, "forward the sensor readings", false);
    windowStep(OperatorWindow::solutionWells, "hand over the robot and the electronics", false);
    windowStep(OperatorWindow::surfaceCantCalibration, "hand over the robot and the electronics", false);
    windowStep(OperatorWindow::topographyMap, "hand over the robot and the electronics", false);
    windowStep(OperatorWindow::rotationalCalibration, "hand over the robot", false);
    if (const auto wire = windows_->hooks().wireDocumentController) {
        wire(*this);
    } else {
        devices_.log("PatternDocumentController is not built yet; skipped: wire the document controller");
    }
    // The status poll starts only when the electronics have a serial port; otherwise the
    // dispenser's status line says why it is not polled.
    if (electronics()->serialPort()) {
        devices_.activatePollingOfDispenserStatus();
    } else {
        devices_.reportStatus(ShellDevice::dispenser, "Dispenser: not polled (no electronics)");
    }
}

// Each unset hook leaves its field at the PatternParameters default, so a document opened before
// any window is built gets all defaults.
PatternParameters AppDelegate::updateParametersOnNewPattern() const {
    // A window that is not built gives its default.
    const auto hooks = windows_->hooks();
    PatternParameters parameters;
    if (hooks.topographyMap) {
        parameters.topographyMap = hooks.topographyMap();
    }
    if (hooks.surfaceCant) {
        parameters.surfaceCant = hooks.surfaceCant();
    }
    if (hooks.solutionWells) {
        parameters.solutionWells = hooks.solutionWells();
    }
    if (hooks.rotation) {
        parameters.rotation = hooks.rotation();
    }
    if (hooks.uvCuringMode) {
        parameters.uvCuringMode = hooks.uvCuringMode();
    }
    return parameters;
}

void AppDelegate::setDispenserCalibration(std::shared_ptr<DispenserCalibration> calibration) {
    dispenserCalibration_ = std::move(calibration);
}

// Without a calibration the window step still runs, so a registered window is made or an
// unregistered one is logged. With one, the window is made directly; electronics, robot and error
// handler are set before loadPreviousCalibration().
void AppDelegate::startDispenserCalibration() {
    if (!dispenserCalibration_) {
        windowStep(OperatorWindow::dispenserCalibration, "load the previous calibration", false);
        return;
    }
    // The calibration's window is made with it; its entry counts as made.
    windows_->make(OperatorWindow::dispenserCalibration, *this);
    dispenserCalibration_->setElectronics(electronics());
    dispenserCalibration_->setRobot(robot());
    dispenserCalibration_->setErrorHandler(errorHandler_);
    dispenserCalibration_->loadPreviousCalibration();
    // The poll holds the calibration weakly: its calls become no-ops once the calibration is
    // released, and the poll does not keep it alive.
    pollWindows_->update([weak = std::weak_ptr(dispenserCalibration_)](DispenserStatusPollWindows& windows) {
        windows.dispenserReconnected = [weak] {
            if (const auto calibration = weak.lock()) {
                calibration->dispenserReconnected();
            }
        };
        windows.dispenserDisconnected = [weak] {
            if (const auto calibration = weak.lock()) {
                calibration->dispenserDisconnected();
            }
        };
    });
}

void AppDelegate::recalibrationOperationForSurfaceFinding() {
    if (!dispenserCalibration_) {
        devices_.windowNotBuilt("DispenserCalibrationController", "recalibrate before finding the surface");
        return;
    }
    // false asks for the full run, used when no print is under way.
    dispenserCalibration_->recalibrate(false);
}

void AppDelegate::recalibrationOperationForSurfaceFindingDuringPatternPrinting() {
    if (!dispenserCalibration_) {
        devices_.windowNotBuilt("DispenserCalibrationController",
                                "recalibrate before finding the surface while printing");
        return;
    }
    // true asks for the sampling-only run used while a print is under way.
    dispenserCalibration_->recalibrate(true);
}

// ---- Shutdown --------------------------------------------------------------------

void AppDelegate::shutDown() {
    // Termination begins first, so any error raised by the stopping below is only logged and opens
    // no alert.
    beginTermination();
    const auto hooks = windows_->hooks();
    // Catches only std::exception from a hook and logs it, so one failing hook does not keep the
    // later shutdown steps from running.
    const auto callHook = [this](const std::function<void()>& hook, std::string_view what) {
        if (!hook) {
            return;
        }
        try {
            hook();
        } catch (const std::exception& error) {
            devices_.log(std::string(what) + " failed at the end: " + error.what());
        }
    };
    // (1) Every running job told to stop: the status ticks, the moves,
    // dispensing and spraying; the prints, the motion test, a calibration.
    devices_.stopAll();
    callHook(hooks.cancelEveryPrint, "Cancelling the prints");
    callHook(hooks.cancelPerformanceTestingLoop, "Stopping the motion test");
    if (dispenserCalibration_) {
        // The calibration is ended after the jobs are told to stop and before settleAll(), so the
        // motion settled next is not restarted by it.
        dispenserCalibration_->endCalibration();
    }
    // (2) The motion under way ended (bounded) and the dispenser off.
    devices_.settleAll();
    // (3) A camera recording finished; the devices let go.
    callHook(hooks.finishRecording, "Finishing the camera recording");
    devices_.releaseAll();
    // (4) The settings written out.
    if (const auto* standard = std::get_if<UserDefaults::StandardDefaults>(&userDefaults_->backingStore());
        standard && standard->defaults && !standard->defaults->flush()) {
        devices_.log("The settings could not be written at the end");
    }
}

void AppDelegate::beginTermination() {
    devices_.beginTermination();
}

} // namespace Dotfield
