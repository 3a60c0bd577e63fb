/*
 * Drives a camera opened on the simulated bus through capture and checks what reaches recording
 * targets. Frames must arrive converted to four bytes a pixel and match, byte for byte, what the
 * simulator sent. Every buffer the host held must go back with an enqueue call, and stop and
 * disconnect must leave no bus calls, handles or power behind. Most tests use the shared fixture,
 * which opens the camera for 640 x 480 frames with a still clock. The time and frame-rate tests
 * hand it a manual clock instead, and the 4:1:1 test opens its own camera in a scope so it is gone
 * before its frames are checked.
 */
#include <gtest/gtest.h>

#include "Dotfield/Camera/Stages/AverageLuminanceExtractor.hpp"
#include "Dotfield/tests/Camera/Capture/CaptureFixture.hpp"

namespace DotfieldCameraTests {
namespace {

using namespace std::chrono_literals;

class IIDCCameraCaptureTest : public CaptureFixture {};

TEST_F(IIDCCameraCaptureTest, AtSixtyFramesASecondTargetsGetTheCameraFramesConvertedAndStopLeavesNothingOpen) {
    // Real time stays on only until a dozen frames arrive and is then switched off, so the flow
    // stops and the next wait can see the queue drained and every buffer handed back before
    // capture stops.
    simulated->setRealTime(true);
    startCapturing();
    ASSERT_TRUE(eventually([&] { return target->count() >= 12; }));
    simulated->setRealTime(false);
    ASSERT_TRUE(
        eventually([&] { return simulated->framesWaiting() == 0 && simulated->buffersHeldByHost() == 0; }));
    camera->stopCapture();
    ASSERT_TRUE(eventually([&] { return !simulated->isCaptureSetUp(); }));
    EXPECT_TRUE(eventually([&] { return !camera->isCaptureThreadRunning(); }))
        << "the capture thread ends with capture";

    const auto frames = target->frames();
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.width, 640U);
        EXPECT_EQ(frame.height, 480U);
        // Four bytes for each of the 640 x 480 pixels gives 1,228,800 bytes a frame.
        ASSERT_EQ(frame.bytes->size(), 640U * 480U * 4U);
    }
    // Every frame carries its own noise: the last one shown is the last one the
    // camera sent, byte for byte.
    std::optional<std::vector<std::uint8_t>> lastSent;
    // frameBytes gives no value for some sequences, so the search walks back from the newest
    // emitted sequence until one is found; that frame must be the one the target got last.
    for (std::uint64_t sequence = simulated->framesEmitted(); sequence > 0 && !lastSent; --sequence) {
        lastSent = simulated->frameBytes(sequence);
    }
    ASSERT_TRUE(lastSent);
    EXPECT_EQ(*frames.back().bytes, pixelsOf(*lastSent));
    // Capture is set up once over the whole run, with the recorded arguments ending in libdc1394's
    // default capture flags.
    EXPECT_EQ(bus->callCount("dc1394_capture_setup"), 1U);
    const auto setup = bus->calls();
    for (const auto& call : setup) {
        if (call.function == "dc1394_capture_setup") {
            EXPECT_EQ(call.arguments, (std::vector<std::int64_t>{50, DC1394_CAPTURE_FLAGS_DEFAULT}));
        }
    }

    // Disconnect must release host buffers, the open handle, power, transmission and the capture
    // thread, and no frame-processing error may have been reported in the whole run.
    camera->disconnect();
    EXPECT_EQ(simulated->buffersHeldByHost(), 0U);
    EXPECT_EQ(bus->openHandleCount(), 0U);
    EXPECT_FALSE(simulated->isPowered());
    EXPECT_FALSE(simulated->isTransmitting());
    EXPECT_FALSE(camera->isCaptureThreadRunning());
    EXPECT_EQ(callbacks.load(), 0);
}

