/*
 * Keeps one IIDC camera set up on a thread of its own: run opens and configures a camera, hands it
 * to the user's callbacks and starts capture, then waits for a restart or a stop. Whenever opening
 * fails or the camera is given up, it waits retryInterval and tries again. The camera's
 * frame-processing error callback marks it lost through the shared State, which it holds weakly so
 * that a late call after the loop is gone does nothing. userMutex_ guards the user callbacks,
 * cameraMutex_ the current camera and threadMutex_ the start and stop.
 */
#include "Dotfield/Camera/SetUp/CameraSetUpLoop.hpp"

#include <optional>
#include <utility>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Platform/ThreadName.hpp"

namespace Dotfield {

namespace {

constexpr int cameraOrientation = 1;

} // namespace

CameraSetUpLoop::CameraSetUpLoop(CameraSetUpEnvironment environment) : environment_(std::move(environment)) {}

CameraSetUpLoop::~CameraSetUpLoop() {
    stop();
}

void CameraSetUpLoop::setUser(CameraUser user) {
    std::lock_guard lock(userMutex_);
    user_ = std::move(user);
}

bool CameraSetUpLoop::hasUser() const {
    std::lock_guard lock(userMutex_);
    return static_cast<bool>(user_.cameraArrived);
}

void CameraSetUpLoop::start() {
    std::lock_guard lock(threadMutex_);
    // Once stopped, the loop is never started again.
    if (stopped_ || thread_.joinable()) {
        return;
    }
    thread_ = std::thread([this] { run(); });
}

void CameraSetUpLoop::stop() {
    std::thread thread;
    {
        std::lock_guard lock(threadMutex_);
        if (stopped_) {
            return;
        }
        stopped_ = true;
        thread = std::move(thread_);
    }
    // Raising wake ends a wait in run or waitUntil at once, so the join below does not sit out a
    // retry interval.
    state_->stopping = true;
    state_->wake.raise();
    if (thread.joinable()) {
        thread.join();
    }
    // Released after the join, so setUp cannot hand out a new camera meanwhile.
    releaseCamera();
}

std::shared_ptr<IIDCCamera> CameraSetUpLoop::camera() const {
    std::lock_guard lock(cameraMutex_);
    return camera_;
}

void CameraSetUpLoop::restart() {
    restart(*state_);
}

void CameraSetUpLoop::restart(State& state) {
    state.restartRequested = true;
    state.wake.raise();
}

void CameraSetUpLoop::log(std::string_view line) const {
    if (environment_.console) {
        environment_.console(line);
    } else {
        Diagnostics::printWithContext(line);
    }
}

void CameraSetUpLoop::run() {
    nameCurrentThread("camera-set-up");
    auto& state = *state_;
    while (!state.stopping) {
        // A restart asked for while no camera was in use has nothing to restart.
        state.restartRequested = false;
        if (setUp()) {
            // Until the camera reports that it lost its frames.
            while (!state.stopping && !state.restartRequested) {
                environment_.clock->waitUntil(Clock::TimePoint::max(), state.wake);
            }
            state.restartRequested = false;
            // Only a restart caused by the camera's error is reported as a loss; one from
            // restart() sets the camera up again without a report.
            if (state.cameraLost.exchange(false) && !state.stopping) {
                reportLoss();
            }
        }
        // Both a failed set-up and an ended one wait retryInterval before the next attempt.
        if (!waitUntil(environment_.clock->now() + retryInterval)) {
            return;
        }
    }
}

bool CameraSetUpLoop::waitUntil(Clock::TimePoint deadline) {
    auto& state = *state_;
    // The wait can end before the deadline when wake is raised, so the time is checked again.
    while (!state.stopping && environment_.clock->now() < deadline) {
        environment_.clock->waitUntil(deadline, state.wake);
    }
    return !state.stopping;
}

void CameraSetUpLoop::reportLoss() {
    writeLogLine(
        "The camera stopped delivering frames (unplugged or failed); it is set up again as soon as it "
        "answers");
    {
        std::lock_guard lock(userMutex_);
        if (user_.cameraLost) {
            user_.cameraLost();
        }
    }
    if (lossObserver_) {
        lossObserver_();
    }
}

void CameraSetUpLoop::releaseCamera() {
    {
        std::lock_guard lock(userMutex_);
        if (user_.cameraLeaving) {
            user_.cameraLeaving();
        }
    }
    std::shared_ptr<IIDCCamera> old;
    {
        std::lock_guard lock(cameraMutex_);
        old = std::move(camera_);
    }
    // The old camera gives up the device before another one is opened.
    if (old) {
        old->disconnect();
    }
}

bool CameraSetUpLoop::setUp() {
    // Releasing first frees the device before a new camera is opened.
    releaseCamera();
    std::shared_ptr<IIDCCamera> camera;
    try {
        camera = std::make_shared<IIDCCamera>(std::nullopt, cameraOrientation, environment_.cameraTiming);
    } catch (const std::exception&) {
        // No camera yet (or it cannot be opened): the loop tries again.
        return false;
    }
    camera->setRunBenchmark(true);
    camera->setErrorDuringFrameProcessingCallback([state = std::weak_ptr<State>(state_)] {
        if (const auto alive = state.lock()) {
            alive->cameraLost = true;
            restart(*alive);
        }
    });
    {
        std::lock_guard lock(cameraMutex_);
        camera_ = camera;
    }
    // Configured before the user sees the camera and before capture starts.
    configure(*camera);
    // userMutex_ is held across cameraArrived, startCapture and cameraStarted, so setUser waits
    // until a set-up is complete.
    std::lock_guard lock(userMutex_);
    if (user_.cameraArrived) {
        user_.cameraArrived(camera);
    }
    camera->startCapture();
    if (user_.cameraStarted) {
        user_.cameraStarted();
    }
    return true;
}

void CameraSetUpLoop::configure(IIDCCamera& camera) const {
    log("Camera mode test");
    // Format7 support decides the set-up: such a camera gets 1394B at 800 Mb/s, YUV 4:2:2 at 60
    // frames/s and a region of interest; any other gets legacy mode at 400 Mb/s, 30 frames/s and
    // 640x480 YUV 4:1:1.
    if (camera.supportsVideoMode(DC1394_VIDEO_MODE_FORMAT7_0)) {
        log("Blackfly");
        camera.setOperationMode(DC1394_OPERATION_MODE_1394B);
        camera.setIsoSpeed(DC1394_ISO_SPEED_800);
        camera.setVideoMode(DC1394_VIDEO_MODE_FORMAT7_0);
        camera.setColorspace(DC1394_COLOR_CODING_YUV422);
        camera.setRegionOfInterest(IIDCCamera::Region{320, 240, 640, 480});
        camera.setFramerate(DC1394_FRAMERATE_60);
        if (camera.isBlackflyCamera()) {
            camera.setBlackflyControlBit();
        }
    } else {
        log("Unibrain");
        camera.setOperationMode(DC1394_OPERATION_MODE_LEGACY);
        camera.setIsoSpeed(DC1394_ISO_SPEED_400);
        camera.setFramerate(DC1394_FRAMERATE_30);
        camera.setVideoMode(DC1394_VIDEO_MODE_640x480_YUV411);
    }
}

} // namespace Dotfield
