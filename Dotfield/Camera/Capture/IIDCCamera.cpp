/*
 * Opens one IIDC camera through the shared IIDC context and prepares it for capture: it checks
 * that a context and at least one attached camera exist, opens the requested or first camera, and
 * records which video modes it offers. It then powers the camera on, reads the value range of each
 * adjustable feature and switches those features to manual mode. All three setup steps run on the
 * camera's serial queue, and a failure among them frees the camera before the error propagates.
 * The accessors here read camera state on that same queue, where the capture code changes it.
 */
#include "Dotfield/Camera/Capture/IIDCCamera.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Dotfield/Camera/IIDC/IIDCCameraError.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

constexpr std::size_t featureCount = DC1394_FEATURE_NUM;

// Feature enums start at DC1394_FEATURE_MIN, so subtracting it gives a zero-based index into
// boundaries_ (featureCount entries); callers must check the range first, as boundaries() does.
std::size_t featureIndex(dc1394feature_t feature) {
    return static_cast<std::size_t>(feature - DC1394_FEATURE_MIN);
}

// A null handle prints "nil", so the diagnostic line shows that no camera was opened.
std::string handleText(const dc1394camera_t* camera) {
    if (camera == nullptr) {
        return "nil";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<const void*>(camera));
    return text;
}

} // namespace

IIDCCamera::IIDCCamera(std::optional<dc1394camera_id_t> cameraID, int orientation)
    : IIDCCamera(cameraID, orientation, Timing{}) {}

IIDCCamera::IIDCCamera(std::optional<dc1394camera_id_t> cameraID, int orientation, Timing timing)
    : clock_(std::move(timing.clock)), pollInterval_(timing.pollInterval),
      serialDispatchQueue_("com.harrowlane.GPUImage.IIDCCameraDispatchQueue", QueueRank::camera),
      use_(std::make_unique<IIDCCameraUse>()), orientation_(orientation), boundaries_(featureCount),
      lastCheckTime_(clock_->now()) {
    context_ = sharedIIDCContext();
    if (!context_) {
        throw Diagnostics::logAndReturnError(IIDCCameraError(IIDCCameraError::Kind::noDevicesConnected));
    }
    backend_ = &context_->backend();
    const std::vector<dc1394camera_id_t> ids = context_->cameraIDs();
    if (ids.empty()) {
        throw Diagnostics::logAndReturnError(IIDCCameraError(IIDCCameraError::Kind::noDevicesConnected));
    }
    // Without an ID the first listed camera is opened. With one, it is opened only when an
    // attached camera matches both guid and unit; otherwise camera_ stays null and the check below
    // throws noMatchingDevice.
    if (!cameraID) {
        camera_ = backend_->cameraNew(context_->context(), ids.front().guid);
    } else {
        const bool attached = std::any_of(ids.begin(), ids.end(), [&](const dc1394camera_id_t& id) {
            return id.guid == cameraID->guid && id.unit == cameraID->unit;
        });
        if (attached) {
            camera_ = backend_->cameraNew(context_->context(), cameraID->guid);
        }
    }
    // Which camera was opened is for whoever diagnoses a camera, not for the operator.
    Diagnostics::printWithContext("Camera: " + handleText(camera_));
    if (camera_ == nullptr) {
        throw Diagnostics::logAndReturnError(IIDCCameraError(IIDCCameraError::Kind::noMatchingDevice));
    }
    backend_->videoGetSupportedModes(camera_, &supportedVideoModes_);
    const auto offers = [this](dc1394video_mode_t mode) {
        // The reported mode count is clamped to the array's capacity, so the search never reads
        // past the modes array.
        const std::uint32_t count = std::min<std::uint32_t>(supportedVideoModes_.num, DC1394_VIDEO_MODE_NUM);
        return std::find(supportedVideoModes_.modes, supportedVideoModes_.modes + count, mode) !=
               supportedVideoModes_.modes + count;
    };
    // Set when the camera offers Format 7 mode 0 but not 1280x960 YUV 4:2:2.
    isBlackflyCamera_ = offers(DC1394_VIDEO_MODE_FORMAT7_0) && !offers(DC1394_VIDEO_MODE_1280x960_YUV422);
    // A throwing constructor runs no destructor, so the opened camera must be freed here before
    // rethrowing.
    try {
        serialDispatchQueue_.sync([this] { backend_->cameraSetPower(camera_, DC1394_ON); });
        serialDispatchQueue_.sync([this] { readFeatureBoundaries(); });
        serialDispatchQueue_.sync([this] { setManualFeatureModes(); });
    } catch (...) {
        freeCameraAfterFailedInit();
        throw;
    }
}

