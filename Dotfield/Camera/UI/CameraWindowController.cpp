/*
 * Builds the camera window and keeps its image chain: the camera feeds, through a 640 x 480 crop
 * on Blackfly cameras, a denoise filter whose targets are the video view, any running movie writer
 * and any pending snapshot, while a luminance extractor on the raw camera drives automatic
 * exposure. The set-up loop's callbacks rebuild the chain through useCamera and releaseCamera, and
 * chainMutex_ guards the chain members they share with the main-thread actions. Work posted from
 * other threads checks the alive_ token before touching the window. shutDown stops taking cameras,
 * finishes any recording, drops the luminance callback and then releases the camera, in that
 * order.
 */
#include "Dotfield/Camera/UI/CameraWindowController.hpp"

#include <cmath>
#include <future>
#include <system_error>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>

#include "Dotfield/Camera/Capture/CameraQueues.hpp"
#include "Dotfield/Camera/Capture/ConsoleLine.hpp"
#include "Dotfield/Camera/IIDC/IIDCCameraError.hpp"
#include "Dotfield/Camera/Recording/MovieOutput.hpp"
#include "Dotfield/Camera/Recording/Qt/FrameSnapshot.hpp"
#include "Dotfield/Camera/Stages/AverageLuminanceExtractor.hpp"
#include "Dotfield/Camera/Stages/Crop.hpp"
#include "Dotfield/Camera/Stages/LowPassFilter.hpp"
#include "Dotfield/Camera/UI/CameraSettingsWindowController.hpp"
#include "Dotfield/Camera/UI/RenderView.hpp"
#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/FileChoosers/SaveFileChooser.hpp"
#include "Dotfield/Platform/MainQueue.hpp"

namespace Dotfield {

namespace {

constexpr int distanceFromRightEdge = 61;
constexpr CropSize blackflyCrop{640, 480};
constexpr MovieSize movieSize{640, 480};

const char* const movieNotWrittenText = "The movie file could not be written. Check to make sure there is "
                                        "enough space on the hard drive or that the "
                                        "target movie file isn't read only.";

void showOneButtonAlert(const std::string& message, const std::string& informative) {
    presentError({.content = {.defaultButtonTitle = "OK",
                              .alternateButtonTitle = std::nullopt,
                              .messageText = message,
                              .informativeText = informative},
                  .defaultAction = [] {},
                  .alternateAction = [] {}});
}

// The stored denoise strength; missing, not finite or outside 0 to 1 gives 0.
double storedDenoiseStrength(const UserDefaults& defaults) {
    // A missing key reads as 0; NaN, infinities and values such as 1.5 or -0.2 are also turned
    // into 0, so the filter only ever gets a strength from 0 to 1.
    const double stored = defaults.doubleForKey("denoiseFilterStrength").value_or(0.0);
    if (!std::isfinite(stored) || stored < 0.0 || stored > 1.0) {
        return 0.0;
    }
    return static_cast<float>(stored);
}

// Runs the work on the main thread (later, when called elsewhere) if the
// token's owner still exists then.
void runOnMainThreadIfAlive(const std::weak_ptr<int>& alive, std::function<void()> work) {
    // On the main thread the work runs at once, inside this call, rather than being posted for a
    // later turn of the loop.
    if (MainQueue::main().isCurrent()) {
        if (alive.lock()) {
            work();
        }
        return;
    }
    // The token is only checked when the posted work runs, because the window may be destroyed
    // between posting and running.
    MainQueue::main().async([alive, work = std::move(work)] {
        if (alive.lock()) {
            work();
        }
    });
}

std::filesystem::path proposedFile(const std::string& name) {
    // Proposes a file in the user's home directory, e.g. "Movie.mp4" becomes <home>/Movie.mp4.
    return std::filesystem::path(
               QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString()) /
           name;
}

} // namespace

CameraWindowController::CameraWindowController(CameraWindowEnvironment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment)),
      denoiseFilter_(std::make_shared<LowPassFilter>()),
      luminanceExtractor_(std::make_shared<AverageLuminanceExtractor>()) {
    setObjectName("CameraWindowController");
    setWindowTitle("Camera");
    // Made here, on the main thread, before any set-up hands it a camera.
    cameraSettingsWindowController_ = new CameraSettingsWindowController(environment_.userDefaults, this);
    buildWindow();
    adjustInterfaceToFitDisplay();
    // When the environment gives no loop, the window makes its own from the environment's clock,
    // timing and console, and ownsSetUp_ records that it must start and stop it.
    setUp_ = environment_.setUp;
    if (!setUp_) {
        setUp_ = std::make_shared<CameraSetUpLoop>(CameraSetUpEnvironment{
            .clock = environment_.clock, .cameraTiming = environment_.cameraTiming, .console = environment_.console});
        ownsSetUp_ = true;
    }
    // The callbacks are installed before start(), so the window also gets the first camera the
    // loop hands over. cameraStarted is forwarded to the main thread because cameraConnected and
    // its signal belong there.
    setUp_->setUser({.cameraArrived = [this](const std::shared_ptr<IIDCCamera>& camera) { useCamera(camera); },
                     .cameraStarted = [this] { onMainThread([this] { setCameraConnected(true); }); },
                     .cameraLeaving = [this] { releaseCamera(); },
                     .cameraLost = [this] { cameraWasLost(); }});
    // A loop supplied by the environment is left for its owner to start.
    if (ownsSetUp_) {
        setUp_->start();
    }
}