// Five frames are queued before the camera takes any, so only the newest three reach the target,
// yet all five buffers are enqueued back.
TEST_F(IIDCCameraCaptureTest, OfFiveWaitingFramesTheFirstProcessedHasTwoBehindIt) {
    startCapturing();
    ASSERT_EQ(simulated->emitFrames(5), 5U);
    // A frame is delivered before its buffer goes back to the camera.
    ASSERT_TRUE(eventually([&] {
        return target->count() == 3 && bus->callCount("dc1394_capture_enqueue") == 5 &&
               simulated->buffersHeldByHost() == 0U;
    }));
    const auto frames = target->frames();
    // The target holds sequences 3, 4 and 5 in order, so frames[0] is sequence 3 and frames[2] is
    // sequence 5.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(*frames[i].bytes, pixelsOf(*simulated->frameBytes(3 + i))) << "frame " << i;
    }
}

TEST_F(IIDCCameraCaptureTest, PixelsAreConvertedOnlyWhenATargetUsesThemAndOnceForAllTargets) {
    // This target never touches pixel data, so its frames show whether the conversion ran at all.
    const auto passing = std::make_shared<RecordingTarget>(RecordingTarget::Pixels::untouched);
    startCapturing();
    // Only the pixel-less target stays attached for the first frame.
    camera->removeAllTargets();
    camera->addTarget(passing);
    ASSERT_EQ(simulated->emitFrames(1), 1U);
    ASSERT_TRUE(eventually([&] { return passing->count() == 1 && simulated->buffersHeldByHost() == 0; }));
    EXPECT_FALSE(passing->frames()[0].pixels()) << "no target used them: none were made, and none are later";

    // The frame reaches the passing target first; the ones after it make the pixels.
    const auto other = std::make_shared<RecordingTarget>();
    // Added after the passing target, so the delivery order is passing, target, other.
    camera->addTarget(target);
    camera->addTarget(other);
    deliverOneFrame();
    ASSERT_TRUE(eventually([&] { return other->count() == 1; }));
    // The frame the passing target stored for the second delivery now reports pixels, made after
    // it was handed over, and they are the very buffer the other two targets got, converted from
    // sequence 2.
    const auto made = passing->frames().at(1).pixels();
    ASSERT_TRUE(made);
    EXPECT_EQ(made, target->frames()[0].bytes) << "one conversion for every target";
    EXPECT_EQ(made, other->frames()[0].bytes);
    EXPECT_EQ(*made, pixelsOf(*simulated->frameBytes(2)));

    // The conversion took the channel sums on the way: the frame's luminance
    // is measured from them, and is that of its pixels.
    const Dotfield::IIDCFrame converted = passing->frames().at(1);
    // The source must carry channel sums from that conversion, and luminance taken from them must
    // equal the luminance taken from the pixels themselves.
    ASSERT_TRUE(converted.source && converted.source->channelSums());
    EXPECT_EQ(Dotfield::averageLuminance(converted), Dotfield::averageLuminance(converted.withPixels()));
}

TEST_F(IIDCCameraCaptureTest, FrameSmallerThanTheFrameSizeGoesBackUndelivered) {
    startCapturing();
    // 644 x 482 is larger than the 640 x 480 the simulator sends, so the captured frame is too
    // small and its buffer is enqueued without reaching the target.
    camera->setFrameSize({644, 482});
    camera->reallocateFrameBuffer();
    ASSERT_EQ(simulated->emitFrames(1), 1U);
    // The bus records the enqueue call before the camera takes its buffer back.
    ASSERT_TRUE(eventually([&] {
        return bus->callCount("dc1394_capture_enqueue") == 1 && simulated->buffersHeldByHost() == 0U;
    }));
    EXPECT_EQ(target->count(), 0U);

    // Restoring 640 x 480 without reallocating is enough for the next frame to be delivered.
    camera->setFrameSize({640, 480});
    deliverOneFrame();
}

TEST_F(IIDCCameraCaptureTest, SecondStartDoesNotCaptureAgain) {
    startCapturing();
    // A start while already capturing adds no second setup; after stop, a further start neither
    // sets capture up nor starts a thread, though the camera stays connected.
    camera->startCapture();
    deliverOneFrame();
    EXPECT_EQ(bus->callCount("dc1394_capture_setup"), 1U);
    camera->stopCapture();
    ASSERT_TRUE(eventually([&] { return !camera->isCaptureThreadRunning(); }));
    camera->startCapture();
    EXPECT_TRUE(camera->isConnected());
    EXPECT_EQ(bus->callCount("dc1394_capture_setup"), 1U);
    EXPECT_FALSE(camera->isCaptureThreadRunning());
}

