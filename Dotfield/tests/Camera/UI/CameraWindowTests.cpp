/*
 * Tests the camera window against the simulated bus. The fixture opens the window, pumps events
 * until a condition holds, sends simulated frames, and exposes the calls the bus recorded, the
 * console lines, alerts and the file chooser. The tests cover retrying while no camera is plugged
 * in, the order and arguments of each camera kind's set-up calls, the test card reaching the view,
 * reconnection after an unplug, snapshots, skipping frame conversion while the window is not
 * shown, and automatic exposure and gain.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QImage>

#include "Dotfield/Camera/Capture/CameraQueues.hpp"
#include "Dotfield/Camera/Stages/AverageLuminanceExtractor.hpp"
#include "Dotfield/Camera/Stages/LowPassFilter.hpp"
#include "Dotfield/Camera/UI/CameraSettingsWindowController.hpp"
#include "Dotfield/tests/Camera/UI/CameraWindowFixture.hpp"
#include "Dotfield/tests/Support/TestFiles.hpp"

namespace DotfieldCameraTests {
namespace {

using Simulators::SimulatedCameraKind;

class CameraWindowTest : public CameraWindowFixture {};

// The test card's eight bars as the view shows them: each bar's centre on
// the upper third of the image must have its colour's channels lit.
void expectTestCardBars(const QImage& view) {
    struct Bar {
        const char* name;
        bool red, green, blue;
    };
    const Bar bars[] = {{"white", true, true, true},    {"yellow", true, true, false},
                        {"cyan", false, true, true},    {"green", false, true, false},
                        {"magenta", true, false, true}, {"red", true, false, false},
                        {"blue", false, false, true},   {"black", false, false, false}};
    // The upper third sits inside the coloured bars of the test card.
    const int y = view.height() / 3;
    for (int i = 0; i < 8; ++i) {
        // x = width x (2i + 1) / 16 is the centre of the i-th of eight equal bars; at 640 wide
        // that is 40 for the first and 600 for the last.
        const QColor c = view.pixelColor(view.width() * (2 * i + 1) / 16, y);
        // The gap between 35 and 60 lets filtering and colour conversion blur a channel without
        // failing the test.
        const auto lit = [](int channel) { return channel > 60; };
        const auto dark = [](int channel) { return channel < 35; };
        SCOPED_TRACE(bars[i].name);
        EXPECT_TRUE(bars[i].red ? lit(c.red()) : dark(c.red())) << c.red();
        EXPECT_TRUE(bars[i].green ? lit(c.green()) : dark(c.green())) << c.green();
        EXPECT_TRUE(bars[i].blue ? lit(c.blue()) : dark(c.blue())) << c.blue();
    }
}

TEST_F(CameraWindowTest, WithoutACameraTheWindowShowsAndRetriesSilentlyUntilOneIsPluggedIn) {
    auto clock = std::make_shared<Dotfield::ManualClock>();
    openWindow(clock);
    EXPECT_TRUE(window->isVisible());
    for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
        // One pending wait means the window is sleeping before its next attempt, so each advance
        // of the clock lets exactly one more enumeration run.
        ASSERT_TRUE(pumpUntil([&] { return clock->pendingWaitCount() == 1; }));
        EXPECT_EQ(bus->callCount("dc1394_camera_enumerate"), attempt);
        clock->advance(Dotfield::CameraWindowController::retryInterval);
    }
    EXPECT_FALSE(window->cameraConnected());
    EXPECT_TRUE(alerts.presenter().shownAlerts().empty());
    // Retrying writes nothing to the console and shows no alert.
    EXPECT_TRUE(console().empty());

    auto simulated = plugIn();
    // Plugging in does not wake the window: it waits out its retry interval first.
    ASSERT_TRUE(pumpUntil([&] { return clock->pendingWaitCount() == 1; }));
    clock->advance(Dotfield::CameraWindowController::retryInterval);
    EXPECT_TRUE(pumpUntil([&] { return window->cameraConnected(); }));
    showFrames(*simulated, 1);
}

TEST_F(CameraWindowTest, TheBlackflyKindIsConfiguredInOrderAndShowsTheTestCard) {
    auto simulated = plugIn(SimulatedCameraKind::format7WithoutMode79);
    openWindow();
    ASSERT_TRUE(pumpUntil([&] { return window->cameraConnected(); }));
    showFrames(*simulated, 30);

    // The bus's calls to these functions in the order they were made, so the comparison below
    // checks their order too.
    const auto configuration =
        callsNamed({"dc1394_video_set_operation_mode", "dc1394_video_set_iso_speed", "dc1394_video_set_mode",
                    "dc1394_format7_set_image_size", "dc1394_format7_set_roi", "dc1394_video_set_framerate",
                    "dc1394_set_control_registers"});
    std::vector<std::string> names;
    for (const auto& call : configuration) {
        names.push_back(call.function);
    }
    ASSERT_EQ(names, (std::vector<std::string>{
                         "dc1394_video_set_operation_mode", "dc1394_video_set_iso_speed",
                         "dc1394_video_set_mode", "dc1394_format7_set_image_size", "dc1394_format7_set_roi",
                         "dc1394_video_set_framerate", "dc1394_set_control_registers"}));
    EXPECT_EQ(configuration[0].arguments, (std::vector<std::int64_t>{DC1394_OPERATION_MODE_1394B}));
    EXPECT_EQ(configuration[1].arguments, (std::vector<std::int64_t>{DC1394_ISO_SPEED_800}));
    EXPECT_EQ(configuration[2].arguments, (std::vector<std::int64_t>{DC1394_VIDEO_MODE_FORMAT7_0}));
    EXPECT_EQ(configuration[3].arguments, (std::vector<std::int64_t>{DC1394_VIDEO_MODE_FORMAT7_0, 644, 482}));
    const auto& roi = configuration[4].arguments;
    // Only the last four arguments of the ROI call are checked.
    EXPECT_EQ((std::vector<std::int64_t>(roi.end() - 4, roi.end())),
              (std::vector<std::int64_t>{320, 240, 640, 480}));
    EXPECT_EQ(configuration[5].arguments, (std::vector<std::int64_t>{DC1394_FRAMERATE_60}));
    // value_or(0) makes a register that was never written fail the check.
    EXPECT_EQ(simulated->controlRegister(0x19D0).value_or(0) & 1U, 1U);
    EXPECT_EQ(console(), (std::vector<std::string>{"Camera mode test", "Blackfly"}));

    const auto& frame = *window->videoView()->shownFrame();
    // The shown frame is 640 x 480 even though the image size was set to 644 x 482.
    EXPECT_EQ(frame.width, 640U);
    EXPECT_EQ(frame.height, 480U);
    // grabToPNG saves the widget's image and returns it, so the bars are read from the same image.
    grabToPNG(*window, "CameraWindow-blackfly");
    expectTestCardBars(grabToPNG(*window->videoView(), "CameraWindow-blackfly-view"));
}

TEST_F(CameraWindowTest, TheVGAKindIsConfiguredInOrderAndItsYUV411FramesShowTheTestCard) {
    auto simulated = plugIn(SimulatedCameraKind::vga);
    openWindow();
    showFrames(*simulated, 30);
    std::vector<std::pair<std::string, std::int64_t>> sent;
    // Only the first argument of each call is compared; here the frame rate is set before the
    // video mode.
    for (const auto& call : callsNamed({"dc1394_video_set_operation_mode", "dc1394_video_set_iso_speed",
                                        "dc1394_video_set_framerate", "dc1394_video_set_mode"})) {
        sent.emplace_back(call.function, call.arguments.at(0));
    }
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::int64_t>>{
                        {"dc1394_video_set_operation_mode", DC1394_OPERATION_MODE_LEGACY},
                        {"dc1394_video_set_iso_speed", DC1394_ISO_SPEED_400},
                        {"dc1394_video_set_framerate", DC1394_FRAMERATE_30},
                        {"dc1394_video_set_mode", DC1394_VIDEO_MODE_640x480_YUV411}}));
    EXPECT_EQ(console(), (std::vector<std::string>{"Camera mode test", "Unibrain"}));
    // This kind is given no control registers at all.
    EXPECT_EQ(bus->callCount("dc1394_set_control_registers"), 0U);
    expectTestCardBars(grabToPNG(*window->videoView(), "CameraWindow-vga-view"));
}

TEST_F(CameraWindowTest, AnUnpluggedCameraIsSetUpAgainWhenItReturnsAndTakesTheSnapshotAskedForMeanwhile) {
    auto simulated = plugIn();
    openWindow();
    showFrames(*simulated, 2);
    // Kept so the camera set up again later can be told apart from this one.
    const auto first = window->camera();
    bus->unplug(simulated);
    // The old camera lets go of the device before another one is tried.
    ASSERT_TRUE(pumpUntil([&] { return bus->openHandleCount() == 0; }));
    const auto file = Dotfield::testing::freshTestFolder("camera") / "snapshot.png";
    chooser.chooser().answer(file);
    window->snapshotItem()->trigger();
    // Every attempt to set a camera up empties the chain first.
    const std::size_t attempts = bus->callCount("dc1394_camera_enumerate");
    ASSERT_TRUE(pumpUntil([&] { return bus->callCount("dc1394_camera_enumerate") > attempts + 1; }));

    auto returned = plugIn();
    ASSERT_TRUE(pumpUntil([&] { return window->camera() != nullptr && window->camera() != first; }));
    showFrames(*returned, 2);
    // The PNG is written on the image queue; syncing with an empty block waits for it.
    Dotfield::sharedImageProcessingQueue().sync([] {});
    EXPECT_TRUE(window->cameraConnected());
    EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull());
    EXPECT_TRUE(alerts.presenter().shownAlerts().empty());
}

TEST_F(CameraWindowTest, ASnapshotIsThePNGOfTheNextDenoisedFrame) {
    // Set before the window opens, so the window starts with this strength.
    defaults->setDouble(0.5, "denoiseFilterStrength");
    auto simulated = plugIn();
    openWindow();
    showFrames(*simulated, 3);
    EXPECT_DOUBLE_EQ(window->denoiseFilter()->strength(), 0.5);
    auto denoised = std::make_shared<RecordingTarget>();
    // Added before the snapshot is asked for, so this target sees the same frames the snapshot can
    // be taken from.
    window->denoiseFilter()->addTarget(denoised);
    const auto file = Dotfield::testing::freshTestFolder("camera") / "snapshot.png";
    chooser.chooser().answer(file);
    window->snapshotItem()->trigger();
    showFrames(*simulated, 2);
    Dotfield::sharedImageProcessingQueue().sync([] {});

    const QImage saved(QString::fromStdString(file.string()));
    ASSERT_FALSE(saved.isNull());
    const auto frames = denoised->frames();
    // Only the two frames sent after the trigger reach this target; the first of them is the one
    // the snapshot must match.
    ASSERT_EQ(frames.size(), 2U);
    const auto& next = frames.front();
    // Wraps the frame's bytes as RGB32 with a row stride of four bytes per pixel.
    const QImage expected(next.bytes->data(), static_cast<int>(next.width), static_cast<int>(next.height),
                          static_cast<int>(next.width) * 4, QImage::Format_RGB32);
    // The saved PNG is loaded in its own format, so it is converted to RGB32 before the compare.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(chooser.chooser().requests().back().defaultSuffix, "png");
}

TEST_F(CameraWindowTest, ASnapshotThatCannotBeWrittenIsReported) {
    auto simulated = plugIn();
    openWindow();
    const auto folder = Dotfield::testing::freshTestFolder("camera");
    // A plain file named like a folder, so the PNG below it cannot be written.
    Dotfield::testing::writeText(folder / "file", "");
    chooser.chooser().answer(folder / "file" / "snapshot.png");
    // Asked for while the camera may still be being set up: the set-up keeps
    // it in the new chain, so the first frame is taken.
    window->snapshotItem()->trigger();
    showFrames(*simulated, 1);
    // The write fails on the image queue, so the alert appears later and the test pumps events for
    // it.
    ASSERT_TRUE(pumpUntil([&] { return !alerts.presenter().shownAlerts().empty(); }));
    EXPECT_EQ(alerts.presenter().shownAlerts().front().messageText, "Could not save the snapshot.");
}

// The luminance of each frame the camera delivers, measured beside the
// window's chain; the values outlive the log, since the camera may still
// deliver a frame while the test ends.
struct LuminanceLog {
    // Owned through a shared pointer the callback captures, so a late frame still finds the mutex
    // and vector alive after the log is destroyed.
    struct Values {
        std::mutex mutex;
        std::vector<double> values;
    };
    std::shared_ptr<Values> values = std::make_shared<Values>();
    std::shared_ptr<Dotfield::AverageLuminanceExtractor> extractor =
        std::make_shared<Dotfield::AverageLuminanceExtractor>();
    explicit LuminanceLog(Dotfield::IIDCCamera& camera) {
        extractor->setExtractedLuminanceCallback([kept = values](const Dotfield::LuminanceReading& y) {
            std::lock_guard lock(kept->mutex);
            kept->values.push_back(y.value());
        });
        // A target of the camera itself, so every frame is measured whatever the window's chain
        // does with it.
        camera.addTarget(extractor);
    }
    std::vector<double> all() const {
        std::lock_guard lock(values->mutex);
        return values->values;
    }
};

TEST_F(CameraWindowTest, AHiddenOrMinimisedWindowConvertsNoFramesForItsViewAndShownAgainShowsThem) {
    struct Way {
        const char* name;
        std::function<void(QWidget&)> hide;
        std::function<void(QWidget&)> show;
    };
    const Way ways[] = {{"hidden", [](QWidget& w) { w.hide(); }, [](QWidget& w) { w.show(); }},
                        {"minimised", [](QWidget& w) { w.showMinimized(); }, [](QWidget& w) { w.showNormal(); }}};
    auto simulated = plugIn();
    openWindow();
    showFrames(*simulated, 1);
    // The custom pane: no frame is measured for the exposure either.
    window->cameraSettingsWindowController().setAreAutomaticCameraSettingsShown(false);
    // Records frames without making their pixels, so a null pixels() afterwards means nothing in
    // the window made them.
    const auto passing = std::make_shared<RecordingTarget>(RecordingTarget::Pixels::untouched);
    window->denoiseFilter()->addTarget(passing);

    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.hide(*window);
        const std::size_t shown = window->videoView()->framesShown();
        const std::size_t passed = passing->count();
        // emitFrames reports how many frames the camera sent; exactly one is expected.
        ASSERT_EQ(simulated->emitFrames(1), 1U);
        ASSERT_TRUE(
            pumpUntil([&] { return passing->count() == passed + 1 && simulated->buffersHeldByHost() == 0; }));
        EXPECT_FALSE(passing->frames().back().pixels()) << "nothing used the frame's pixels";
        EXPECT_EQ(window->videoView()->framesShown(), shown);

        way.show(*window);
        showFrames(*simulated, 1);
        ASSERT_TRUE(pumpUntil([&] { return passing->count() == passed + 2; }));
        EXPECT_TRUE(passing->frames().back().pixels());
        // The view shows the very bytes the frame made, so its pixels were made once and shared.
        EXPECT_EQ(window->videoView()->shownFrame()->bytes, passing->frames().back().pixels());
    }
}

TEST_F(CameraWindowTest, AutomaticExposureBringsTheImageToTheTargetAndTheCustomPaneFreezesIt) {
    auto simulated = plugIn();
    simulated->setNoise(0, 1);
    // 10 % of the shutter's maximum.
    defaults->setInteger(4095 / 10, "exposure");
    openWindow();
    ASSERT_TRUE(pumpUntil([&] { return window->cameraConnected(); }));
    LuminanceLog log(*window->camera());
    // 120 frames give the automatic exposure time to settle before the last 30 are checked.
    showFrames(*simulated, 120);
    ASSERT_TRUE(pumpUntil([&] { return log.all().size() >= 120U; }));
    const auto values = log.all();
    // From frame 90 on, every reading must stay within 0.03 of the 0.5 target.
    for (std::size_t i = 90; i < values.size(); ++i) {
        EXPECT_NEAR(values[i], 0.5, 0.03) << "frame " << i;
    }

    auto& settings = window->cameraSettingsWindowController();
    // In the custom pane, exposure and gain stay where the automatic settings left them.
    settings.setAreAutomaticCameraSettingsShown(false);
    const auto exposure = settings.exposure();
    const auto gain = settings.gain();
    const auto skipped = window->frameSkipped();
    showFrames(*simulated, 10);
    EXPECT_EQ(settings.exposure(), exposure);
    EXPECT_EQ(settings.gain(), gain);
    // The skipped-frame state does not change once the automatic adjustment stops.
    EXPECT_EQ(window->frameSkipped(), skipped);
}

// A dim scene: a tenth of the test card's light.
class DimScene final : public Simulators::CameraScene {
  public:
    std::vector<Simulators::SceneColor> render(std::uint32_t width, std::uint32_t height) const override {
        // The test card's own colours, scaled down channel by channel.
        auto light = Simulators::TestCardScene().render(width, height);
        for (auto& c : light) {
            c = {c.red * 0.1F, c.green * 0.1F, c.blue * 0.1F};
        }
        return light;
    }
};

TEST_F(CameraWindowTest, ADimSceneAtFullExposureRaisesTheGain) {
    auto simulated = plugIn();
    simulated->setScene(std::make_shared<DimScene>());
    // Exposure already at its maximum, so only the gain is left to brighten the dim scene.
    defaults->setInteger(4095, "exposure");
    openWindow();
    // Each frame is made once the window's answer to the one before has
    // reached the camera. Frames made before that show the scene as dim as
    // before, and the gain is raised again, on a loaded machine past what the
    // camera takes.
    for (int frame = 0; frame < 12; ++frame) {
        showFrames(*simulated, 1);
        Dotfield::sharedImageProcessingQueue().sync([] {});
        // Read on the camera's queue, behind the settings sent to it.
        window->camera()->whiteBalance();
    }
    // The exposure stays at its maximum and is not lowered.
    EXPECT_EQ(window->cameraSettingsWindowController().exposure(), 4095U);
    EXPECT_GT(window->cameraSettingsWindowController().gain(), 0U);
    // The camera's own gain catches up with the controller's value only after the settings reach
    // it, so the test waits for that.
    EXPECT_TRUE(pumpUntil([&] {
        return simulated->featureValue(DC1394_FEATURE_GAIN) ==
               window->cameraSettingsWindowController().gain();
    }));
}

} // namespace
} // namespace DotfieldCameraTests