CameraWindowController::~CameraWindowController() {
    shutDown();
}

void CameraWindowController::buildWindow() {
    videoView_ = new RenderView(this);
    videoView_->setMinimumSize(640, 480);
    setCentralWidget(videoView_);
    auto* toolbar = addToolBar("Camera");
    toolbar->setObjectName("cameraToolbar");
    toolbar->setMovable(false);
    recordItem_ = toolbar->addAction("Record");
    snapshotItem_ = toolbar->addAction("Snapshot");
    settingsItem_ = toolbar->addAction("Settings");
    connect(recordItem_, &QAction::triggered, this, [this] { startOrStopRecording(recordItem_); });
    connect(snapshotItem_, &QAction::triggered, this, [this] { takeSnapshot(); });
    connect(settingsItem_, &QAction::triggered, this, [this] { displayCameraSettings(); });
    adjustSize();
}

void CameraWindowController::log(std::string_view line) const {
    if (environment_.console) {
        environment_.console(line);
    } else {
        printConsoleLine(line);
    }
}

std::shared_ptr<IIDCCamera> CameraWindowController::camera() const {
    std::lock_guard lock(chainMutex_);
    return camera_;
}

std::shared_ptr<MovieOutput> CameraWindowController::movieWriter() const {
    std::lock_guard lock(chainMutex_);
    return movieWriter_;
}

void CameraWindowController::adjustInterfaceToFitDisplay() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect display = screen->geometry();
    const QRect frame = frameGeometry();
    // Bottom-right placement; e.g. a 1920 x 1080 display at the origin and a 700 x 560 frame give
    // x = 1920 - 700 - 61 = 1159 and y = 1080 - 560 = 520.
    move(display.x() + display.width() - frame.width() - distanceFromRightEdge,
         display.y() + display.height() - frame.height());
}

// ---- Set-up -----------------------------------------------------------------

void CameraWindowController::releaseCamera() {
    {
        std::lock_guard lock(chainMutex_);
        if (camera_) {
            // Removing all targets from the camera also detaches the luminance extractor. Clearing
            // the denoise filter drops the view, the movie writer and any snapshot, and useCamera
            // attaches them again.
            camera_->removeAllTargets();
        }
        if (crop_) {
            crop_->removeAllTargets();
        }
        denoiseFilter_->removeAllTargets();
        camera_.reset();
    }
    // Called after the lock is released, so the settings window is never told about the camera
    // while chainMutex_ is held.
    cameraSettingsWindowController_->setCamera(nullptr, denoiseFilter_);
}

