/*
 * Exercises WorldSurfaceScene, which draws the printed surface as seen straight down from the tip
 * of an InstrumentWorld. A fixture builds the world on a stepped clock over a flat surface and
 * puts a scene on it. Each test drives the world through axis moves and electronics output
 * changes, advancing the clock by hand, and then inspects one of three things: render() pixels,
 * the state() value, or the frames of a simulated IIDC camera. Pixels are indexed row * width +
 * column, the view is centred on the tip, and row 0 is the side of higher y.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "simulators/camera/SimulatedIIDCBus.hpp"
#include "simulators/camera/WorldSurfaceScene.hpp"

namespace {

using namespace std::chrono_literals;
using Simulators::InstrumentWorld;
using Simulators::SceneColor;
using Simulators::WorldAxis;

// A world whose tip rests on a flat surface at (1000, 1000), on a stepped clock.
class WorldSurfaceSceneTest : public ::testing::Test {
  protected:
    // The clock member has a default initializer, so it already exists here and the world is built
    // on it; world is declared before scene, so the scene gets a constructed world.
    WorldSurfaceSceneTest() {
        Simulators::WorldConfiguration configuration;
        configuration.clock = clock;
        configuration.start = Simulators::WorldPoint{1000.0, 1000.0, 4000.0};
        configuration.surface = Simulators::SimulatedSurface::plane(4000.0);
        world = std::make_shared<InstrumentWorld>(configuration);
        // The second argument is the scale in microns per pixel, as micronsPerPixel in the
        // random-drive test shows.
        scene = std::make_shared<Simulators::WorldSurfaceScene>(world, 2.0);
    }

    // Turns the output on for 50 ms of clock time with the tip standing still, then off, leaving
    // one finished drive with a single-point path.
    void printSpot() {
        world->electronicsOutputChanged(true, 40.0, 1000.0);
        clock->advance(50ms);
        world->electronicsOutputChanged(false, 0.0, 0.0);
    }

    // Only the red channel is judged, against a fixed threshold of 0.3.
    static bool dark(const SceneColor& color) { return color.red < 0.3F; }

    std::shared_ptr<Simulators::SteppedWorldClock> clock = std::make_shared<Simulators::SteppedWorldClock>();
    std::shared_ptr<InstrumentWorld> world;
    std::shared_ptr<Simulators::WorldSurfaceScene> scene;
};

// In a 64 × 64 render at 2 µm per pixel, pixel (32, 32) lies about 1 µm from the tip and pixel 0
// about 90 µm from it, so a radius between 20 and 90 µm puts the centre inside the spot and the
// corner outside.
TEST_F(WorldSurfaceSceneTest, PrintedSpotLiesUnderTheTipAndMovesOutOfViewWithIt) {
    auto pixels = scene->render(64, 64);
    EXPECT_FALSE(dark(pixels[32 * 64 + 32])) << "nothing printed yet";

    printSpot();
    const double radius = Simulators::WorldSurfaceScene::spotRadius(world->dispenserDrives().front());
    EXPECT_GT(radius, 20.0);
    pixels = scene->render(64, 64);
    EXPECT_TRUE(dark(pixels[32 * 64 + 32]));
    EXPECT_FALSE(dark(pixels[0])) << "the corner lies beyond the spot's " << radius << " µm";

    ASSERT_EQ(world->moveAxis({WorldAxis::x, 1400.0, 10000.0, 100000.0}),
              InstrumentWorld::MoveResult::started);
    // At 10000 µm/s the 400 µm move takes well under a second, so the tip has arrived and the spot
    // lies beyond the view's 64 µm half-width.
    clock->advance(1s);
    pixels = scene->render(64, 64);
    EXPECT_FALSE(dark(pixels[32 * 64 + 32])) << "the spot stayed 400 µm behind";
}

// Distance from p to the segment a–b, in the plane.
double distanceToSegment(double x, double y, const Simulators::WorldPoint& a,
                         const Simulators::WorldPoint& b) {
    // Projects the point onto the line through a and b and clamps t to [0, 1]. For a = (0, 0), b =
    // (10, 0) and p = (15, 3), t = 1.5 is clamped to 1, giving hypot(5, 3). A zero-length segment
    // measures the distance to a.
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    const double t =
        lengthSquared > 0.0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / lengthSquared, 0.0, 1.0) : 0.0;
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// Random drives, some moving while driven, filmed after each step from
// wherever the tip is (the last drive sometimes still running): every pixel
// is dark exactly when its centre lies within a drive's spot radius of that
// drive's path. Pixels within a hair of a stroke's edge may go either way.
TEST_F(WorldSurfaceSceneTest, EveryPixelIsDarkExactlyWhereSomeDrivesStrokeCoversItsCentre) {
    // A 60 × 44 view at 2 µm per pixel covers 120 × 88 µm around the tip, while the drives are
    // spread over 1200 µm, so many views miss the strokes. The fixed seed makes every run draw the
    // same drives.
    constexpr std::uint32_t width = 60;
    constexpr std::uint32_t height = 44;
    constexpr double micronsPerPixel = 2.0;
    std::mt19937 random(20261213);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution(low, high)(random);
    };
    int darkPixels = 0;
    int checks = 0;
    const auto check = [&] {
        const auto pixels = scene->render(width, height);
        const Simulators::WorldPoint tip = world->tipPosition();
        const auto drives = world->dispenserDrives();
        for (std::uint32_t row = 0; row < height; ++row) {
            for (std::uint32_t column = 0; column < width; ++column) {
                // The pixel centre in world microns: column 0 is tip.x − 59 µm and row 0 is tip.y
                // + 43 µm, because y falls as the row grows.
                const double x = tip.x + (column + 0.5 - width / 2.0) * micronsPerPixel;
                const double y = tip.y - (row + 0.5 - height / 2.0) * micronsPerPixel;
                double margin = HUGE_VAL; // distance beyond the nearest stroke's edge
                for (const auto& drive : drives) {
                    const double radius = Simulators::WorldSurfaceScene::spotRadius(drive);
                    const auto& path = drive.tipPath;
                    // Each point is joined to the one before it. For i == 0 the segment is path[0]
                    // to itself, so a one-point path still counts as a disc of the spot radius.
                    for (std::size_t i = 0; i < path.size(); ++i) {
                        const auto& from = path[i == 0 ? 0 : i - 1];
                        margin = std::min(margin, distanceToSegment(x, y, from, path[i]) - radius);
                    }
                }
                // Centres within 1e-6 µm of a stroke's edge are skipped, because rounding may put
                // them on either side.
                if (std::abs(margin) < 1e-6) {
                    continue;
                }
                const bool expected = margin < 0.0;
                darkPixels += expected ? 1 : 0;
                ASSERT_EQ(dark(pixels[row * width + column]), expected)
                    << "check " << checks << ", pixel (" << column << ", " << row << "), " << margin
                    << " µm from the nearest stroke's edge";
            }
        }
        ++checks;
    };
    const auto moveTo = [&](double x, double y, double speed) {
        // X and Y are started as two separate moves at the same speed with a steep acceleration,
        // so the tip runs a straight line only when both take equally long.
        ASSERT_EQ(world->moveAxis({WorldAxis::x, x, speed, 1.0e6}), InstrumentWorld::MoveResult::started);
        ASSERT_EQ(world->moveAxis({WorldAxis::y, y, speed, 1.0e6}), InstrumentWorld::MoveResult::started);
    };
    // Rebuilt so that the scene's scale is the same micronsPerPixel the check uses to place pixel
    // centres.
    scene = std::make_shared<Simulators::WorldSurfaceScene>(world, micronsPerPixel);
    for (int drive = 0; drive < 30; ++drive) {
        const double x = uniform(400.0, 1600.0);
        const double y = uniform(400.0, 1600.0);
        moveTo(x, y, 20000.0);
        clock->advance(1s);
        // A new drive starts with a random first value between 5 and 40, after the 1 s wait has
        // brought the tip to its point.
        world->electronicsOutputChanged(true, uniform(5.0, 40.0), 1000.0);
        const int moves = std::uniform_int_distribution(0, 2)(random);
        for (int move = 0; move < moves; ++move) {
            // Fast moves leave long straight pieces in the path.
            moveTo(x + uniform(-150.0, 150.0), y + uniform(-150.0, 150.0), uniform(1000.0, 60000.0));
            // Gives each move only 1 to 40 ms, so a drive's path may end partway through a move.
            clock->advance(std::chrono::milliseconds(std::uniform_int_distribution(1, 40)(random)));
        }
        if (drive % 3 == 0) {
            check(); // the running drive, perhaps mid-move
        }
        clock->advance(std::chrono::milliseconds(std::uniform_int_distribution(10, 60)(random)));
        world->electronicsOutputChanged(false, 0.0, 0.0);
        check();
        moveTo(uniform(400.0, 1600.0), uniform(400.0, 1600.0), 20000.0);
        clock->advance(1s);
        check(); // a view anywhere
        // An ASSERT inside check or moveTo returns only from that lambda, so the loop stops here
        // after the first fatal failure.
        if (HasFatalFailure()) {
            return;
        }
    }
    // Guards against a pass in which no view ever met a stroke.
    EXPECT_GT(darkPixels, 1000) << "the views met the strokes";
}

TEST_F(WorldSurfaceSceneTest, StateChangesWithTheTipAndTheDrivesAndWithNothingElse) {
    auto last = scene->state();
    // Compares the current state() with the one from the previous call, then makes the current one
    // the new baseline.
    const auto changed = [&] {
        auto now = scene->state();
        const bool differs = now != last;
        last = std::move(now);
        return differs;
    };
    clock->advance(1s);
    EXPECT_FALSE(changed()) << "time alone";
    world->electronicsOutputChanged(true, 40.0, 1000.0);
    EXPECT_TRUE(changed()) << "a drive starts";
    clock->advance(50ms);
    EXPECT_TRUE(changed()) << "the running drive's spot grows";
    world->electronicsOutputChanged(false, 0.0, 0.0);
    // Only rebases: whether a drive ending changes the state is not asserted.
    changed();
    clock->advance(1s);
    EXPECT_FALSE(changed()) << "a finished drive";
    ASSERT_EQ(world->moveAxis({WorldAxis::x, 1400.0, 10000.0, 100000.0}),
              InstrumentWorld::MoveResult::started);
    clock->advance(10ms);
    EXPECT_TRUE(changed()) << "the tip moves";
    clock->advance(1s);
    // Rebases after the tip has arrived at 1400.
    changed();
    ASSERT_EQ(world->moveAxis({WorldAxis::z, 5000.0, 10000.0, 100000.0}),
              InstrumentWorld::MoveResult::started);
    clock->advance(1s);
    EXPECT_FALSE(changed()) << "the view looks straight down: height does not show";
}

TEST_F(WorldSurfaceSceneTest, TheSimulatedCameraFilmsWhatIsPrinted) {
    Simulators::SimulatedIIDCBus bus;
    // Plugs a camera in at ID 0x5, the same ID cameraNew opens; the scene must be attached before
    // frames are emitted.
    auto camera = bus.plugIn(Simulators::SimulatedCameraKind::format7WithoutMode79, 0x5);
    camera->setScene(scene);
    camera->setNoise(0, 1);
    dc1394_t* context = bus.newContext();
    dc1394camera_t* handle = bus.cameraNew(context, 0x5);
    ASSERT_EQ(bus.cameraSetPower(handle, DC1394_ON), DC1394_SUCCESS);
    // Power, capture with 4 buffers and transmission are switched on in this order before
    // emitFrames is asked for a frame.
    ASSERT_EQ(bus.captureSetup(handle, 4, DC1394_CAPTURE_FLAGS_DEFAULT), DC1394_SUCCESS);
    ASSERT_EQ(bus.videoSetTransmission(handle, DC1394_ON), DC1394_SUCCESS);

    ASSERT_EQ(camera->emitFrames(1), 1U);
    printSpot();
    ASSERT_EQ(camera->emitFrames(1), 1U);
    // Y of the centre pixel (320, 240) of the YUV 4:2:2 frames.
    const std::size_t centre = (240 * 640 + 320) * 2 + 1;
    // frameBytes(1) is the frame taken before the print and frameBytes(2) the one after it: the
    // spot under the tip must lower the centre's Y.
    EXPECT_LT((*camera->frameBytes(2))[centre], (*camera->frameBytes(1))[centre]);
    // The camera handle is freed before the context it was opened on.
    bus.cameraFree(handle);
    bus.freeContext(context);
}

} // namespace
