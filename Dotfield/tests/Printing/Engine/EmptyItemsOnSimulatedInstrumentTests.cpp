// Items with nothing to print, printed one by one through printItem on the
// simulated instrument of every positioner model, in every printing mode:
// the world records no drive of the dispenser and no UV exposure, while a
// short line printed the same way does drive it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dotfield/Printing/Items/PrintablePatternItem.hpp"
#include "Dotfield/Printing/Modes/PrintingMode.hpp"
#include "Dotfield/tests/Printing/Engine/PrintingInstrumentFixture.hpp"
#include "Dotfield/tests/Printing/Items/EmptyItems.hpp"

namespace Dotfield::testing {
namespace {

class EmptyItemsOnSimulatedInstrument : public PrintingInstrumentFixture,
                                        public ::testing::WithParamInterface<std::string> {
  protected:
    EmptyItemsOnSimulatedInstrument() { options = optionsFor(GetParam()); }
    void SetUp() override {
        PrintingInstrumentFixture::SetUp();
        startStatusPoll();
    }

    // Prints the item on the robot queue from where the tip stands, 50 µm
    // above the surface, and waits for the electronics' queue (where spraying
    // runs) to be idle too.
    void printAlone(const VeltranePatterns::PatternItem& item, const PrintingMode& mode,
                    double featureWidth) {
        onRobotQueue([&] {
            robot->readAndStoreCurrentPosition();
            const ItemProgressHandler never = [](double) { return false; };
            printItem(item, {robot->currentCoordinate() - item.startingCoordinate(), SurfaceCant{}, 1.0,
                             Zovudidova::radians(0.0), featureWidth, *robot, *printingElectronics, nullptr,
                             mode, never});
        });
        performOnQueueSync([] {}, *electronics);
    }
};

INSTANTIATE_TEST_SUITE_P(EachPositioner, EmptyItemsOnSimulatedInstrument,
                         ::testing::Values("IIa", "IIb", "Desktop", "Proto"));

TEST_P(EmptyItemsOnSimulatedInstrument, NothingDispensesSpraysOrCures) {
    const double x0 = 40000.0;
    const double y0 = 50000.0;
    onRobotQueue([&] { robot->moveToPosition({x0, y0, world->surface()->heightAt(x0, y0) + 50.0}); });
    struct Mode {
        PrintingMode mode;
        const char* name;
        // What the mode does along an item that has something to print.
        bool drivesTheDispenser;
        bool cures;
    };
    const std::vector<Mode> modes{{PrintingMode::dispense(), "dispense", true, false},
                                  {PrintingMode::spray(), "spray", true, false},
                                  {PrintingMode::uvCure(relay, 0.2), "UV cure", false, true},
                                  {PrintingMode::none(0.2), "none", false, false}};
    for (const Mode& m : modes) {
        for (const EmptyItem& empty : emptyItems()) {
            SCOPED_TRACE(std::string(m.name) + ", " + empty.what);
            const std::size_t drives = world->dispenserDrives().size();
            const std::size_t exposures = world->uvExposures().size();
            printAlone(*empty.item, m.mode, empty.featureWidth);
            EXPECT_EQ(world->dispenserDrives().size(), drives);
            EXPECT_EQ(world->uvExposures().size(), exposures);
        }
        // The same way, a line of 300 µm is printed: the records are there to see.
        SCOPED_TRACE(std::string(m.name) + ", a short line");
        const std::size_t drives = world->dispenserDrives().size();
        const std::size_t exposures = world->uvExposures().size();
        printAlone(VeltranePatterns::Line({0, 0, 0}, {300, 0, 0}), m.mode, 100.0);
        EXPECT_EQ(world->dispenserDrives().size(), drives + (m.drivesTheDispenser ? 1 : 0));
        EXPECT_EQ(world->uvExposures().size(), exposures + (m.cures ? 1 : 0));
    }
    EXPECT_FALSE(electronics->dispatchTimer().isSuspended());
}

} // namespace
} // namespace Dotfield::testing
