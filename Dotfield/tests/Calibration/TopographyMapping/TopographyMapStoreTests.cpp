/*
 * Tests how the topography map is stored, set up, sized and plotted. The store reads its default
 * CSV file on first use, rewrites that file whenever a map is adopted or cleared, and hands the
 * map to printing only when correction is asked for. Imports are read through a static function,
 * so a bad file never touches the map in force. The settings read their starting values from a
 * UserDefaults and write each change back under its key. A grid's extent turns into a count of
 * points or is refused, and plot data turns map points into whole-number plot coordinates.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "Dotfield/Calibration/TopographyMapping/TopographyMapStore.hpp"
#include "Dotfield/Calibration/TopographyMapping/TopographyMappingSettings.hpp"
#include "Dotfield/Calibration/TopographyMapping/TopographyPlotData.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Robotics/SurfaceTopographyMap.hpp"
#include "Dotfield/tests/Support/ConsoleCapture.hpp"
#include "Dotfield/tests/Support/TestFiles.hpp"

namespace Dotfield {
namespace {

using testing::fileText;
using testing::freshTestFolder;
using testing::writeText;
using VeltranePatterns::Coordinate;

// Members are initialised in declaration order, so the folder exists before the file path is built
// from it, and the path exists before the store. The store is given a lambda rather than a path,
// so a test that reassigns defaultFile before use moves the store's reads and writes along with
// it.
class TopographyMapStoreTest : public ::testing::Test {
  protected:
    std::filesystem::path folder = freshTestFolder("TopographyMapping");
    std::filesystem::path defaultFile = folder / "topographymap.csv";
    TopographyMapStore store{[this] { return defaultFile; }};
};

// An empty map still reports one row, and mapForPrinting(true) gives nothing for it. Loading must
// not create the file either.
TEST_F(TopographyMapStoreTest, AFreshInstallationHasAnEmptyMapAndNothingForPrinting) {
    // No map saved yet is a first run, not an error; a file that cannot be read is one.
    EXPECT_FALSE(testing::consoleShows([this] { store.loadDefaultTopographyMap(); }, "error:"));
    EXPECT_TRUE(store.map()->isEmpty());
    EXPECT_EQ(store.map()->rowCount(), 1U);
    EXPECT_FALSE(store.mapForPrinting(true));
    EXPECT_FALSE(std::filesystem::exists(defaultFile));
}

TEST_F(TopographyMapStoreTest, ADefaultFileThatCannotBeReadIsToldAndLeavesAnEmptyMap) {
    // A directory at the file's path makes the path exist, but it cannot be read as a file, so
    // this counts as a real error rather than a first run.
    std::filesystem::create_directories(defaultFile);
    EXPECT_TRUE(testing::consoleShows([this] { store.loadDefaultTopographyMap(); }, "error:"));
    EXPECT_TRUE(store.map()->isEmpty());
}

TEST_F(TopographyMapStoreTest, ReadsTheDefaultFileOnFirstUseAndHandsItToPrintingOnlyWhenCorrecting) {
    // No explicit load is made here: the first call to map() reads the file. Both points share y =
    // 0, so the first grid row holds two entries.
    writeText(defaultFile, "0.0,0.0,5.0\n1000.0,0.0,6.0\n");
    EXPECT_EQ(store.map()->grid().front().size(), 2U);
    // When correcting, printing gets the very same shared map, not a copy. Otherwise it gets an
    // empty pointer.
    EXPECT_EQ(store.mapForPrinting(true), store.map());
    EXPECT_FALSE(store.mapForPrinting(false));
}

TEST_F(TopographyMapStoreTest, AdoptingAndClearingRewriteTheDefaultFile) {
    auto map = std::make_shared<SurfaceTopographyMap>();
    map->addPoint({0, 0, 1.5});
    map->addPoint({0, 500, 2});
    store.adopt(map);
    EXPECT_EQ(store.map(), map);
    // Points are written one per line, each number with at least one decimal place, so 2 becomes
    // "2.0".
    EXPECT_EQ(fileText(defaultFile), "0.0,0.0,1.5\n0.0,500.0,2.0\n");
    store.clear();
    EXPECT_TRUE(store.map()->isEmpty());
    // Clearing leaves an empty file behind rather than deleting it.
    EXPECT_EQ(fileText(defaultFile), "");
}

// Each of the three files lacks any line with three numbers, so each throws runtime_error. A
// missing file only has to throw some std::exception. Afterwards the store's pointer and the
// default file's text must be exactly as before.
TEST_F(TopographyMapStoreTest, ImportRefusesFilesWithoutAPointAndChangesNothing) {
    writeText(defaultFile, "0.0,0.0,5.0\n");
    const auto before = store.map();
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"empty.csv", ""}, {"words.csv", "x,y,z\nnot,a,point\n"}, {"short.csv", "1.0,2.0\n"}};
    for (const auto& row : cases) {
        writeText(folder / row.name, row.text);
        EXPECT_THROW(TopographyMapStore::readForImport(folder / row.name), std::runtime_error) << row.name;
    }
    EXPECT_THROW(TopographyMapStore::readForImport(folder / "missing.csv"), std::exception);
    EXPECT_EQ(store.map(), before);
    EXPECT_EQ(fileText(defaultFile), "0.0,0.0,5.0\n");
}

TEST_F(TopographyMapStoreTest, AnUnwritableDefaultFileIsNotReportedAndTheMapStaysInForce) {
    // The lambda now points into a folder that does not exist, so the save cannot succeed.
    // Adopting must still not throw, and the new map stays in force.
    defaultFile = folder / "no-such-folder" / "topographymap.csv";
    auto map = std::make_shared<SurfaceTopographyMap>();
    map->addPoint({1, 2, 3});
    EXPECT_NO_THROW(store.adopt(map));
    EXPECT_EQ(store.map(), map);
}

// Only the Y step size is preset (2500). The other values shown are the defaults: 10000, 10000,
// 1000, 200 and true. Every setter must write through to the shared UserDefaults under the key
// checked below.
TEST(TopographyMappingSettingsTest, ReadDefaultsAndStoreEveryChange) {
    auto defaults = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    defaults->setDouble(2500.0, "stepSizeToMapTopographyInY");
    TopographyMappingSettings settings(defaults);
    EXPECT_EQ(settings.grid().distanceInX, 10000.0);
    EXPECT_EQ(settings.grid().distanceInY, 10000.0);
    EXPECT_EQ(settings.grid().stepSizeInX, 1000.0);
    EXPECT_EQ(settings.grid().stepSizeInY, 2500.0);
    EXPECT_EQ(settings.distanceToRetract(), 200.0);
    EXPECT_TRUE(settings.shouldCorrectBasedOnTopographyMap());

    settings.setDistanceToMapTopographyInX(4000.0);
    settings.setDistanceToMapTopographyInY(3000.0);
    settings.setStepSizeToMapTopographyInX(500.0);
    settings.setStepSizeToMapTopographyInY(250.0);
    settings.setDistanceToRetract(80.0);
    settings.setShouldCorrectBasedOnTopographyMap(false);
    EXPECT_EQ(defaults->doubleForKey("distanceToMapTopographyInX"), 4000.0);
    EXPECT_EQ(defaults->doubleForKey("distanceToMapTopographyInY"), 3000.0);
    EXPECT_EQ(defaults->doubleForKey("stepSizeToMapTopographyInX"), 500.0);
    EXPECT_EQ(defaults->doubleForKey("stepSizeToMapTopographyInY"), 250.0);
    EXPECT_EQ(defaults->doubleForKey("distanceToRetractFromSurfaceWhenMappingTopography"), 80.0);
    EXPECT_EQ(defaults->boolForKey("shouldCorrectBasedOnTopographyMap"), false);
}

TEST(TopographyGridExtentTest, CountsPointsAndRefusesGridsThatCannotBeMapped) {
    // The fields are the X distance, Y distance, X step and Y step. Columns come to 10500 / 1000
    // rounded down, plus one, which is 11, and rows to 4000 / 1000 + 1 = 5. A zero distance still
    // gives one row.
    const auto size = TopographyGridExtent{10500.0, 4000.0, 1000.0, 1000.0}.size();
    EXPECT_EQ(size.columns, 11U);
    EXPECT_EQ(size.rows, 5U);
    EXPECT_EQ((TopographyGridExtent{0.0, 0.0, 1000.0, 1000.0}.size().rows), 1U);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Refused are a zero or negative step, a negative distance, a value that is not a number or is
    // infinite, and a grid too large, since 100000 / 10 + 1 = 10001 points per side.
    const TopographyGridExtent refused[] = {
        {1000.0, 1000.0, 0.0, 100.0},    {1000.0, 1000.0, 100.0, -5.0},  {-1.0, 1000.0, 100.0, 100.0},
        {1000.0, nan, 100.0, 100.0},     {infinity, 10.0, 100.0, 100.0}, {1000.0, 1000.0, nan, 100.0},
        {100000.0, 100000.0, 10.0, 10.0}, // 10001 x 10001 points
    };
    for (const auto& grid : refused) {
        EXPECT_THROW(grid.size(), std::invalid_argument)
            << grid.distanceInX << " " << grid.distanceInY << " " << grid.stepSizeInX << " " << grid.stepSizeInY;
    }
}

TEST(TopographyPlotDataTest, PlacesEachRowOneSpacingDownAndRaisesHigherPoints) {
    SurfaceTopographyMap map;
    map.addPoint({100.0, 200.0, 10.0});
    map.addPoint({1100.4, 200.0, 10.5});
    map.addPoint({100.0, 1200.0, 12.0});
    // A spacing of 1000 is the gap between the two row positions, y = 200 and y = 1200.
    const auto scale = TopographyPlotScale::of(map, 500.0);
    EXPECT_EQ(scale.yGridSpacing, 1000.0);

    const struct {
        Coordinate point;
        std::uint64_t x;
        std::int64_t y;
    } cases[] = {
        {{100.0, 200.0, 10.0}, 0, 1000},         // the lowest point of the first row
        {{1100.4, 200.0, 10.5}, 1000, 1000 - 250}, // half a micron higher
        {{1100.6, 200.0, 10.0}, 1001, 1000},     // rounded half away from zero
        {{100.0, 1200.0, 12.0}, 0, 2000 - 1000}, // the top of the range rises a whole spacing
        {{100.0, 1200.9, 10.0019}, 0, 2000},     // each term truncated on its own
    };
    // Worked against the cases, plotted y equals the truncated (y − 200), plus the spacing, minus
    // the truncated (z − 10) × 500. For z = 10.5 that gives 0 + 1000 − 250 = 750. For (1200.9,
    // 10.0019) it gives 1000 + 1000 − trunc(0.95) = 2000. Plotted x rounds (x − 100), so 1000.6
    // becomes 1001.
    for (const auto& row : cases) {
        const auto plotted = topographyPlotPoint(row.point, scale);
        EXPECT_EQ(plotted.x, row.x) << row.point.x;
        EXPECT_EQ(plotted.y, row.y) << row.point.y << " " << row.point.z;
    }
}

// An empty map or one whose heights are all equal gives no multiplier, since there is no range to
// divide by. With heights 7 and 11 the range is 4, and 1000 / 4 = 250.
TEST(TopographyPlotDataTest, TheMultiplierFitsTheHeightRangeIntoOneStepAndIsKeptForAFlatMap) {
    SurfaceTopographyMap map;
    EXPECT_FALSE(fittingPlotMultiplier(map, 1000.0));
    map.addPoint({0, 0, 7.0});
    map.addPoint({10, 0, 7.0});
    EXPECT_FALSE(fittingPlotMultiplier(map, 1000.0));
    map.addPoint({20, 0, 11.0});
    EXPECT_EQ(fittingPlotMultiplier(map, 1000.0), 250.0);
}

} // namespace
} // namespace Dotfield
