/*
 * Tests movie recording from the camera window against the simulated bus. The record item asks the
 * fixture's chooser for a file, starts a MovieOutput that the window exposes as movieWriter, and a
 * second trigger stops it. The tests cover a normal recording and the ways one ends otherwise: a
 * file that cannot be made, the window closing, the camera being unplugged and shutdown. Each
 * finished movie is read back from disk after the shared image-processing queue has run its
 * pending work, since the checks expect the file to be complete only then.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QAction>

#include "Dotfield/Camera/Capture/CameraQueues.hpp"
#include "Dotfield/Camera/Recording/MovieOutput.hpp"
#include "Dotfield/tests/Camera/Recording/MovieReadback.hpp"
#include "Dotfield/tests/Camera/UI/CameraWindowFixture.hpp"
#include "Dotfield/tests/Support/TestFiles.hpp"

namespace DotfieldCameraTests {
namespace {

class CameraRecordingTest : public CameraWindowFixture {
  protected:
    // Initialised for each test's fixture instance, so every test writes into its own new folder.
    std::filesystem::path folder = Dotfield::testing::freshTestFolder("camera");

    // Waits until every queued finish has run.
    static void drainImageQueue() {
        Dotfield::sharedImageProcessingQueue().sync([] {});
    }

    // Its ASSERT returns from this helper only; the calling test goes on with the checks after it.
    void expectWholeMovie(const std::filesystem::path& file, const Dotfield::MovieOutput& movie) {
        const auto facts = readMovie(file);
        ASSERT_TRUE(facts.opened) << file;
        EXPECT_EQ(facts.codec, "h264");
        EXPECT_EQ(facts.width, 640);
        EXPECT_EQ(facts.height, 480);
        EXPECT_GT(movie.framesWritten(), 0);
        // Every written frame must decode, so the file ends cleanly.
        EXPECT_EQ(facts.decodedFrames, movie.framesWritten());
        // Every frame delivered to the writer is counted exactly once, as written or as dropped.
        EXPECT_EQ(movie.framesWritten() + movie.framesDropped(), movie.framesDelivered());
    }
};

TEST_F(CameraRecordingTest, RecordThenStopWritesTheFramesOfAboutTwoSecondsOverAnExistingFile) {
    auto simulated = plugIn();
    simulated->setRealTime(true);
    // Frame times follow the camera's clock: this recording runs on the real one.
    cameraTiming.clock = Dotfield::systemClock();
    openWindow();
    ASSERT_TRUE(pumpUntil([&] { return window->cameraConnected(); }));
    const auto file = folder / "movie.mp4";
    // A file already at the path, so the recording has to replace it.
    Dotfield::testing::writeText(file, "an older file");
    chooser.chooser().answer(file);

    window->recordItem()->trigger();
    EXPECT_EQ(window->recordItem()->text(), "Stop");
    const auto movie = window->movieWriter();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(chooser.chooser().requests().back().defaultSuffix, "mp4");
    // About two seconds of the camera's 30 frames a second, and a few frames
    // written however slowly a loaded machine encodes them.
    const auto started = std::chrono::steady_clock::now();
    // Both conditions are needed: time alone could leave too few frames on a slow encoder, and a
    // frame count alone could end well before two seconds.
    ASSERT_TRUE(pumpUntil(
        [&] {
            return std::chrono::steady_clock::now() - started >= std::chrono::seconds(2) &&
                   movie->framesWritten() >= 3;
        }));
    window->recordItem()->trigger();
    EXPECT_EQ(window->recordItem()->text(), "Record");
    EXPECT_EQ(window->movieWriter(), nullptr);
    // The movie is finished on the image queue, so the file is read only after that work has run.
    drainImageQueue();

    expectWholeMovie(file, *movie);
    // The movie lasts as long as its frames' times span plus the last frame's
    // own, the average interval. Frames the writer had to drop under load make
    // that interval longer but do not change the rule.
    const double span = movie->writtenTimeSpan();
    const auto written = movie->framesWritten();
    ASSERT_GT(written, 1);
    EXPECT_GT(span, 0.0);
    // With 61 frames spanning 2.0 s, each interval is 2.0 / 60 s, so the movie should last 2.0 +
    // 1/30 s.
    const double lastFrame = span / static_cast<double>(written - 1);
    EXPECT_NEAR(readMovie(file).durationSeconds, span + lastFrame, 2.0 / 600.0);
    EXPECT_TRUE(alerts.presenter().shownAlerts().empty());
}

TEST_F(CameraRecordingTest, AFileThatCannotBeMadeShowsTheAlertAndKeepsRecord) {
    auto simulated = plugIn();
    openWindow();
    ASSERT_TRUE(pumpUntil([&] { return window->cameraConnected(); }));
    // A plain file where the path needs a folder, so the movie file below it cannot be created.
    Dotfield::testing::writeText(folder / "notAFolder", "");
    chooser.chooser().answer(folder / "notAFolder" / "movie.mp4");
    window->recordItem()->trigger();

    EXPECT_EQ(window->recordItem()->text(), "Record");
    EXPECT_EQ(window->movieWriter(), nullptr);
    const auto shown = alerts.presenter().shownAlerts();
    ASSERT_EQ(shown.size(), 1U);
    const auto& alert = shown.front();
    EXPECT_EQ(alert.messageText, "Could not start recording.");
    // rfind from position 0 returns 0 only when the text starts with this sentence, so a longer
    // informative text still passes.
    EXPECT_EQ(
        alert.informativeText.rfind("The movie file could not be written. Check to make sure there is enough "
                                    "space on the hard drive or that the target movie file isn't read only.",
                                    0),
        0U);
    EXPECT_EQ(alert.defaultButtonTitle, "OK");
    EXPECT_EQ(console().back(), "Couldn't start movie recording");
    EXPECT_FALSE(std::filesystem::exists(folder / "notAFolder" / "movie.mp4"));

    // A cancelled chooser changes nothing.
    window->recordItem()->trigger();
    EXPECT_EQ(window->recordItem()->text(), "Record");
    EXPECT_EQ(alerts.presenter().shownAlerts().size(), 1U);
}

TEST_F(CameraRecordingTest, ClosingTheWindowMidRecordingLeavesAWholeMovie) {
    auto simulated = plugIn();
    openWindow();
    const auto file = folder / "closed.mp4";
    chooser.chooser().answer(file);
    // One frame first, so the camera is streaming before recording starts.
    showFrames(*simulated, 1);
    window->recordItem()->trigger();
    const auto movie = window->movieWriter();
    showFrames(*simulated, 20);
    window->close();
    EXPECT_EQ(window->recordItem()->text(), "Record");
    drainImageQueue();
    expectWholeMovie(file, *movie);
    // All 20 frames sent after recording started reached the writer before the close stopped it.
    EXPECT_EQ(movie->framesDelivered(), 20);
}

// Unplugged mid-recording: the recording ends with the frames it had (a
// whole movie), the item reads "Record" and the camera shows disconnected
// until another one streams; that one does not record on its own.
TEST_F(CameraRecordingTest, ALostCameraStopsTheRecordingKeepsTheMovieAndShowsTheCameraDisconnected) {
    // Distinct GUIDs make the second camera a different device from the first.
    auto first = plugIn(Simulators::SimulatedCameraKind::format7WithoutMode79, 0x1111);
    openWindow();
    const auto file = folder / "lost.mp4";
    chooser.chooser().answer(file);
    showFrames(*first, 1);
    window->recordItem()->trigger();
    const auto movie = window->movieWriter();
    showFrames(*first, 10);

    bus->unplug(first);
    // The loss is noticed asynchronously, so the test pumps events until the window reports it.
    ASSERT_TRUE(pumpUntil([&] { return !window->cameraConnected(); }));
    EXPECT_EQ(window->movieWriter(), nullptr);
    EXPECT_EQ(window->recordItem()->text(), "Record");
    drainImageQueue();
    EXPECT_EQ(movie->framesDelivered(), 10);
    expectWholeMovie(file, *movie);
    const auto lines = console();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Camera lost: the recording was stopped and kept in " + file.string()),
              lines.end());

    // A different kind as well, so the window must set up a camera unlike the first.
    auto second = plugIn(Simulators::SimulatedCameraKind::vga, 0x2222);
    showFrames(*second, 2);
    EXPECT_TRUE(window->cameraConnected());
    // The new camera streams but no recording starts for it.
    EXPECT_EQ(window->movieWriter(), nullptr);
    EXPECT_TRUE(alerts.presenter().shownAlerts().empty()) << "the window itself shows no alert";
}

TEST_F(CameraRecordingTest, ShutDownFinishesARunningRecording) {
    auto simulated = plugIn();
    openWindow();
    const auto file = folder / "shutdown.mp4";
    chooser.chooser().answer(file);
    showFrames(*simulated, 1);
    window->recordItem()->trigger();
    const auto movie = window->movieWriter();
    showFrames(*simulated, 5);
    window->shutDown();
    // The shutdown lets go of every device handle on the bus.
    EXPECT_EQ(bus->openHandleCount(), 0U);
    // Read with no drain of the queue: shutDown must have finished the file before it returns.
    expectWholeMovie(file, *movie);
}

} // namespace
} // namespace DotfieldCameraTests
