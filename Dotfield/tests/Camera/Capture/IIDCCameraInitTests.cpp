/*
 * Checks how a camera is opened on the simulated bus: which of several plugged cameras it picks,
 * with no identifier or with a unit and GUID pair, and the state it leaves that camera in. The
 * chosen camera must be powered, with every feature manual and its bounds read. A failed open must
 * report its error kind and free its handle, and disconnect must free once and make later capture
 * calls do nothing. Standard output is captured alongside the console check to show the
 * diagnostics about the chosen camera never go there.
 */
#include <optional>

#include <gtest/gtest.h>

#include "Dotfield/Camera/Capture/IIDCCamera.hpp"
#include "Dotfield/Camera/IIDC/IIDCCameraError.hpp"
#include "Dotfield/tests/Camera/SimulatedCameraFixture.hpp"
#include "Dotfield/tests/Support/ConsoleCapture.hpp"

namespace DotfieldCameraTests {
namespace {

using Dotfield::IIDCCamera;
using Dotfield::IIDCCameraError;
using Simulators::SimulatedCameraKind;

class IIDCCameraInitTest : public SimulatedCameraFixture {};

TEST_F(IIDCCameraInitTest, OpensTheFirstCameraPoweredWithEveryFeatureManualAndItsBoundsRead) {
    // Two cameras are plugged; with no identifier only the first is opened and powered.
    const auto first = plugIn(SimulatedCameraKind::format7WithoutMode79, 0xA1);
    const auto second = plugIn(SimulatedCameraKind::vga, 0xB2);
    // The camera it opened is a diagnostic line, kept off standard output.
    std::optional<IIDCCamera> opened;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Dotfield::testing::consoleShows([&] { opened.emplace(std::nullopt, 1); }, ": Camera: 0x"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    IIDCCamera& camera = *opened;

    EXPECT_TRUE(first->isPowered());
    EXPECT_FALSE(second->isPowered());
    const auto profile =
        Simulators::SimulatedCameraProfile::of(SimulatedCameraKind::format7WithoutMode79, 0xA1);
    // Each feature in the first camera's profile is set to manual, and the camera read the same
    // min and max the profile holds.
    for (const auto& feature : profile.features) {
        SCOPED_TRACE(feature.id);
        EXPECT_EQ(first->featureMode(feature.id), DC1394_FEATURE_MODE_MANUAL);
        EXPECT_EQ(camera.boundaries(feature.id).min, feature.min);
        EXPECT_EQ(camera.boundaries(feature.id).max, feature.max);
    }
    EXPECT_EQ(camera.gainMax(), profile.features.back().max);
    EXPECT_EQ(camera.orientation(), 1);
    EXPECT_EQ(camera.frameBufferSize(), 0U) << "the staging buffer waits for a frame size";
}

TEST_F(IIDCCameraInitTest, IdentifierPicksGuidAndUnitTogether) {
    plugIn(SimulatedCameraKind::format7WithoutMode79, 0xA1, 0);
    const auto wanted = plugIn(SimulatedCameraKind::vga, 0xB2, 1);

    // Unit 1 with GUID 0xB2 matches only the second camera plugged.
    IIDCCamera camera(dc1394camera_id_t{1, 0xB2}, 1);
    EXPECT_TRUE(wanted->isPowered());
    camera.disconnect();

    testing::internal::CaptureStdout();
    EXPECT_TRUE(Dotfield::testing::consoleShows(
        [] {
            try {
                // Same GUID but unit 0: no attached camera has that pair, so the open throws
                // noMatchingDevice and prints nil for the camera.
                IIDCCamera other(dc1394camera_id_t{0, 0xB2}, 1);
                ADD_FAILURE() << "a unit that is not attached opened a camera";
            } catch (const IIDCCameraError& error) {
                EXPECT_EQ(error.kind(), Dotfield::IIDCCameraErrorKind::noMatchingDevice);
            }
        },
        ": Camera: nil"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Neither the disconnected camera nor the failed open leaves a handle open.
    EXPECT_EQ(bus->openHandleCount(), 0U);
}

TEST_F(IIDCCameraInitTest, UnreadableFeatureSetFailsWithCameraDisconnectedAndFreesTheHandle) {
    // The feature read fails after the camera has been created, so the open throws
    // cameraDisconnected and still frees the one handle it made.
    plugIn()->setFeatureGetAllFails(true);
    try {
        IIDCCamera camera(std::nullopt, 1);
        ADD_FAILURE() << "the initialiser succeeded";
    } catch (const IIDCCameraError& error) {
        EXPECT_EQ(error.kind(), Dotfield::IIDCCameraErrorKind::cameraDisconnected);
    }
    EXPECT_EQ(bus->callCount("dc1394_camera_new"), 1U);
    EXPECT_EQ(bus->openHandleCount(), 0U);
}

TEST_F(IIDCCameraInitTest, TellsTheFormat7CameraWithoutMode79Apart) {
    const struct {
        SimulatedCameraKind kind;
        bool blackfly;
    } cases[] = {{SimulatedCameraKind::format7WithoutMode79, true},
                 {SimulatedCameraKind::format7WithMode79, false},
                 {SimulatedCameraKind::vga, false}};
    for (const auto& c : cases) {
        // Each case is unplugged after use, so every camera opened is the only one on the bus; the
        // check is true only for the Format7 kind without mode 79.
        const auto simulated = plugIn(c.kind, 0x77);
        IIDCCamera camera(std::nullopt, 1);
        EXPECT_EQ(camera.isBlackflyCamera(), c.blackfly) << static_cast<int>(c.kind);
        camera.disconnect();
        bus->unplug(simulated);
    }
}

TEST_F(IIDCCameraInitTest, DisconnectPowersOffAndFreesOnceAndLaterWorkDoesNothing) {
    const auto simulated = plugIn();
    IIDCCamera camera(std::nullopt, 1);
    camera.stopCapture(); // before any start: nothing happens
    camera.disconnect();
    // A second disconnect must not free the handle again.
    camera.disconnect();
    // Capture calls after disconnect neither set up nor stop capture on the bus.
    camera.startCapture();
    camera.stopCapture();
    EXPECT_FALSE(camera.isConnected());
    EXPECT_FALSE(simulated->isPowered());
    EXPECT_EQ(bus->callCount("dc1394_camera_free"), 1U);
    EXPECT_EQ(bus->callCount("dc1394_capture_stop"), 0U);
    EXPECT_EQ(bus->callCount("dc1394_capture_setup"), 0U);
    EXPECT_FALSE(camera.isCaptureThreadRunning());
}

} // namespace
} // namespace DotfieldCameraTests
