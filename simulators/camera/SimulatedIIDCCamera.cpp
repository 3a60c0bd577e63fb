/*
 * Simulates an IIDC camera behind libdc1394-shaped calls. Power, video modes, features, Format_7
 * regions and control registers are changed on a profile copied at construction, and a capture
 * ring hands rendered frames to the host. One mutex guards all state; a second lock guards only
 * the pipe write descriptor, so a readiness byte can be written after the main lock is dropped.
 * Frames come from emitFrameLocked, called either on demand through emitFrames or by a background
 * thread paced by the framerate. Frames are made only while the camera is plugged, powered,
 * transmitting, set up for capture and not frozen. The host polls the read end of a nonblocking
 * pipe, and updateReadableLocked keeps one byte in it while a frame or bus reset waits.
 */
#include "simulators/camera/SimulatedIIDCCamera.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace Simulators {

namespace {

// How many of the latest frames frameBytes can still return; older entries are popped from
// recentFrames_ as new ones arrive.
constexpr std::size_t framesKept = 8;
// The only mode treated as scalable; every other mode takes its size and coding from
// fixedModeGeometry.
constexpr dc1394video_mode_t format7Mode = DC1394_VIDEO_MODE_FORMAT7_0;

// Gives the fraction of [min, max] that value reaches. For example, 20 in [10, 50] gives 10 / 40 =
// 0.25. A value below min counts as 0, and an empty or inverted range counts as the middle, 0.5.
float placeInRange(std::uint32_t value, std::uint32_t min, std::uint32_t max) {
    if (max <= min) {
        return 0.5F;
    }
    return static_cast<float>(value - std::min(value, min)) / static_cast<float>(max - min);
}

// Compares raw bytes, which decides whether a cached render still matches the current sensor
// settings.
bool sameSettings(const SensorSettings& a, const SensorSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// The members after profile_ read from profile_, not from the moved-from parameter.
SimulatedIIDCCamera::SimulatedIIDCCamera(SimulatedCameraProfile profile, std::shared_ptr<CameraScene> scene)
    : guid_(profile.guid), unit_(profile.unit), profile_(std::move(profile)), scene_(std::move(scene)),
      mode_(profile_.initialMode), framerate_(profile_.initialFramerate), isoSpeed_(profile_.initialIsoSpeed),
      operationMode_(profile_.initialOperationMode), format7PacketSize_(profile_.recommendedPacketSize) {
    // Started in the body, after every member is initialised; the thread then waits on
    // realTimeChanged_ until real-time streaming can run.
    realTimeThread_ = std::thread([this] { runRealTime(); });
}

SimulatedIIDCCamera::~SimulatedIIDCCamera() {
    {
        // stopping_ is set under the lock so the thread, which checks it while holding the lock,
        // cannot miss the wake-up below.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    realTimeChanged_.notify_all();
    // The thread is joined before the capture is released, so no frame can be emitted into a ring
    // that is being cleared.
    realTimeThread_.join();
    std::lock_guard lock(mutex_);
    releaseCaptureLocked();
}

// ---------------------------------------------------------------- controls

void SimulatedIIDCCamera::setScene(std::shared_ptr<CameraScene> scene) {
    std::lock_guard lock(mutex_);
    scene_ = std::move(scene);
    // Dropping the cached render also drops its noisy variants, so the next frame is rendered from
    // the new scene.
    base_.reset();
}

// The base render is kept; only the noisy copies built from it are cleared, so they are remade
// with the new amplitude and seed.
void SimulatedIIDCCamera::setNoise(int amplitude, std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    noiseAmplitude_ = amplitude;
    noiseSeed_ = seed;
    if (base_) {
        base_->noisy = {};
    }
}

void SimulatedIIDCCamera::setRealTime(bool on) {
    {
        std::lock_guard lock(mutex_);
        realTime_ = on;
    }
    // Notified outside the lock; runRealTime rereads realTime_ when it wakes, so turning it off
    // parks the thread and turning it on starts pacing from now.
    realTimeChanged_.notify_all();
}

// Returns how many frames reached the ring. An attempt fails when the camera is not streaming,
// when the geometry has no bytes, or when no buffer is free; only the last of these counts in
// dropped_.
std::size_t SimulatedIIDCCamera::emitFrames(std::size_t count) {
    std::lock_guard lock(mutex_);
    std::size_t filled = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (emitFrameLocked()) {
            ++filled;
        }
    }
    return filled;
}

void SimulatedIIDCCamera::setFrozen(bool frozen) {
    std::lock_guard lock(mutex_);
    // Freezing makes streamingLocked false, which stops both manual and paced emission; the notify
    // lets the thread park.
    frozen_ = frozen;
    realTimeChanged_.notify_all();
}

void SimulatedIIDCCamera::setDequeueFails(bool fails) {
    std::lock_guard lock(mutex_);
    // Forces captureDequeue to fail while set.
    dequeueFails_ = fails;
}

void SimulatedIIDCCamera::setFeatureGetAllFails(bool fails) {
    std::lock_guard lock(mutex_);
    // Forces featureGetAll to fail while set.
    featureGetAllFails_ = fails;
}

void SimulatedIIDCCamera::setCaptureSetupFails(bool fails) {
    std::lock_guard lock(mutex_);
    // Forces captureSetup to fail while set.
    captureSetupFails_ = fails;
}

void SimulatedIIDCCamera::unplug() {
    // After this, every call wrapped in whilePluggedIn returns DC1394_FAILURE. The lock order is
    // mutex_ then markMutex_, as in captureSetup and releaseCaptureLocked. Only the write end is
    // closed; the ring and read end stay until the capture is stopped or freed.
    std::lock_guard lock(mutex_);
    plugged_ = false;
    std::lock_guard markLock(markMutex_);
    if (writeFd_ >= 0) {
        ::close(writeFd_); // the read end now polls as hung up
        writeFd_ = -1;
    }
}

void SimulatedIIDCCamera::busReset() {
    // Only a running capture gets a bus reset. The next poll dequeue reports success with no frame
    // and clears it.
    std::lock_guard lock(mutex_);
    if (plugged_ && captureHandle_ != nullptr) {
        busResetPending_ = true;
        updateReadableLocked();
    }
}

// Holds mutex_ for the whole operation, so the lambdas passed in read and write members directly.
template <typename Operation> dc1394error_t SimulatedIIDCCamera::whilePluggedIn(Operation operation) {
    std::lock_guard lock(mutex_);
    return plugged_ ? operation() : DC1394_FAILURE;
}

// Checks only the mode argument, not the current mode_, and accepts it only when the profile gives
// Format_7 a nonzero maximum width.
template <typename Operation>
dc1394error_t SimulatedIIDCCamera::withFormat7(dc1394video_mode_t mode, Operation operation) {
    return whilePluggedIn([&] {
        return mode == format7Mode && profile_.format7MaxWidth > 0 ? operation() : DC1394_INVALID_VIDEO_MODE;
    });
}

// ------------------------------------------------------------ observations

bool SimulatedIIDCCamera::isPluggedIn() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

bool SimulatedIIDCCamera::isPowered() const {
    std::lock_guard lock(mutex_);
    return powered_;
}

bool SimulatedIIDCCamera::isTransmitting() const {
    std::lock_guard lock(mutex_);
    return transmitting_;
}

bool SimulatedIIDCCamera::isCaptureSetUp() const {
    std::lock_guard lock(mutex_);
    return captureHandle_ != nullptr;
}

std::size_t SimulatedIIDCCamera::buffersHeldByHost() const {
    // Counts buffers the host has dequeued and not yet enqueued back.
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        ring_.begin(), ring_.end(), [](const Buffer& b) { return b.state == BufferState::held; }));
}