TEST_F(IIDCCameraCaptureTest, FrameTimesFollowTheClockFromZeroAtTimescale600) {
    auto clock = std::make_shared<Dotfield::ManualClock>();
    // Frame times count from the first frame in units of 1/600 s: 500 ms later gives 0.5 x 600 =
    // 300, and a further 250 ms gives 0.75 x 600 = 450.
    startCapturing({clock, 100ms});
    deliverOneFrame();
    clock->advance(500ms);
    deliverOneFrame();
    clock->advance(250ms);
    deliverOneFrame();
    const auto frames = target->frames();
    EXPECT_EQ(frames[0].time, (Dotfield::FrameTime{0, 600}));
    EXPECT_EQ(frames[1].time, (Dotfield::FrameTime{300, 600}));
    EXPECT_EQ(frames[2].time, (Dotfield::FrameTime{450, 600}));
    EXPECT_EQ(camera->currentFrameTime(), (Dotfield::FrameTime{450, 600}));
}

TEST_F(IIDCCameraCaptureTest, CountsFramesForTheFrameRatePrintAndTheBenchmark) {
    auto clock = std::make_shared<Dotfield::ManualClock>();
    startCapturing({clock, 100ms});
    camera->setLogFPS(true);
    camera->setRunBenchmark(true);
    testing::internal::CaptureStdout();
    // Five frames 250 ms apart on the manual clock make 4 a second, printed once as the only
    // output; the benchmark total is checked only to be non-negative.
    for (int i = 1; i <= 5; ++i) {
        clock->advance(250ms);
        deliverOneFrame();
        // Counted after delivery: the clock moves on only once this frame is.
        ASSERT_TRUE(eventually([&] { return camera->numberOfFramesCaptured() == i; }));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FPS: 4\n");
    EXPECT_GE(camera->totalFrameTimeDuringCapture(), 0.0);
}

class IIDCCameraFourOneOneTest : public SimulatedCameraFixture {};

TEST_F(IIDCCameraFourOneOneTest, VGAFourOneOneFramesArriveAsTheConversionOfTheirExpansion) {
    auto simulated = plugIn(Simulators::SimulatedCameraKind::vga);
    // The VGA simulator is switched to 4:1:1 before the camera opens, and the camera's colorspace
    // is set to match.
    ASSERT_EQ(simulated->setVideoMode(DC1394_VIDEO_MODE_640x480_YUV411), DC1394_SUCCESS);
    auto target = std::make_shared<RecordingTarget>();
    {
        Dotfield::IIDCCamera camera(std::nullopt, 1, stillClock());
        camera.setColorspace(DC1394_COLOR_CODING_YUV411);
        camera.setFrameSize({640, 480});
        camera.reallocateFrameBuffer();
        // 614400 is 640 x 480 x 2, the 4:2:2 size: the staging buffer holds the expanded frame,
        // not the 4:1:1 bytes that are sent.
        ASSERT_EQ(camera.frameBufferSize(), 614400U);
        camera.addTarget(target);
        camera.startCapture();
        ASSERT_TRUE(eventually([&] { return simulated->isTransmitting(); }));
        ASSERT_EQ(simulated->emitFrames(1), 1U);
        ASSERT_TRUE(eventually([&] { return target->count() == 1; }));
        camera.disconnect();
    }
    // The camera has been destroyed by now, so the sent bytes are read only after capture has
    // fully ended.
    const auto sent = simulated->frameBytes(1);
    ASSERT_TRUE(sent);
    // 4:1:1 carries 1.5 bytes a pixel, 460,800 for VGA.
    ASSERT_EQ(sent->size(), 640U * 480U * 3U / 2U);
    std::vector<std::uint8_t> yuv422(614400);
    // The target's frame must equal the conversion of this expansion of the sent bytes.
    ASSERT_TRUE(Dotfield::expandYUV411ToYUV422(sent->data(), sent->size(), yuv422.data(), yuv422.size(),
                                               640 * 480));
    const auto frame = target->frames().front();
    EXPECT_EQ(frame.width, 640U);
    EXPECT_EQ(frame.height, 480U);
    EXPECT_EQ(*frame.bytes, pixelsOf(yuv422));
}

} // namespace
} // namespace DotfieldCameraTests
