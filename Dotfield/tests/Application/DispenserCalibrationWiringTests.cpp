// The dispenser calibration in the launched application: the status poll
// starts it for a connected, uncalibrated dispenser, and the recalibration
// before printing resamples the stored points from the positioner's thread.

#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "Dotfield/Calibration/DispenserCalibration/DispenserCalibration.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"
#include "Dotfield/tests/Support/TestFiles.hpp"

using namespace Dotfield;

namespace {

// Every member the test uses besides its own locals, such as settings, delegate, alerts and
// pumpUntil, comes from ShellFixture; this fixture adds nothing of its own.
class DispenserCalibrationWiring : public ShellFixture {};

TEST_F(DispenserCalibrationWiring, ThePollCalibratesAConnectedDispenserAndPrintingResamplesIt) {
    const auto scanFile = Dotfield::testing::freshTestFolder("shell") / "dispenserstatus.scn";
    // The scan file's path is given through a lambda. The test can then check afterwards that the
    // poll-started calibration wrote its scan there.
    const auto calibration = DispenserCalibration::create({settings, std::nullopt, [scanFile] { return scanFile; }});
    delegate = makeDelegate();
    // The calibration is handed over before applicationDidFinishLaunching. The two checks below
    // show that the launch gives it the delegate's own electronics and positioner.
    delegate->setDispenserCalibration(calibration);
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(calibration->electronics(), delegate->electronics());
    EXPECT_EQ(calibration->robot(), delegate->robot()) << "a run keeps the positioner busy";

    // Both conditions together mark the end of the first run: statistics stored and no calibration
    // still going.
    ASSERT_TRUE(pumpUntil([&] {
        return delegate->electronics()->dispenserStatistics().has_value() && !calibration->calibrationInProgress();
    }));
    EXPECT_TRUE(std::filesystem::exists(scanFile));
    EXPECT_EQ(calibration->plotValues().size(), 401u);
    const auto calibrated = delegate->electronics()->dispenserStatistics();

    std::atomic<bool> returned{false};
    // The recalibration runs on a thread of its own, standing in for the positioner's. Meanwhile
    // the main thread keeps pumping until it returns, so any work it hands to the main thread can
    // run.
    std::thread positioner([&] {
        delegate->recalibrationOperationForSurfaceFindingDuringPatternPrinting();
        returned = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return returned.load(); }));
    positioner.join();
    const auto resampled = delegate->electronics()->dispenserStatistics();
    ASSERT_TRUE(resampled.has_value());
    // Resampling keeps each stored point's measurement settings; only these are compared, over all
    // dispenserStatusPointCount points.
    for (std::size_t i = 0; i < dispenserStatusPointCount; ++i) {
        EXPECT_EQ((*resampled)[i].measurementSettings, (*calibrated)[i].measurementSettings);
    }
    EXPECT_FALSE(calibration->calibrationInProgress());
    EXPECT_TRUE(alerts->shownAlerts().empty());
}

} // namespace