std::size_t SimulatedIIDCCamera::framesWaiting() const {
    std::lock_guard lock(mutex_);
    // waiting_ holds ring indices in the order the frames were emitted.
    return waiting_.size();
}

std::uint64_t SimulatedIIDCCamera::framesEmitted() const {
    std::lock_guard lock(mutex_);
    return emitted_;
}

std::uint64_t SimulatedIIDCCamera::framesDropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

dc1394feature_mode_t SimulatedIIDCCamera::featureMode(dc1394feature_t feature) const {
    std::lock_guard lock(mutex_);
    const SimulatedFeature* f = featureLocked(feature);
    // Features missing from the profile read as manual mode, and as value 0 in featureValue.
    return f != nullptr ? f->mode : DC1394_FEATURE_MODE_MANUAL;
}

std::uint32_t SimulatedIIDCCamera::featureValue(dc1394feature_t feature) const {
    std::lock_guard lock(mutex_);
    const SimulatedFeature* f = featureLocked(feature);
    return f != nullptr ? f->value : 0;
}

std::optional<std::uint32_t> SimulatedIIDCCamera::controlRegister(std::uint64_t offset) const {
    std::lock_guard lock(mutex_);
    // Reads the profile's register map, which setControlRegisters may have changed; an offset not
    // in the map gives nullopt.
    const auto it = profile_.controlRegisters.find(offset);
    if (it == profile_.controlRegisters.end()) {
        return std::nullopt;
    }
    return it->second;
}

dc1394video_mode_t SimulatedIIDCCamera::videoMode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

std::pair<std::uint32_t, std::uint32_t> SimulatedIIDCCamera::imageSize() const {
    std::lock_guard lock(mutex_);
    // Gives 0 x 0 when the current mode has no known geometry.
    const Geometry g = geometryLocked();
    return {g.width, g.height};
}

std::uint32_t SimulatedIIDCCamera::format7PacketSize() const {
    std::lock_guard lock(mutex_);
    return format7PacketSize_;
}