void CameraWindowController::useCamera(const std::shared_ptr<IIDCCamera>& camera) {
    {
        std::lock_guard lock(chainMutex_);
        camera_ = camera;
        // Only Blackfly cameras get a fresh Crop placed between the camera and the denoise filter;
        // other cameras feed the filter directly.
        if (camera->isBlackflyCamera()) {
            crop_ = std::make_shared<Crop>();
            crop_->setCropSizeInPixels(blackflyCrop);
            camera->addTarget(crop_);
            crop_->addTarget(denoiseFilter_);
        } else {
            camera->addTarget(denoiseFilter_);
        }
        denoiseFilter_->addTarget(videoView_->target());
        // A recording goes on with the new camera's frames.
        if (movieWriter_) {
            denoiseFilter_->addTarget(movieWriter_);
        }
        // So does a snapshot asked for before this camera came.
        if (pendingSnapshot_ && !pendingSnapshot_->isTaken()) {
            denoiseFilter_->addTarget(pendingSnapshot_);
        } else {
            pendingSnapshot_.reset();
        }
    }
    // The luminance extractor sits on the raw camera output, ahead of the crop and denoise stages,
    // and is attached outside the lock.
    denoiseFilter_->setStrength(storedDenoiseStrength(*environment_.userDefaults));
    camera->addTarget(luminanceExtractor_);
    luminanceExtractor_->setExtractedLuminanceCallback(
        [this](const LuminanceReading& reading) { adjustCameraSettingsForLuminance(reading); });
    cameraSettingsWindowController_->setCamera(camera, denoiseFilter_);
    cameraSettingsWindowController_->initializeCameraSettings();
}

void CameraWindowController::adjustCameraSettingsForLuminance(const LuminanceReading& luminance) {
    automaticExposure_.adjustCameraSettingsForLuminance(
        [&luminance] { return static_cast<float>(luminance.value()); }, *cameraSettingsWindowController_);
}

void CameraWindowController::setCameraConnected(bool connected) {
    // The signal is emitted only when the state actually changes, so repeated starts or losses
    // emit nothing.
    if (cameraConnected_ == connected) {
        return;
    }
    cameraConnected_ = connected;
    emit cameraConnectedChanged(connected);
}

void CameraWindowController::cameraWasLost() {
    // The movie keeps what came before the loss.
    if (const auto writer = stopRecording()) {
        log("Camera lost: the recording was stopped and kept in " + writer->url().string());
    }
    onMainThread([this] {
        if (!movieWriter()) {
            recordItem_->setText("Record");
        }
        setCameraConnected(false);
    });
}

void CameraWindowController::onMainThread(std::function<void()> work) {
    runOnMainThreadIfAlive(alive_, std::move(work));
}

// ---- Actions ----------------------------------------------------------------

void CameraWindowController::displayCameraSettings() {
    cameraSettingsWindowController_->showWindow();
}

void CameraWindowController::startOrStopRecording(QAction* sender) {
    if (movieWriter()) {
        stopRecording();
        sender->setText("Record");
        return;
    }
    const auto chosen = currentSaveFileChooser()->chooseSaveFile(
        {.nameFilter = "Movies (*.mp4)", .defaultSuffix = "mp4", .proposedFile = proposedFile("Movie.mp4")});
    if (!chosen) {
        return;
    }
    std::error_code error;
    // An existing file is deleted before the writer is created; if that fails, recording does not
    // start.
    if (std::filesystem::exists(*chosen, error)) {
        std::filesystem::remove(*chosen, error);
        if (error) {
            showOneButtonAlert("Could not start recording.", movieNotWrittenText);
            return;
        }
    }
    std::shared_ptr<MovieOutput> writer;
    try {
        writer = std::make_shared<MovieOutput>(*chosen, movieSize, true,
                                               MovieOutput::Options{.console = environment_.console});
    } catch (const MovieOutputError& failure) {
        log("Couldn't start movie recording");
        showOneButtonAlert("Could not start recording.",
                           std::string(movieNotWrittenText) + "\n\n" + failure.what());
        return;
    }
    std::weak_ptr<MovieOutput> weakWriter = writer;
    // The callback holds the writer weakly, so it does not keep the writer alive. recordingFailed
    // then ignores a failure from a writer that is no longer the current one.
    writer->setFailureCallback(
        [this, alive = std::weak_ptr<int>(alive_), weakWriter](const std::string& reason) {
            // On the writer's thread: the rest happens on the main thread.
            runOnMainThreadIfAlive(alive, [this, weakWriter, reason] {
                if (const auto failed = weakWriter.lock()) {
                    recordingFailed(failed, reason);
                }
            });
        });
    // The writer is started before it is attached to the filter, so frames reach it only after it
    // has started.
    writer->startRecording();
    {
        std::lock_guard lock(chainMutex_);
        movieWriter_ = writer;
        denoiseFilter_->addTarget(writer);
    }
    sender->setText("Stop");
}

