/*
 * Drives a simulated IIDC camera through SimulatedIIDCBus the way a libdc1394 user would, checking
 * the capture ring, polling, faults, format-7 regions, features, render caching, the control
 * register, the VGA kind and the bus's call log. The fixture plugs in a camera under one GUID and
 * opens a context and a camera handle on it. capture then powers the camera, sets up capture and
 * turns transmission on, and TearDown frees the handle and context and expects the bus to report
 * none still open. Tests compare what the bus returns with the camera's own observations.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <functional>

#include "simulators/camera/SimulatedIIDCBus.hpp"

namespace {

using Simulators::SimulatedCameraKind;
using Simulators::SimulatedIIDCBus;

// A bus with one camera of the kind opened through it, capturing.
class SimulatedCameraTest : public ::testing::Test {
  protected:
    // The same GUID is used to plug in and to open, so cameraNew finds this camera.
    void open(SimulatedCameraKind kind = SimulatedCameraKind::format7WithoutMode79) {
        camera = bus.plugIn(kind, 0xC0FFEE);
        context = bus.newContext();
        handle = bus.cameraNew(context, 0xC0FFEE);
        ASSERT_NE(handle, nullptr);
    }
    // Power, then capture setup, then transmission; the frozen test shows that frames need all
    // three.
    void capture(std::uint32_t buffers) {
        ASSERT_EQ(bus.cameraSetPower(handle, DC1394_ON), DC1394_SUCCESS);
        ASSERT_EQ(bus.captureSetup(handle, buffers, DC1394_CAPTURE_FLAGS_DEFAULT), DC1394_SUCCESS);
        ASSERT_EQ(bus.videoSetTransmission(handle, DC1394_ON), DC1394_SUCCESS);
    }
    // Both counts must be zero, so a test that opens extra handles or contexts has to free them
    // itself.
    void TearDown() override {
        if (handle != nullptr) {
            bus.cameraFree(handle);
        }
        if (context != nullptr) {
            bus.freeContext(context);
        }
        EXPECT_EQ(bus.openHandleCount(), 0U);
        EXPECT_EQ(bus.openContextCount(), 0U);
    }
    // A timeout of 0 makes poll only look, without waiting: the result is revents when the
    // descriptor is ready and 0 otherwise.
    short pollEvents() {
        pollfd watched{bus.captureGetFileno(handle), POLLIN, 0};
        return ::poll(&watched, 1, 0) == 1 ? watched.revents : 0;
    }
    // The poll policy returns at once; when nothing waits, the call still succeeds but leaves the
    // frame null.
    dc1394video_frame_t* dequeue() {
        dc1394video_frame_t* frame = nullptr;
        EXPECT_EQ(bus.captureDequeue(handle, DC1394_CAPTURE_POLICY_POLL, &frame), DC1394_SUCCESS);
        return frame;
    }

    SimulatedIIDCBus bus;
    std::shared_ptr<Simulators::SimulatedIIDCCamera> camera;
    dc1394_t* context = nullptr;
    dc1394camera_t* handle = nullptr;
};

TEST_F(SimulatedCameraTest, RingCountsFramesBehindDropsWhenFullAndPollsReadableWhileFramesWait) {
    open();
    capture(3);
    EXPECT_EQ(pollEvents(), 0);
    // Three buffers take three frames; the fourth finds the ring full and is dropped.
    EXPECT_EQ(camera->emitFrames(4), 3U);
    EXPECT_EQ(camera->framesDropped(), 1U);
    EXPECT_EQ(pollEvents(), POLLIN);

    dc1394video_frame_t* first = dequeue();
    ASSERT_NE(first, nullptr);
    // frames_behind counts the frames still waiting after this one: 2, then 1, then 0.
    EXPECT_EQ(first->frames_behind, 2U);
    // YUV422 takes 2 bytes per pixel: 640 × 480 × 2 = 614400.
    EXPECT_EQ(first->image_bytes, 640U * 480U * 2U);
    EXPECT_EQ(first->color_coding, DC1394_COLOR_CODING_YUV422);
    EXPECT_EQ(std::vector<std::uint8_t>(first->image, first->image + first->image_bytes),
              *camera->frameBytes(1));
    EXPECT_EQ(dequeue()->frames_behind, 1U);
    EXPECT_EQ(dequeue()->frames_behind, 0U);
    EXPECT_EQ(pollEvents(), 0);
    EXPECT_EQ(dequeue(), nullptr);
    // All three buffers are now held by the host, so the ring has no free buffer until one is
    // given back.
    EXPECT_EQ(camera->buffersHeldByHost(), 3U);

    // Giving the first frame back frees one buffer, so the next emitted frame fits.
    EXPECT_EQ(bus.captureEnqueue(handle, first), DC1394_SUCCESS);
    EXPECT_EQ(bus.captureEnqueue(handle, first), DC1394_INVALID_ARGUMENT_VALUE) << "given back twice";
    EXPECT_EQ(camera->emitFrames(1), 1U);
    EXPECT_EQ(bus.captureStop(handle), DC1394_SUCCESS);
    // After captureStop the descriptor is closed and reported as -1.
    EXPECT_EQ(bus.captureGetFileno(handle), -1);
}

TEST_F(SimulatedCameraTest, BusResetWakesOnceWithoutAFrameAndUnplugHangsUp) {
    open();
    capture(4);
    // A reset makes the descriptor readable though no frame waits, and the dequeue that follows
    // consumes it.
    bus.busReset();
    EXPECT_EQ(pollEvents(), POLLIN);
    EXPECT_EQ(dequeue(), nullptr);
    EXPECT_EQ(pollEvents(), 0);

    bus.unplug(camera);
    // After the unplug the descriptor hangs up, every later call fails, and enumeration no longer
    // lists the camera.
    EXPECT_NE(pollEvents() & POLLHUP, 0);
    dc1394video_frame_t* frame = nullptr;
    EXPECT_EQ(bus.captureDequeue(handle, DC1394_CAPTURE_POLICY_POLL, &frame), DC1394_FAILURE);
    EXPECT_EQ(bus.cameraSetPower(handle, DC1394_OFF), DC1394_FAILURE);
    dc1394camera_list_t* list = nullptr;
    ASSERT_EQ(bus.cameraEnumerate(context, &list), DC1394_SUCCESS);
    EXPECT_EQ(list->num, 0U);
    bus.cameraFreeList(list);
    EXPECT_EQ(bus.captureStop(handle), DC1394_SUCCESS) << "the descriptor is released after an unplug";
}

TEST_F(SimulatedCameraTest, NoFramesWithoutPowerTransmissionOrWhileFrozen) {
    open();
    // Capture is set up and transmission turned on before power, so power is the only thing
    // missing for the first emit.
    ASSERT_EQ(bus.captureSetup(handle, 4, DC1394_CAPTURE_FLAGS_DEFAULT), DC1394_SUCCESS);
    ASSERT_EQ(bus.videoSetTransmission(handle, DC1394_ON), DC1394_SUCCESS);
    EXPECT_EQ(camera->emitFrames(1), 0U) << "unpowered";
    ASSERT_EQ(bus.cameraSetPower(handle, DC1394_ON), DC1394_SUCCESS);
    ASSERT_EQ(bus.videoSetTransmission(handle, DC1394_OFF), DC1394_SUCCESS);
    EXPECT_EQ(camera->emitFrames(1), 0U) << "not transmitting";
    ASSERT_EQ(bus.videoSetTransmission(handle, DC1394_ON), DC1394_SUCCESS);
    // Freezing alone stops frames; once unfrozen with everything else on, the camera makes one.
    camera->setFrozen(true);
    EXPECT_EQ(camera->emitFrames(1), 0U);
    camera->setFrozen(false);
    EXPECT_EQ(camera->emitFrames(1), 1U);
}

TEST_F(SimulatedCameraTest, Format7RegionOffTheGridOrTooLargeIsRefusedAndTheOldOneKept) {
    open();
    // Each case is applied on top of the region left by the cases before it, so a refused case
    // must leave the 640 × 480 set by the first.
    const struct {
        std::int32_t left, top, width, height;
        dc1394error_t status;
        std::uint32_t keptWidth, keptHeight;
    } cases[] = {
        {320, 240, 640, 480, DC1394_SUCCESS, 640, 480},
        {11, 240, 640, 480, DC1394_INVALID_ARGUMENT_VALUE, 640, 480}, // left off its unit of 2
        {0, 0, 642, 480, DC1394_INVALID_ARGUMENT_VALUE, 640, 480},    // width off its unit of 4
        {800, 0, 644, 480, DC1394_INVALID_ARGUMENT_VALUE, 640, 480},  // beyond 1288 wide
        {0, 0, 1288, 964, DC1394_SUCCESS, 1288, 964},
    };
    for (const auto& c : cases) {
        // Every region is set with packet size 4000, which is read back below as the recommended
        // size.
        EXPECT_EQ(bus.format7SetRoi(handle, DC1394_VIDEO_MODE_FORMAT7_0, DC1394_COLOR_CODING_YUV422, 4000,
                                    c.left, c.top, c.width, c.height),
                  c.status)
            << c.left << "," << c.width;
        std::uint32_t width = 0, height = 0;
        ASSERT_EQ(bus.format7GetImageSize(handle, DC1394_VIDEO_MODE_FORMAT7_0, &width, &height),
                  DC1394_SUCCESS);
        EXPECT_EQ(width, c.keptWidth);
        EXPECT_EQ(height, c.keptHeight);
    }
    std::uint32_t packet = 0;
    EXPECT_EQ(bus.format7GetRecommendedPacketSize(handle, DC1394_VIDEO_MODE_FORMAT7_0, &packet),
              DC1394_SUCCESS);
    EXPECT_EQ(packet, 4000U);
    // Left and top are 0 from the last region, so 644 × 482 fits within 1288 × 964.
    EXPECT_EQ(bus.format7SetImageSize(handle, DC1394_VIDEO_MODE_FORMAT7_0, 644, 482), DC1394_SUCCESS);
    EXPECT_EQ(camera->imageSize(), std::make_pair(644U, 482U));
}

TEST_F(SimulatedCameraTest, FeaturesHaveModesAndAutoSettles) {
    open();
    capture(4);
    dc1394featureset_t features;
    ASSERT_EQ(bus.featureGetAll(handle, &features), DC1394_SUCCESS);
    // Feature entries are indexed from DC1394_FEATURE_MIN.
    const dc1394feature_info_t& gain = features.feature[DC1394_FEATURE_GAIN - DC1394_FEATURE_MIN];
    EXPECT_EQ(gain.available, DC1394_TRUE);
    EXPECT_EQ(gain.current_mode, DC1394_FEATURE_MODE_AUTO);
    EXPECT_EQ(features.feature[DC1394_FEATURE_FOCUS - DC1394_FEATURE_MIN].available, DC1394_FALSE);

    // Auto steers a step a frame to the middle of the range and holds there.
    ASSERT_EQ(bus.featureSetMode(handle, DC1394_FEATURE_GAIN, DC1394_FEATURE_MODE_MANUAL), DC1394_SUCCESS);
    // Auto is started from the bottom of the range.
    ASSERT_EQ(bus.featureSetValue(handle, DC1394_FEATURE_GAIN, gain.min), DC1394_SUCCESS);
    ASSERT_EQ(bus.featureSetMode(handle, DC1394_FEATURE_GAIN, DC1394_FEATURE_MODE_AUTO), DC1394_SUCCESS);
    camera->emitFrames(2);
    // One step per frame: two frames move the value from min to min + 2.
    EXPECT_EQ(camera->featureValue(DC1394_FEATURE_GAIN), gain.min + 2);
    const std::uint32_t middle = gain.min + (gain.max - gain.min) / 2;
    // Enough frames to reach the middle. Example: min 0 and max 100 give a middle of 50, reached
    // 48 frames after min + 2 and then held. The ring of four fills after four frames, yet the
    // test expects auto to keep stepping.
    camera->emitFrames(middle);
    EXPECT_EQ(camera->featureValue(DC1394_FEATURE_GAIN), middle);
    camera->emitFrames(3);
    EXPECT_EQ(camera->featureValue(DC1394_FEATURE_GAIN), middle) << "settled";

    ASSERT_EQ(bus.featureSetMode(handle, DC1394_FEATURE_GAIN, DC1394_FEATURE_MODE_MANUAL), DC1394_SUCCESS);
    ASSERT_EQ(bus.featureSetValue(handle, DC1394_FEATURE_GAIN, gain.min), DC1394_SUCCESS);
    // A frame in manual mode leaves the value where it was set.
    camera->emitFrames(1);
    std::uint32_t value = 0;
    ASSERT_EQ(bus.featureGetValue(handle, DC1394_FEATURE_GAIN, &value), DC1394_SUCCESS);
    EXPECT_EQ(value, gain.min) << "manual holds";
    EXPECT_EQ(bus.featureSetValue(handle, DC1394_FEATURE_GAIN, gain.max + 1), DC1394_REQ_VALUE_OUTSIDE_RANGE);
    EXPECT_EQ(bus.featureSetMode(handle, DC1394_FEATURE_BRIGHTNESS, DC1394_FEATURE_MODE_ONE_PUSH_AUTO),
              DC1394_INVALID_FEATURE_MODE);

    ASSERT_EQ(bus.featureWhitebalanceSetValue(handle, 100, 900), DC1394_SUCCESS);
    std::uint32_t blue = 0, red = 0;
    ASSERT_EQ(bus.featureWhitebalanceGetValue(handle, &blue, &red), DC1394_SUCCESS);
    EXPECT_EQ(std::make_pair(blue, red), std::make_pair(100U, 900U));

    camera->setFeatureGetAllFails(true);
    EXPECT_EQ(bus.featureGetAll(handle, &features), DC1394_FAILURE);
}

// A scene that counts its renders and shows what the test sets.
class CountingScene final : public Simulators::CameraScene {
  public:
    std::vector<Simulators::SceneColor> render(std::uint32_t width, std::uint32_t height) const override {
        ++renders;
        return Simulators::TestCardScene().render(width, height);
    }
    std::vector<double> state() const override { return {look.load()}; }

    // Atomic because the camera may render on a thread of its own; mutable because render is
    // const.
    mutable std::atomic<int> renders{0};
    std::atomic<double> look{0.0};
};

TEST_F(SimulatedCameraTest, SceneIsRenderedAgainOnlyWhenWhatItShowsOrTheSettingsChange) {
    open();
    const auto scene = std::make_shared<CountingScene>();
    camera->setScene(scene);
    // Gain goes to manual before capture, since auto would step it each frame and change the
    // settings, forcing a render every time.
    ASSERT_EQ(bus.featureSetMode(handle, DC1394_FEATURE_GAIN, DC1394_FEATURE_MODE_MANUAL), DC1394_SUCCESS);
    capture(4);
    // Frames taken off the ring as they come, so none is dropped.
    const auto emitAndTake = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(camera->emitFrames(1), 1U);
            dc1394video_frame_t* frame = dequeue();
            ASSERT_NE(frame, nullptr);
            // Each frame is given back at once, so the ring never fills and every emitted frame is
            // kept.
            ASSERT_EQ(bus.captureEnqueue(handle, frame), DC1394_SUCCESS);
        }
    };
    // Each step makes its change and then sends 20 frames; rendersAfter is the running total of
    // renders.
    const struct {
        const char* change;
        std::function<void()> make;
        int rendersAfter;
    } steps[] = {
        {"first frame", [] {}, 1},
        {"nothing", [] {}, 1},
        {"the scene", [&] { scene->look = 1.0; }, 2},
        {"a feature", [&] { bus.featureSetValue(handle, DC1394_FEATURE_GAIN, 7); }, 3},
        {"a feature set to its value", [&] { bus.featureSetValue(handle, DC1394_FEATURE_GAIN, 7); }, 3},
        {"the noise", [&] { camera->setNoise(5, 9); }, 3},
    };
    std::uint64_t sequence = 0;
    // Setting gain to the value it already has, or changing the noise, adds no render: noise is
    // laid on the kept clean frame.
    for (const auto& step : steps) {
        step.make();
        emitAndTake(20);
        // sequence ends as the number of the last frame sent.
        sequence += 20;
        EXPECT_EQ(scene->renders.load(), step.rendersAfter) << step.change;
    }
    // Frames of a still picture still differ by their noise.
    ASSERT_TRUE(camera->frameBytes(sequence) && camera->frameBytes(sequence - 1));
    // Consecutive sequence numbers differ modulo 8, so these two frames use different noise
    // patterns.
    EXPECT_NE(*camera->frameBytes(sequence), *camera->frameBytes(sequence - 1));
}

TEST_F(SimulatedCameraTest, ControlRegisterOnlyOnTheKindThatHasIt) {
    // Both kinds use GUID 0x42, and only the format-7 kind has the register at 0x19D0; the
    // fixture's handle stays null, so TearDown frees nothing here.
    for (const auto kind : {SimulatedCameraKind::format7WithoutMode79, SimulatedCameraKind::vga}) {
        auto simulated = bus.plugIn(kind, 0x42);
        dc1394_t* ctx = bus.newContext();
        dc1394camera_t* h = bus.cameraNew(ctx, 0x42);
        std::uint32_t value = 0;
        const bool has = kind == SimulatedCameraKind::format7WithoutMode79;
        EXPECT_EQ(bus.getControlRegisters(h, 0x19D0, &value, 1), has ? DC1394_SUCCESS : DC1394_FAILURE);
        // Sets bit 0 of the value read; the camera then keeps 0x80000001.
        value |= 1U;
        EXPECT_EQ(bus.setControlRegisters(h, 0x19D0, &value, 1), has ? DC1394_SUCCESS : DC1394_FAILURE);
        if (has) {
            EXPECT_EQ(simulated->controlRegister(0x19D0), 0x80000001U);
        }
        // Freed and unplugged on each round, so the bus counts are back at zero for TearDown.
        bus.cameraFree(h);
        bus.freeContext(ctx);
        bus.unplug(simulated);
    }
}

TEST_F(SimulatedCameraTest, VgaCameraSendsYUV411At30FramesASecond) {
    open(SimulatedCameraKind::vga);
    capture(2);
    dc1394framerate_t rate{};
    ASSERT_EQ(bus.videoGetFramerate(handle, &rate), DC1394_SUCCESS);
    EXPECT_EQ(rate, DC1394_FRAMERATE_30);
    camera->emitFrames(1);
    const dc1394video_frame_t* frame = dequeue();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->color_coding, DC1394_COLOR_CODING_YUV411);
    // YUV411 takes 1.5 bytes per pixel: 640 × 480 × 3 / 2 = 460800.
    EXPECT_EQ(frame->image_bytes, 640U * 480U * 3U / 2U);
    // The VGA kind offers no format-7 mode.
    EXPECT_EQ(bus.videoSetMode(handle, DC1394_VIDEO_MODE_FORMAT7_0), DC1394_INVALID_ARGUMENT_VALUE);
}

// A camera that streams for hours must not fill the memory with its call log:
// the most recent calls are kept, the counts stay exact.
TEST_F(SimulatedCameraTest, CallLogKeepsTheMostRecentCallsAndCountsThemAll) {
    open();
    capture(2);
    // Setup and power calls are already logged, but no dequeue yet.
    const std::size_t before = bus.callCount("dc1394_capture_dequeue");
    EXPECT_EQ(before, 0U);
    // callsKept dequeues fill the log and push out every earlier call, the setup included.
    for (std::size_t i = 0; i < SimulatedIIDCBus::callsKept; ++i) {
        dequeue();
    }
    const auto calls = bus.calls();
    EXPECT_EQ(calls.size(), SimulatedIIDCBus::callsKept);
    EXPECT_EQ(calls.front().function, "dc1394_capture_dequeue") << "the oldest calls went first";
    EXPECT_EQ(calls.back().function, "dc1394_capture_dequeue");
    EXPECT_EQ(bus.callCount("dc1394_capture_dequeue"), SimulatedIIDCBus::callsKept);
    EXPECT_EQ(bus.callCount("dc1394_capture_setup"), 1U) << "counted though no longer kept";
    // Clearing empties the log and resets the counts as well.
    bus.clearCalls();
    EXPECT_TRUE(bus.calls().empty());
    EXPECT_EQ(bus.callCount("dc1394_capture_setup"), 0U);
}

} // namespace