std::optional<std::vector<std::uint8_t>> SimulatedIIDCCamera::frameBytes(std::uint64_t sequence) const {
    std::lock_guard lock(mutex_);
    // Sequence numbers come from emitted_, which dropped frames also advance, so the kept numbers
    // can have gaps. A match returns a copy of the bytes.
    for (const auto& [number, bytes] : recentFrames_) {
        if (number == sequence) {
            return *bytes;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- features

SimulatedFeature* SimulatedIIDCCamera::featureLocked(dc1394feature_t feature) {
    // Linear search through profile_.features; with duplicate ids, the first match wins.
    for (auto& f : profile_.features) {
        if (f.id == feature) {
            return &f;
        }
    }
    return nullptr;
}

const SimulatedFeature* SimulatedIIDCCamera::featureLocked(dc1394feature_t feature) const {
    // Reuses the non-const search and hands back only a const pointer.
    return const_cast<SimulatedIIDCCamera*>(this)->featureLocked(feature);
}

dc1394error_t SimulatedIIDCCamera::setPower(dc1394switch_t power) {
    return whilePluggedIn([&] {
        powered_ = power == DC1394_ON;
        // A power change can start or stop streaming, so the paced thread re-checks.
        realTimeChanged_.notify_all();
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::supportedModes(dc1394video_modes_t* modes) {
    return whilePluggedIn([&] {
        *modes = {};
        // At most DC1394_VIDEO_MODE_NUM modes are reported; any beyond that are not listed.
        modes->num =
            static_cast<std::uint32_t>(std::min<std::size_t>(profile_.modes.size(), DC1394_VIDEO_MODE_NUM));
        std::copy_n(profile_.modes.begin(), modes->num, modes->modes);
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::featureGetAll(dc1394featureset_t* features) {
    // Fills one entry for each libdc1394 feature id, counting up from DC1394_FEATURE_MIN. Ids
    // missing from the profile are marked unavailable and left zeroed, while every profiled
    // feature reports as on and readable.
    std::lock_guard lock(mutex_);
    if (!plugged_ || featureGetAllFails_) {
        return DC1394_FAILURE;
    }
    *features = {};
    for (int i = 0; i < static_cast<int>(DC1394_FEATURE_NUM); ++i) {
        dc1394feature_info_t& info = features->feature[i];
        info.id = static_cast<dc1394feature_t>(DC1394_FEATURE_MIN + i);
        const SimulatedFeature* f = featureLocked(info.id);
        info.available = f != nullptr ? DC1394_TRUE : DC1394_FALSE;
        if (f == nullptr) {
            continue;
        }
        info.readout_capable = DC1394_TRUE;
        info.is_on = DC1394_ON;
        info.current_mode = f->mode;
        info.modes.num = static_cast<std::uint32_t>(f->modes.size());
        std::copy(f->modes.begin(), f->modes.end(), info.modes.modes);
        info.min = f->min;
        info.max = f->max;
        info.value = f->value;
        // BU_value and RV_value carry the value pair that white balance uses as blue and red.
        info.BU_value = f->value;
        info.RV_value = f->secondValue;
    }
    return DC1394_SUCCESS;
}

dc1394error_t SimulatedIIDCCamera::featureBoundaries(dc1394feature_t feature, std::uint32_t* min,
                                                     std::uint32_t* max) {
    return whilePluggedIn([&] {
        const SimulatedFeature* f = featureLocked(feature);
        if (f == nullptr) {
            return DC1394_INVALID_FEATURE;
        }
        *min = f->min;
        *max = f->max;
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::featureSetMode(dc1394feature_t feature, dc1394feature_mode_t mode) {
    // The requested mode must be in the feature's own list of modes.
    return whilePluggedIn([&] {
        SimulatedFeature* f = featureLocked(feature);
        if (f == nullptr) {
            return DC1394_INVALID_FEATURE;
        }
        if (std::find(f->modes.begin(), f->modes.end(), mode) == f->modes.end()) {
            return DC1394_INVALID_FEATURE_MODE;
        }
        if (mode == DC1394_FEATURE_MODE_ONE_PUSH_AUTO) {
            // One adjustment to the middle of the range, then manual again.
            f->value = f->min + (f->max - f->min) / 2;
            f->secondValue = f->value;
            f->mode = DC1394_FEATURE_MODE_MANUAL;
        } else {
            f->mode = mode;
        }
        // Discards the cached render and its noisy copies, so the next frame is rendered afresh.
        base_.reset();
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::featureGetValue(dc1394feature_t feature, std::uint32_t* value) {
    return whilePluggedIn([&] {
        const SimulatedFeature* f = featureLocked(feature);
        // White balance holds two values, so it is read and written only through whiteBalance and
        // setWhiteBalance.
        if (f == nullptr || feature == DC1394_FEATURE_WHITE_BALANCE) {
            return DC1394_INVALID_FEATURE;
        }
        *value = f->value;
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::featureSetValue(dc1394feature_t feature, std::uint32_t value) {
    return whilePluggedIn([&] {
        SimulatedFeature* f = featureLocked(feature);
        if (f == nullptr || feature == DC1394_FEATURE_WHITE_BALANCE) {
            return DC1394_INVALID_FEATURE;
        }
        // Both bounds are inclusive; a value out of range leaves the old one in place. The cached
        // render is not reset here, because emitFrameLocked notices the changed settings through
        // sameSettings.
        if (value < f->min || value > f->max) {
            return DC1394_REQ_VALUE_OUTSIDE_RANGE;
        }
        f->value = value;
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::whiteBalance(std::uint32_t* blue, std::uint32_t* red) {
    std::lock_guard lock(mutex_);
    // value holds blue and secondValue holds red, and both share the feature's one min/max range.
    const SimulatedFeature* f = featureLocked(DC1394_FEATURE_WHITE_BALANCE);
    if (!plugged_ || f == nullptr) {
        return DC1394_FAILURE;
    }
    *blue = f->value;
    *red = f->secondValue;
    return DC1394_SUCCESS;
}

dc1394error_t SimulatedIIDCCamera::setWhiteBalance(std::uint32_t blue, std::uint32_t red) {
    std::lock_guard lock(mutex_);
    SimulatedFeature* f = featureLocked(DC1394_FEATURE_WHITE_BALANCE);
    if (!plugged_ || f == nullptr) {
        return DC1394_FAILURE;
    }
    // Both values are checked before either is written, so one bad value changes neither.
    if (blue < f->min || blue > f->max || red < f->min || red > f->max) {
        return DC1394_REQ_VALUE_OUTSIDE_RANGE;
    }
    f->value = blue;
    f->secondValue = red;
    return DC1394_SUCCESS;
}

// ---------------------------------------------------------- stream settings

namespace {

// A get or set of one plain setting of a plugged-in camera.
template <typename T> dc1394error_t getSetting(bool plugged, const T& setting, T* out) {
    if (!plugged) {
        return DC1394_FAILURE;
    }
    *out = setting;
    return DC1394_SUCCESS;
}

// The plug check comes first, so an unplugged camera reports DC1394_FAILURE even for an invalid
// value; an invalid value leaves the setting unchanged.
template <typename T> dc1394error_t setSetting(bool plugged, bool valid, T& setting, T value) {
    if (!plugged) {
        return DC1394_FAILURE;
    }
    if (!valid) {
        return DC1394_INVALID_ARGUMENT_VALUE;
    }
    setting = value;
    return DC1394_SUCCESS;
}

} // namespace

dc1394error_t SimulatedIIDCCamera::getIsoSpeed(dc1394speed_t* speed) {
    std::lock_guard lock(mutex_);
    return getSetting(plugged_, isoSpeed_, speed);
}

dc1394error_t SimulatedIIDCCamera::setIsoSpeed(dc1394speed_t speed) {
    std::lock_guard lock(mutex_);
    // Accepts any speed between the library's ISO minimum and maximum, inclusive.
    return setSetting(plugged_, speed >= DC1394_ISO_SPEED_MIN && speed <= DC1394_ISO_SPEED_MAX, isoSpeed_,
                      speed);
}

dc1394error_t SimulatedIIDCCamera::getFramerate(dc1394framerate_t* framerate) {
    std::lock_guard lock(mutex_);
    return getSetting(plugged_, framerate_, framerate);
}

dc1394error_t SimulatedIIDCCamera::setFramerate(dc1394framerate_t framerate) {
    std::lock_guard lock(mutex_);
    // A rate is valid when framesPerSecond maps it to a positive number. A new rate takes effect
    // after the interval already being waited out.
    const dc1394error_t status =
        setSetting(plugged_, framesPerSecond(framerate) > 0.0, framerate_, framerate);
    // Notifies even when the set fails; the thread just rereads the same rate.
    realTimeChanged_.notify_all();
    return status;
}

dc1394error_t SimulatedIIDCCamera::getOperationMode(dc1394operation_mode_t* mode) {
    std::lock_guard lock(mutex_);
    return getSetting(plugged_, operationMode_, mode);
}

dc1394error_t SimulatedIIDCCamera::setOperationMode(dc1394operation_mode_t mode) {
    std::lock_guard lock(mutex_);
    // Legacy mode is always allowed, but 1394B only when the profile started in 1394B.
    const bool valid = mode == DC1394_OPERATION_MODE_LEGACY ||
                       (mode == DC1394_OPERATION_MODE_1394B && profile_.initialOperationMode == mode);
    return setSetting(plugged_, valid, operationMode_, mode);
}

dc1394error_t SimulatedIIDCCamera::getVideoMode(dc1394video_mode_t* mode) {
    std::lock_guard lock(mutex_);
    return getSetting(plugged_, mode_, mode);
}

dc1394error_t SimulatedIIDCCamera::setVideoMode(dc1394video_mode_t mode) {
    std::lock_guard lock(mutex_);
    // Only modes in the profile's list are accepted; a new mode changes the geometry, which makes
    // the next frame render again.
    const bool offered =
        std::find(profile_.modes.begin(), profile_.modes.end(), mode) != profile_.modes.end();
    return setSetting(plugged_, offered, mode_, mode);
}

// ------------------------------------------------------------------ format 7

bool SimulatedIIDCCamera::format7RegionFitsLocked(std::uint32_t left, std::uint32_t top, std::uint32_t width,
                                                  std::uint32_t height) const {
    // The width and height must be nonzero, every edge must fall on the profile's unit steps, and
    // the region must fit inside the maximum. The sums are done in 64 bits so they cannot wrap.
    // For example, with a unit of 8 and a maximum width of 640, left 16 and width 624 reach 640
    // and fit, while left 24 reaches 648 and does not.
    const auto& p = profile_;
    return width > 0 && height > 0 && width % p.format7UnitWidth == 0 && height % p.format7UnitHeight == 0 &&
           left % p.format7UnitLeft == 0 && top % p.format7UnitTop == 0 &&
           static_cast<std::uint64_t>(left) + width <= p.format7MaxWidth &&
           static_cast<std::uint64_t>(top) + height <= p.format7MaxHeight;
}

dc1394error_t SimulatedIIDCCamera::format7SetPacketSize(dc1394video_mode_t mode, std::uint32_t packetSize) {
    return withFormat7(mode, [&] {
        // The size must be nonzero, a multiple of 4 and no larger than the profile's maximum.
        if (packetSize == 0 || packetSize > profile_.maximumPacketSize || packetSize % 4 != 0) {
            return DC1394_INVALID_ARGUMENT_VALUE;
        }
        format7PacketSize_ = packetSize;
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::format7SetColorCoding(dc1394video_mode_t mode,
                                                         dc1394color_coding_t coding) {
    return withFormat7(mode, [&] {
        const auto& codings = profile_.format7Codings;
        if (std::find(codings.begin(), codings.end(), coding) == codings.end()) {
            return DC1394_INVALID_COLOR_CODING;
        }
        profile_.format7Coding = coding;
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::format7SetImageSize(dc1394video_mode_t mode, std::uint32_t width,
                                                       std::uint32_t height) {
    return withFormat7(mode, [&] {
        // Checked against the current left and top offsets, which this call does not move.
        if (!format7RegionFitsLocked(format7Left_, format7Top_, width, height)) {
            return DC1394_INVALID_ARGUMENT_VALUE; // the old size stays
        }
        profile_.format7Width = width;
        profile_.format7Height = height;
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::format7GetImageSize(dc1394video_mode_t mode, std::uint32_t* width,
                                                       std::uint32_t* height) {
    return withFormat7(mode, [&] {
        *width = profile_.format7Width;
        *height = profile_.format7Height;
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::format7RecommendedPacketSize(dc1394video_mode_t mode,
                                                                std::uint32_t* packetSize) {
    return withFormat7(mode, [&] {
        *packetSize = profile_.recommendedPacketSize;
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::format7SetRoi(dc1394video_mode_t mode, dc1394color_coding_t coding,
                                                 std::int32_t packetSize, std::int32_t left, std::int32_t top,
                                                 std::int32_t width, std::int32_t height) {
    // Every check runs before any write, so a rejected call leaves coding, packet size and region
    // as they were.
    return withFormat7(mode, [&] {
        const auto& codings = profile_.format7Codings;
        if (std::find(codings.begin(), codings.end(), coding) == codings.end()) {
            return DC1394_INVALID_COLOR_CODING;
        }
        if (left < 0 || top < 0 || width <= 0 || height <= 0 ||
            !format7RegionFitsLocked(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                     static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) {
            return DC1394_INVALID_ARGUMENT_VALUE; // the old region stays
        }
        // Any packet size other than the two special values or a positive number keeps the current
        // size. A positive one must be a multiple of 4 within the maximum; for example, 1000
        // passes and 1002 fails.
        std::uint32_t packet = format7PacketSize_;
        if (packetSize == DC1394_USE_MAX_AVAIL) {
            packet = profile_.maximumPacketSize;
        } else if (packetSize == DC1394_USE_RECOMMENDED) {
            packet = profile_.recommendedPacketSize;
        } else if (packetSize > 0) {
            if (static_cast<std::uint32_t>(packetSize) > profile_.maximumPacketSize || packetSize % 4 != 0) {
                return DC1394_INVALID_ARGUMENT_VALUE;
            }
            packet = static_cast<std::uint32_t>(packetSize);
        }
        profile_.format7Coding = coding;
        format7PacketSize_ = packet;
        format7Left_ = static_cast<std::uint32_t>(left);
        format7Top_ = static_cast<std::uint32_t>(top);
        profile_.format7Width = static_cast<std::uint32_t>(width);
        profile_.format7Height = static_cast<std::uint32_t>(height);
        return DC1394_SUCCESS;
    });
}

// -------------------------------------------------------- control registers

dc1394error_t SimulatedIIDCCamera::getControlRegisters(std::uint64_t offset, std::uint32_t* values,
                                                       std::uint32_t count) {
    // Reads count registers at a 4-byte stride; for example, offset 0x100 with count 3 reads
    // 0x100, 0x104 and 0x108. A missing register fails the call, although values before it have
    // already been written.
    return whilePluggedIn([&] {
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto it = profile_.controlRegisters.find(offset + 4ULL * i);
            if (it == profile_.controlRegisters.end()) {
                return DC1394_FAILURE;
            }
            values[i] = it->second;
        }
        return DC1394_SUCCESS;
    });
}

dc1394error_t SimulatedIIDCCamera::setControlRegisters(std::uint64_t offset, const std::uint32_t* values,
                                                       std::uint32_t count) {
    return whilePluggedIn([&] {
        // Every offset is checked before any write, so a failure stores nothing.
        for (std::uint32_t i = 0; i < count; ++i) {
            if (profile_.controlRegisters.count(offset + 4ULL * i) == 0) {
                return DC1394_FAILURE;
            }
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            profile_.controlRegisters[offset + 4ULL * i] = values[i];
        }
        return DC1394_SUCCESS;
    });
}

// ------------------------------------------------------------------- capture

dc1394error_t SimulatedIIDCCamera::captureSetup(dc1394camera_t* handle, std::uint32_t bufferCount,
                                                std::uint32_t /*flags*/) {
    // The flags argument is ignored. The running-capture check comes before the pipe is made, so
    // the descriptors of an active capture are never replaced.
    std::lock_guard lock(mutex_);
    if (!plugged_ || captureSetupFails_) {
        return DC1394_FAILURE;
    }
    if (captureHandle_ != nullptr) {
        return DC1394_CAPTURE_IS_RUNNING;
    }
    if (bufferCount == 0) {
        return DC1394_INVALID_ARGUMENT_VALUE;
    }
    int fds[2];
    // Nonblocking, so neither writing the mark nor draining it can stall while a lock is held.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        return DC1394_FAILURE;
    }
    readFd_ = fds[0];
    {
        std::lock_guard markLock(markMutex_);
        // Set under markMutex_ because writeMark reads writeFd_ without holding mutex_.
        writeFd_ = fds[1];
    }
    readable_ = false;
    busResetPending_ = false;
    // Every new buffer starts free; the ring size stays fixed until capture is released.
    ring_ = std::vector<Buffer>(bufferCount);
    waiting_.clear();
    captureHandle_ = handle;
    // Capture being set up can start streaming, so the paced thread re-checks.
    realTimeChanged_.notify_all();
    return DC1394_SUCCESS;
}

int SimulatedIIDCCamera::captureFileno() {
    std::lock_guard lock(mutex_);
    // Returns -1 when no capture is set up.
    return readFd_;
}

dc1394error_t SimulatedIIDCCamera::captureDequeue(dc1394capture_policy_t policy,
                                                  dc1394video_frame_t** frame) {
    std::lock_guard lock(mutex_);
    *frame = nullptr;
    if (!plugged_ || dequeueFails_) {
        return DC1394_FAILURE;
    }
    if (captureHandle_ == nullptr) {
        return DC1394_CAPTURE_IS_NOT_SET;
    }
    if (policy != DC1394_CAPTURE_POLICY_POLL) {
        // A simulated ring is never waited on: only polling is offered.
        return DC1394_FUNCTION_NOT_SUPPORTED;
    }
    // A pending bus reset comes before any frame: the call succeeds with no frame and clears the
    // flag, and the frames stay queued.
    if (busResetPending_) {
        busResetPending_ = false;
        updateReadableLocked();
        return DC1394_SUCCESS;
    }
    // An empty queue also succeeds with a null frame, which the caller has to check for.
    if (waiting_.empty()) {
        return DC1394_SUCCESS;
    }
    Buffer& buffer = ring_[waiting_.front()];
    waiting_.pop_front();
    buffer.state = BufferState::held;
    // Counts the frames still queued after this one; for example, with three waiting, the first
    // dequeue reports 2.
    buffer.frame.frames_behind = static_cast<std::uint32_t>(waiting_.size());
    *frame = &buffer.frame;
    updateReadableLocked();
    return DC1394_SUCCESS;
}

dc1394error_t SimulatedIIDCCamera::captureEnqueue(dc1394video_frame_t* frame) {
    std::lock_guard lock(mutex_);
    if (captureHandle_ == nullptr) {
        return DC1394_CAPTURE_IS_NOT_SET;
    }
    for (auto& buffer : ring_) {
        // Only a buffer in this ring that the host currently holds is accepted, so enqueuing the
        // same frame twice fails the second time.
        if (&buffer.frame == frame && buffer.state == BufferState::held) {
            buffer.state = BufferState::free;
            return DC1394_SUCCESS;
        }
    }
    return DC1394_INVALID_ARGUMENT_VALUE;
}

dc1394error_t SimulatedIIDCCamera::captureStop() {
    std::lock_guard lock(mutex_);
    if (captureHandle_ == nullptr) {
        return DC1394_CAPTURE_IS_NOT_SET;
    }
    // Releases the capture the same way handleFreed and the destructor do.
    releaseCaptureLocked();
    return DC1394_SUCCESS;
}

dc1394error_t SimulatedIIDCCamera::setTransmission(dc1394switch_t power) {
    return whilePluggedIn([&] {
        // Transmission is one of the streaming conditions, so the paced thread is woken to
        // re-check.
        transmitting_ = power == DC1394_ON;
        realTimeChanged_.notify_all();
        return DC1394_SUCCESS;
    });
}

void SimulatedIIDCCamera::handleFreed(dc1394camera_t* handle) {
    std::lock_guard lock(mutex_);
    // Only the handle the capture was set up with releases it; any other handle is ignored.
    if (captureHandle_ == handle) {
        releaseCaptureLocked();
    }
}

void SimulatedIIDCCamera::releaseCaptureLocked() {
    // The caller holds mutex_. Both ends are closed, and the owed-mark and bus-reset flags are
    // cleared, so a later captureSetup starts clean.
    if (readFd_ >= 0) {
        ::close(readFd_);
    }
    readFd_ = -1;
    {
        std::lock_guard markLock(markMutex_);
        if (writeFd_ >= 0) {
            ::close(writeFd_);
        }
        writeFd_ = -1;
    }
    readable_ = false;
    markOwed_ = false;
    busResetPending_ = false;
    ring_.clear();
    waiting_.clear();
    captureHandle_ = nullptr;
}

void SimulatedIIDCCamera::updateReadableLocked() {
    // readable_ records whether a byte should sit in the pipe, and at most one byte is ever
    // written, so the pipe cannot fill. The byte is written when something starts waiting and
    // drained when nothing waits.
    const bool wanted = !waiting_.empty() || busResetPending_;
    if (wanted && !readable_ && writeFd_ >= 0) {
        // While the paced thread emits, the byte is only noted as owed; runRealTime writes it
        // after dropping the lock.
        if (deferMark_) {
            readable_ = true;
            markOwed_ = true;
            return;
        }
        readable_ = writeMark();
    } else if (!wanted && readable_ && readFd_ >= 0) {
        char mark = 0;
        // When no byte is there yet, as with a mark still owed, readable_ stays true so a later
        // call drains it.
        readable_ = ::read(readFd_, &mark, 1) != 1;
    }
}

SimulatedIIDCCamera::Geometry SimulatedIIDCCamera::geometryLocked() const {
    Geometry g;
    // Format_7 uses the profile's current region size and coding.
    if (mode_ == format7Mode) {
        g.width = profile_.format7Width;
        g.height = profile_.format7Height;
        g.coding = profile_.format7Coding;
    } else if (!fixedModeGeometry(mode_, g.width, g.height, g.coding)) {
        // A mode without known geometry gives all zeros, which emitFrameLocked rejects through a
        // zero byte count.
        g = {};
    }
    return g;
}

SensorSettings SimulatedIIDCCamera::sensorSettingsLocked() const {
    // Each setting is its feature's place in its range, and missing features sit at the middle,
    // 0.5. For white balance, blue comes from value and red from secondValue.
    auto place = [this](dc1394feature_t feature, bool second = false) {
        const SimulatedFeature* f = featureLocked(feature);
        return f == nullptr ? 0.5F : placeInRange(second ? f->secondValue : f->value, f->min, f->max);
    };
    SensorSettings s;
    s.brightness = place(DC1394_FEATURE_BRIGHTNESS);
    s.exposure = place(DC1394_FEATURE_EXPOSURE);
    s.shutter = place(DC1394_FEATURE_SHUTTER);
    s.gain = place(DC1394_FEATURE_GAIN);
    s.saturation = place(DC1394_FEATURE_SATURATION);
    s.gamma = place(DC1394_FEATURE_GAMMA);
    s.whiteBalanceBlue = place(DC1394_FEATURE_WHITE_BALANCE);
    s.whiteBalanceRed = place(DC1394_FEATURE_WHITE_BALANCE, true);
    return s;
}

bool SimulatedIIDCCamera::streamingLocked() const {
    // All five conditions must hold before emitFrameLocked makes a frame or the paced thread runs.
    return plugged_ && powered_ && transmitting_ && captureHandle_ != nullptr && !frozen_;
}

bool SimulatedIIDCCamera::emitFrameLocked() {
    if (!streamingLocked()) {
        return false;
    }
    // Features under the camera's own control settle: a step a frame toward
    // the middle of their range, where the picture is as the scene gives it,
    // and then they hold.
    for (auto& f : profile_.features) {
        if (f.mode == DC1394_FEATURE_MODE_AUTO) {
            // The step runs even when the frame is later dropped for lack of a free buffer. For
            // example, in [0, 100] the middle is 50, so 47 becomes 48, 53 becomes 52, and 50
            // stays.
            const std::uint32_t middle = f.min + (f.max - f.min) / 2;
            for (std::uint32_t* value : {&f.value, &f.secondValue}) {
                *value = *value < middle ? *value + 1 : *value > middle ? *value - 1 : *value;
            }
        }
    }
    const Geometry geometry = geometryLocked();
    const std::size_t byteCount = frameByteCount(geometry.width, geometry.height, geometry.coding);
    // Checked before the sequence advances, so a mode without geometry uses no sequence number.
    if (byteCount == 0) {
        return false;
    }
    // Advanced before looking for a free buffer, so dropped frames also use numbers.
    const std::uint64_t sequence = ++emitted_;
    const auto free = std::find_if(ring_.begin(), ring_.end(),
                                   [](const Buffer& b) { return b.state == BufferState::free; });
    if (free == ring_.end()) {
        ++dropped_;
        return false;
    }
    // The scene is rendered again only when what the camera films changed.
    const SensorSettings settings = sensorSettingsLocked();
    // The scene's state vector is part of the cache key; any change in it forces a new render.
    std::vector<double> sceneState = scene_->state();
    if (!base_ || base_->geometry.width != geometry.width || base_->geometry.height != geometry.height ||
        base_->geometry.coding != geometry.coding || base_->scene != scene_.get() ||
        !sameSettings(base_->settings, settings) || base_->sceneState != sceneState) {
        base_ = RenderedBase{geometry, settings, scene_.get(), std::move(sceneState),
                             renderFrame(scene_->render(geometry.width, geometry.height), geometry.width,
                                         geometry.height, settings, geometry.coding)};
    }
    // Each base render keeps a cycle of noisy copies indexed by sequence modulo noisePatterns.
    // Each copy's seed mixes in its pattern index, so a copy is built once and then reused.
    const std::uint64_t pattern = sequence % noisePatterns;
    FrameBytes& noisy = base_->noisy[pattern];
    if (!noisy) {
        // Noise goes onto a copy, so the base bytes stay clean for the other patterns.
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(base_->bytes);
        addNoise(*bytes, noiseAmplitude_, noiseSeed_ ^ (pattern * 0x100000001B3ULL));
        noisy = std::move(bytes);
    }
    Buffer& buffer = *free;
    // The bytes are shared with the cache and recentFrames_, so the image outlives a later
    // re-render while the buffer holds it.
    buffer.bytes = noisy;
    buffer.state = BufferState::waiting;

    dc1394video_frame_t& frame = buffer.frame;
    // Clears every field left from the buffer's previous frame.
    frame = {};
    // libdc1394's frame record has no const image; the host never writes it.
    frame.image = const_cast<std::uint8_t*>(buffer.bytes->data());
    frame.size[0] = geometry.width;
    frame.size[1] = geometry.height;
    frame.position[0] = mode_ == format7Mode ? format7Left_ : 0;
    frame.position[1] = mode_ == format7Mode ? format7Top_ : 0;
    frame.color_coding = geometry.coding;
    frame.yuv_byte_order = DC1394_BYTE_ORDER_UYVY;
    frame.data_depth = geometry.coding == DC1394_COLOR_CODING_MONO16 ? 16 : 8;
    // Bytes per row; for example, 614400 bytes over 480 rows gives 1280.
    frame.stride = static_cast<std::uint32_t>(byteCount / geometry.height);
    frame.video_mode = mode_;
    frame.total_bytes = byteCount;
    frame.image_bytes = static_cast<std::uint32_t>(byteCount);
    frame.packet_size = format7PacketSize_;
    // Wall-clock microseconds since the epoch, taken when the frame is queued.
    frame.timestamp = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count());
    frame.camera = captureHandle_;
    // The ring index doubles as the frame id and is what waiting_ queues.
    frame.id = static_cast<std::uint32_t>(free - ring_.begin());
    frame.allocated_image_bytes = buffer.bytes->capacity();
    waiting_.push_back(frame.id);

    recentFrames_.emplace_back(sequence, buffer.bytes);
    if (recentFrames_.size() > framesKept) {
        recentFrames_.pop_front();
    }
    // Signals readiness only after the frame is fully filled in and queued.
    updateReadableLocked();
    return true;
}

// The descriptor's own lock, not the camera's: a mark written after the
// camera's lock is released cannot meet a descriptor being closed.
bool SimulatedIIDCCamera::writeMark() {
    std::lock_guard markLock(markMutex_);
    const char mark = 1;
    // Returns false when the descriptor is closed or the nonblocking write does not take the byte.
    return writeFd_ >= 0 && ::write(writeFd_, &mark, 1) == 1;
}

void SimulatedIIDCCamera::runRealTime() {
    ::pthread_setname_np(::pthread_self(), "sim-camera");
    using Clock = std::chrono::steady_clock;
    // The loop holds mutex_ except while waiting and while writing an owed mark.
    std::unique_lock lock(mutex_);
    Clock::time_point next = Clock::now();
    while (!stopping_) {
        const double rate = framesPerSecond(framerate_);
        if (!realTime_ || !streamingLocked() || rate <= 0.0) {
            // Idle until real time is on, streaming holds and the rate is positive. Pacing then
            // restarts from now, so time spent idle is never made up.
            realTimeChanged_.wait(lock);
            next = Clock::now();
            continue;
        }
        if (Clock::now() < next) {
            // After a timed wait the loop rechecks every condition, so a change made during the
            // wait takes effect before the next frame.
            realTimeChanged_.wait_until(lock, next);
            continue;
        }
        // The host wakes on the mark and at once asks for the frame: marked
        // under the lock, it would mostly find the lock still held and sleep
        // once more on it. A mark that is late this way only ever wakes the
        // host once for nothing (it then finds no frame), as a bus reset does.
        deferMark_ = true;
        emitFrameLocked();
        deferMark_ = false;
        if (std::exchange(markOwed_, false)) {
            lock.unlock();
            writeMark();
            lock.lock();
        }
        const auto interval =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        next += interval;
        // Being more than a whole interval behind restarts the schedule from now.
        if (next < Clock::now()) {
            next = Clock::now() + interval; // a late frame does not make a burst
        }
    }
}

} // namespace Simulators