void CameraWindowController::recordingFailed(const std::shared_ptr<MovieOutput>& writer,
                                             const std::string& reason) {
    if (movieWriter() != writer) {
        return;
    }
    stopRecording();
    recordItem_->setText("Record");
    showOneButtonAlert("Recording stopped.", std::string(movieNotWrittenText) + "\n\n" + reason);
}

std::shared_ptr<MovieOutput> CameraWindowController::stopRecording() {
    std::shared_ptr<MovieOutput> writer;
    {
        std::lock_guard lock(chainMutex_);
        // Moving the writer out makes movieWriter() return null from here on, which is what the
        // record button and cameraWasLost test.
        writer = std::move(movieWriter_);
        if (writer) {
            denoiseFilter_->removeTarget(writer);
        }
    }
    if (writer) {
        // Between two frames; the writer alone is held, not the window.
        sharedImageProcessingQueue().async([writer] { writer->finishRecording(); });
    }
    return writer;
}

// Nothing is written until a frame arrives; cancelling the chooser leaves the chain as it was.
void CameraWindowController::takeSnapshot() {
    const auto chosen =
        currentSaveFileChooser()->chooseSaveFile({.nameFilter = "Images (*.png)",
                                                  .defaultSuffix = "png",
                                                  .proposedFile = proposedFile("Snapshot.png")});
    if (!chosen) {
        return;
    }
    // The snapshot leaves the chain once it has its frame.
    auto self = std::make_shared<std::weak_ptr<FrameSnapshot>>();
    auto snapshot = std::make_shared<FrameSnapshot>(
        *chosen, [self, filter = std::weak_ptr<LowPassFilter>(denoiseFilter_),
                  alive = std::weak_ptr<int>(alive_)](const std::string& failure) {
            const auto stage = filter.lock();
            const auto taken = self->lock();
            if (stage && taken) {
                stage->removeTarget(taken);
            }
            // An empty failure string means the save worked. Otherwise the alert is shown on the
            // main thread, because the callback runs where the frame arrived.
            if (!failure.empty()) {
                runOnMainThreadIfAlive(
                    alive, [failure] { showOneButtonAlert("Could not save the snapshot.", failure); });
            }
        });
    *self = snapshot;
    // The lock is held until the function returns, so the pending snapshot and its attachment to
    // the filter change together relative to useCamera and releaseCamera.
    std::lock_guard lock(chainMutex_);
    pendingSnapshot_ = snapshot;
    denoiseFilter_->addTarget(snapshot);
}

void CameraWindowController::stopCamera() {
    stopRecording();
}

void CameraWindowController::closeEvent(QCloseEvent* event) {
    // Closing only finishes the recording; the set-up loop and the camera stay as they are until
    // shutDown.
    stopCamera();
    recordItem_->setText("Record");
    QMainWindow::closeEvent(event);
}

void CameraWindowController::shutDown(std::chrono::milliseconds recordingWait) {
    // Later calls return here; the destructor's call after an explicit shutDown does nothing.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    if (ownsSetUp_) {
        setUp_->stop();
    }
    // No camera is handed to this window from now on.
    setUp_->setUser({});
    if (const auto writer = stopRecording()) {
        auto finished = std::make_shared<std::promise<void>>();
        auto done = finished->get_future();
        // The promise is set by a task posted after finishRecording's task, so on a queue that
        // runs tasks in order, readiness means the finish has run. A timeout, 5 s by default, is
        // logged and shutdown goes on.
        sharedImageProcessingQueue().async([finished] { finished->set_value(); });
        if (done.wait_for(recordingWait) != std::future_status::ready) {
            log("The movie recording did not finish in time");
        }
    }
    // Cleared before the camera is released, so later luminance readings no longer call into this
    // window.
    luminanceExtractor_->setExtractedLuminanceCallback(nullptr);
    releaseCamera();
}

} // namespace Dotfield
