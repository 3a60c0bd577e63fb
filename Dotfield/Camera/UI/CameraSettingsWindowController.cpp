/*
 * Holds the camera settings and carries each change to the settings store, the camera and the
 * window. Values the camera keeps (gamma, sharpness, saturation, white balance) are read back from
 * the camera. Gain, brightness and exposure are also kept in atomic fields, so they outlive a
 * camera and reach the next one through initializeCameraSettings(). Every write goes through
 * changeFeature, which stores the value, skips a queued value the current camera was already sent,
 * and then announces it. Announcements from other threads are folded into at most one pending post
 * to the main queue. The bounds for gain, brightness and exposure come from the camera or from
 * fixed values, chosen by the camera type, which is guessed from the video modes the camera
 * supports.
 */
#include "Dotfield/Camera/UI/CameraSettingsWindowController.hpp"

#include <cmath>
#include <limits>

#include "Dotfield/Camera/Capture/IIDCCamera.hpp"
#include "Dotfield/Camera/Stages/LowPassFilter.hpp"
#include "Dotfield/Camera/UI/CameraSettingsWindow.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/WindowPresenter.hpp"

namespace Dotfield {

namespace {

constexpr std::uint32_t defaultGainMaximum = 1024;
constexpr std::uint32_t unibrainBrightnessMaximum = 511;
constexpr double unibrainLightingScaleFactor = 20.0;
constexpr double pointGreyLightingScaleFactor = 6.5;

// A stored gain, brightness or exposure; one the field cannot hold counts as missing.
std::uint32_t storedFeatureValue(const UserDefaults& defaults, const char* key) {
    // Missing, negative, or above the 32-bit unsigned maximum gives 0; a stored -5 reads as 0.
    const auto stored = defaults.integerForKey(key);
    if (!stored || *stored < 0 || *stored > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) {
        return 0;
    }
    return static_cast<std::uint32_t>(*stored);
}

} // namespace

CameraSettingsWindowController::CameraSettingsWindowController(std::shared_ptr<UserDefaults> userDefaults,
                                                               QObject* parent)
    : QObject(parent), userDefaults_(std::move(userDefaults)) {
    areAutomaticCameraSettingsShown_ =
        userDefaults_->boolForKey("areAutomaticCameraSettingsShown").value_or(true);
    const double target = userDefaults_->doubleForKey("targetLuminance").value_or(0.5);
    // A missing or non-finite stored target falls back to 0.5.
    targetLuminance_ = std::isfinite(target) ? target : 0.5;
    gain_ = storedFeatureValue(*userDefaults_, "gain");
    brightness_ = storedFeatureValue(*userDefaults_, "brightness");
    exposure_ = storedFeatureValue(*userDefaults_, "exposure");
}

CameraSettingsWindowController::~CameraSettingsWindowController() {
    delete window_;
}

void CameraSettingsWindowController::setCamera(std::shared_ptr<IIDCCamera> camera,
                                               std::shared_ptr<LowPassFilter> denoiseFilter) {
    {
        std::scoped_lock lock(sentMutex_, mutex_);
        // A different camera (or none) empties the record of sent values, so the new camera is
        // sent every queued value again; handing over the same camera keeps the record. Both
        // mutexes are taken together with scoped_lock, which avoids deadlock whatever order other
        // code takes them in.
        if (camera_ != camera) {
            sentToCamera_.clear();
        }
        camera_ = std::move(camera);
        denoiseFilter_ = std::move(denoiseFilter);
    }
    announceChange();
}

std::shared_ptr<IIDCCamera> CameraSettingsWindowController::camera() const {
    std::lock_guard lock(mutex_);
    return camera_;
}

std::shared_ptr<LowPassFilter> CameraSettingsWindowController::denoiseFilter() const {
    std::lock_guard lock(mutex_);
    return denoiseFilter_;
}

void CameraSettingsWindowController::initializeCameraSettings() {
    const auto current = camera();
    if (current == nullptr) {
        return;
    }
    // These calls go straight to the camera rather than through changeFeature, so they change
    // neither the stored settings nor the record of sent values.
    current->setBrightness(brightness());
    current->setGain(gain());
    current->setWhiteBalance({current->whiteBalance().blue, current->whiteBalance().red});
    current->setSaturation(current->saturation());
    current->setGamma(current->gamma());
    current->setSharpness(current->sharpness());
    // The stored exposure drives setExposure on a CameraType::unibrain camera and setShutter on
    // any other.
    if (cameraType() == CameraType::unibrain) {
        current->setExposure(exposure());
    } else {
        current->setShutter(exposure());
    }
    announceChange();
}

CameraSettingsWindow& CameraSettingsWindowController::window() {
    if (window_ == nullptr) {
        window_ = new CameraSettingsWindow(*this);
        // The pane is chosen at once and without animation, so a new window opens on the pane the
        // settings name.
        displayAutomaticControls(false);
    }
    return *window_;
}

void CameraSettingsWindowController::showWindow() {
    auto& shown = window();
    shown.refresh();
    showPanel(shown);
}

void CameraSettingsWindowController::displayAutomaticControls(bool animated) {
    if (window_ != nullptr) {
        window_->showPane(areAutomaticCameraSettingsShown() ? CameraSettingsWindow::Pane::automatic
                                                            : CameraSettingsWindow::Pane::custom,
                          animated);
    }
}

CameraSettingsWindowController::CameraType CameraSettingsWindowController::cameraType() const {
    const auto current = camera();
    // Without a camera the type is CameraType::unibrain, which also settles the lighting factor
    // and the bounds.
    if (current == nullptr) {
        return CameraType::unibrain;
    }
    // Format7_0 without 1280x960 YUV422 means blackfly; 1280x960 YUV422 means flea2, whether or
    // not Format7_0 is there; neither means unibrain.
    if (current->supportsVideoMode(DC1394_VIDEO_MODE_FORMAT7_0) &&
        !current->supportsVideoMode(DC1394_VIDEO_MODE_1280x960_YUV422)) {
        return CameraType::blackfly;
    }
    if (current->supportsVideoMode(DC1394_VIDEO_MODE_1280x960_YUV422)) {
        return CameraType::flea2;
    }
    return CameraType::unibrain;
}

double CameraSettingsWindowController::cameraLightingScaleFactor() const {
    return cameraType() == CameraType::unibrain ? unibrainLightingScaleFactor : pointGreyLightingScaleFactor;
}

// Features the camera keeps: read from it, stored and written on change.

std::uint32_t CameraSettingsWindowController::gamma() const {
    return readCamera([](IIDCCamera& c) { return c.gamma(); });
}

void CameraSettingsWindowController::setGamma(std::uint32_t value) {
    changeFeature("gamma", value, [value](IIDCCamera& c) { c.setGamma(value); });
}

std::uint32_t CameraSettingsWindowController::sharpness() const {
    return readCamera([](IIDCCamera& c) { return c.sharpness(); });
}

void CameraSettingsWindowController::setSharpness(std::uint32_t value) {
    changeFeature("sharpness", value, [value](IIDCCamera& c) { c.setSharpness(value); });
}

std::uint32_t CameraSettingsWindowController::saturation() const {
    return readCamera([](IIDCCamera& c) { return c.saturation(); });
}

void CameraSettingsWindowController::setSaturation(std::uint32_t value) {
    changeFeature("saturation", value, [value](IIDCCamera& c) { c.setSaturation(value); });
}

std::uint32_t CameraSettingsWindowController::whiteBalanceBlue() const {
    return readCamera([](IIDCCamera& c) { return c.whiteBalance().blue; });
}

void CameraSettingsWindowController::setWhiteBalanceBlue(std::uint32_t value) {
    // White balance is set as a pair, so the camera's current pair is read first and only one half
    // is replaced.
    changeFeature("whiteBalanceU", value, [value](IIDCCamera& c) {
        auto pair = c.whiteBalance();
        pair.blue = value;
        c.setWhiteBalance(pair);
    }, Apply::afterReading);
}

std::uint32_t CameraSettingsWindowController::whiteBalanceRed() const {
    return readCamera([](IIDCCamera& c) { return c.whiteBalance().red; });
}

void CameraSettingsWindowController::setWhiteBalanceRed(std::uint32_t value) {
    changeFeature("whiteBalanceV", value, [value](IIDCCamera& c) {
        auto pair = c.whiteBalance();
        pair.red = value;
        c.setWhiteBalance(pair);
    }, Apply::afterReading);
}

// Features kept here: stored, then sent to the camera (any thread).

void CameraSettingsWindowController::setGain(std::uint32_t value) {
    gain_ = value;
    changeFeature("gain", value, [value](IIDCCamera& c) { c.setGain(value); });
}

void CameraSettingsWindowController::setBrightness(std::uint32_t value) {
    brightness_ = value;
    changeFeature("brightness", value, [value](IIDCCamera& c) { c.setBrightness(value); });
}

void CameraSettingsWindowController::setExposure(std::uint32_t value) {
    exposure_ = value;
    // The camera type is taken now, so the value goes to setExposure or setShutter according to
    // the camera in use at the time of this call.
    const bool unibrain = cameraType() == CameraType::unibrain;
    changeFeature("exposure", value, [value, unibrain](IIDCCamera& c) {
        if (unibrain) {
            c.setExposure(value);
        } else {
            c.setShutter(value);
        }
    });
}

void CameraSettingsWindowController::setTargetLuminance(double value) {
    targetLuminance_ = value;
    userDefaults_->setDouble(value, "targetLuminance");
    announceChange();
}

double CameraSettingsWindowController::denoiseFilterStrength() const {
    const auto filter = denoiseFilter();
    // Reads 0 when the camera window has no denoise stage.
    return filter ? static_cast<float>(filter->strength()) : 0.0;
}

void CameraSettingsWindowController::setDenoiseFilterStrength(double value) {
    userDefaults_->setDouble(value, "denoiseFilterStrength");
    if (const auto filter = denoiseFilter()) {
        // The filter itself clamps the strength to 0..1 and turns a non-finite value into 0.
        filter->setStrength(static_cast<float>(value));
    }
    announceChange();
}

void CameraSettingsWindowController::setAreAutomaticCameraSettingsShown(bool shown) {
    areAutomaticCameraSettingsShown_ = shown;
    userDefaults_->setBool(shown, "areAutomaticCameraSettingsShown");
    displayAutomaticControls(true);
    announceChange();
}

// Bounds, from the camera; 0 without one.

std::uint32_t CameraSettingsWindowController::gammaMin() const {
    return readCamera([](IIDCCamera& c) { return c.gammaMin(); });
}
std::uint32_t CameraSettingsWindowController::gammaMax() const {
    return readCamera([](IIDCCamera& c) { return c.gammaMax(); });
}
std::uint32_t CameraSettingsWindowController::sharpnessMin() const {
    return readCamera([](IIDCCamera& c) { return c.sharpnessMin(); });
}
std::uint32_t CameraSettingsWindowController::sharpnessMax() const {
    return readCamera([](IIDCCamera& c) { return c.sharpnessMax(); });
}
std::uint32_t CameraSettingsWindowController::saturationMin() const {
    return readCamera([](IIDCCamera& c) { return c.saturationMin(); });
}
std::uint32_t CameraSettingsWindowController::saturationMax() const {
    return readCamera([](IIDCCamera& c) { return c.saturationMax(); });
}
std::uint32_t CameraSettingsWindowController::whiteBalanceMin() const {
    return readCamera([](IIDCCamera& c) { return c.whiteBalanceMin(); });
}
std::uint32_t CameraSettingsWindowController::whiteBalanceMax() const {
    return readCamera([](IIDCCamera& c) { return c.whiteBalanceMax(); });
}

// The gain, brightness and exposure bounds depend on the camera type.

std::uint32_t CameraSettingsWindowController::gainMin() const {
    return readCamera(
        [this](IIDCCamera& c) { return cameraType() == CameraType::unibrain ? c.gainMin() : 0; });
}

std::uint32_t CameraSettingsWindowController::gainMax() const {
    return readCamera([this](IIDCCamera& c) {
        return cameraType() == CameraType::unibrain ? c.gainMax() : defaultGainMaximum;
    });
}

std::uint32_t CameraSettingsWindowController::brightnessMin() const {
    // Brightness runs the other way round: CameraType::unibrain gets a fixed 0 to 511, and any
    // other type gets the camera's own range.
    return readCamera(
        [this](IIDCCamera& c) { return cameraType() == CameraType::unibrain ? 0 : c.brightnessMin(); });
}

std::uint32_t CameraSettingsWindowController::brightnessMax() const {
    return readCamera([this](IIDCCamera& c) {
        return cameraType() == CameraType::unibrain ? unibrainBrightnessMaximum : c.brightnessMax();
    });
}

std::uint32_t CameraSettingsWindowController::exposureMin() const {
    return readCamera([this](IIDCCamera& c) {
        // Exposure bounds come from the camera's exposure feature on CameraType::unibrain and from
        // its shutter on any other type, matching what setExposure writes.
        return cameraType() == CameraType::unibrain ? c.exposureMin() : c.shutterMin();
    });
}

std::uint32_t CameraSettingsWindowController::exposureMax() const {
    return readCamera([this](IIDCCamera& c) {
        return cameraType() == CameraType::unibrain ? c.exposureMax() : c.shutterMax();
    });
}

void CameraSettingsWindowController::changeFeature(const char* key, std::uint32_t value,
                                                   const std::function<void(IIDCCamera&)>& apply, Apply how) {
    // The value is stored first, even without a camera, so the next camera gets it through the
    // settings.
    userDefaults_->setInteger(value, key);
    if (how == Apply::afterReading) {
        // Not under the lock: the read waits for the camera queue, whose
        // frame may be adjusting the exposure through here.
        {
            std::lock_guard lock(sentMutex_);
            sentToCamera_.erase(std::string(key));
        }
        if (const auto current = camera()) {
            apply(*current);
        }
    } else {
        // sentMutex_ stays held while the value is applied, so values written from different
        // threads reach the camera in the order they are recorded.
        std::lock_guard lock(sentMutex_);
        if (const auto current = camera()) {
            const auto sent = sentToCamera_.find(std::string_view(key));
            // When the automatic exposure writes gain 300 and the camera was last sent 300,
            // nothing is sent and no change is announced; the stored value is still written.
            if (sent != sentToCamera_.end() && sent->second == value) {
                return; // the camera has it already
            }
            apply(*current);
            // The value is recorded only once it has been applied to a camera, so with no camera
            // nothing is recorded.
            sentToCamera_.insert_or_assign(key, value);
        }
    }
    announceChange();
}

void CameraSettingsWindowController::announceChange() {
    // On the main thread the signal is emitted at once; from any other thread it is posted to the
    // main queue.
    if (MainQueue::main().isCurrent()) {
        emit settingsChanged();
        return;
    }
    // One announcement waits at a time: the automatic exposure changes three
    // values per adjustment, and the window reads them all anyway.
    if (changeAnnouncementPending_.exchange(true)) {
        return;
    }
    // Only a weak pointer goes into the posted work; if the controller is destroyed before the
    // work runs, lock() fails and the controller is not touched.
    std::weak_ptr<int> alive = alive_;
    MainQueue::main().async([this, alive] {
        if (alive.lock()) {
            // The flag is cleared before emitting, so a change made after this point posts a new
            // announcement rather than being lost.
            changeAnnouncementPending_ = false;
            emit settingsChanged();
        }
    });
}

} // namespace Dotfield