IIDCCamera::~IIDCCamera() {
    disconnect();
    std::unique_ptr<RepeatingTimer> timer;
    // The timer is moved out on the queue but destroyed outside it. Destruction waits for a tick
    // in progress, and a tick calls sync on this same queue, so waiting inside the queue would
    // deadlock.
    serialDispatchQueue_.sync([&] { timer = std::move(dispatchTimer_); });
    timer.reset(); // waits for a watchdog tick in progress
}

void IIDCCamera::freeCameraAfterFailedInit() {
    serialDispatchQueue_.sync([this] {
        backend_->cameraFree(camera_);
        camera_ = nullptr;
    });
    use_.reset();
}

void IIDCCamera::setErrorDuringFrameProcessingCallback(std::function<void()> callback) {
    std::lock_guard lock(callbackMutex_);
    errorDuringFrameProcessingCallback_ = std::move(callback);
}

FeatureBoundaries IIDCCamera::boundaries(dc1394feature_t feature) const {
    // Features outside the enum range get default boundaries instead of an out-of-range index.
    if (feature < DC1394_FEATURE_MIN || feature > DC1394_FEATURE_MAX) {
        return {};
    }
    return boundaries_[featureIndex(feature)];
}

void IIDCCamera::readFeatureBoundaries() {
    auto features = std::make_unique<dc1394featureset_t>();
    // A failed read of the feature set is reported as a disconnected camera; features not in the
    // list below keep default boundaries.
    if (backend_->featureGetAll(camera_, features.get()) != DC1394_SUCCESS) {
        throw Diagnostics::logAndReturnError(IIDCCameraError(IIDCCameraError::Kind::cameraDisconnected));
    }
    for (const dc1394feature_t feature :
         {DC1394_FEATURE_BRIGHTNESS, DC1394_FEATURE_EXPOSURE, DC1394_FEATURE_SHARPNESS,
          DC1394_FEATURE_WHITE_BALANCE, DC1394_FEATURE_SATURATION, DC1394_FEATURE_GAMMA,
          DC1394_FEATURE_SHUTTER, DC1394_FEATURE_GAIN}) {
        FeatureBoundaries& bounds = boundaries_[featureIndex(feature)];
        backend_->featureGetBoundaries(camera_, feature, &bounds.min, &bounds.max);
    }
}

void IIDCCamera::setManualFeatureModes() {
    for (const dc1394feature_t feature :
         {DC1394_FEATURE_BRIGHTNESS, DC1394_FEATURE_SHUTTER, DC1394_FEATURE_EXPOSURE,
          DC1394_FEATURE_SHARPNESS, DC1394_FEATURE_WHITE_BALANCE, DC1394_FEATURE_SATURATION,
          DC1394_FEATURE_GAMMA, DC1394_FEATURE_GAIN}) {
        backend_->featureSetMode(camera_, feature, DC1394_FEATURE_MODE_MANUAL);
    }
}

bool IIDCCamera::isConnected() {
    // State is read on the serial queue because the capture code changes camera_ and the frame
    // fields there.
    return serialDispatchQueue_.sync([this] { return camera_ != nullptr; });
}

FrameSize IIDCCamera::frameSize() {
    return serialDispatchQueue_.sync([this] { return frameSize_; });
}

void IIDCCamera::setFrameSize(FrameSize size) {
    serialDispatchQueue_.sync([&] { frameSize_ = size; });
}

std::size_t IIDCCamera::frameBufferSize() {
    // Zero while there is no staging buffer, for example after disconnectCamera has reset it.
    return serialDispatchQueue_.sync([this] { return frameBytes_ ? frameBytes_->size() : std::size_t{0}; });
}

} // namespace Dotfield
