// The topography mapping window through its widgets, offscreen, on the
// simulated DropwrightIIb over a plane with a bump, with the electronics of
// the same instrument finding the surface.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <string>

#include "Dotfield/Calibration/UI/TopographyMappingWindowController.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/HelperFunctions/SerialDispatch.hpp"
#include "Dotfield/Platform/Alerts/ScriptedAlertPresenter.hpp"
#include "Dotfield/Platform/FileChoosers/ScriptedOpenFileChooser.hpp"
#include "Dotfield/Platform/FileChoosers/ScriptedSaveFileChooser.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/Robotics/SurfaceTopographyMap.hpp"
#include "Dotfield/tests/Support/SimulatedIIbWindowFixture.hpp"
#include "Dotfield/tests/Support/SampledDispenser.hpp"
#include "Dotfield/tests/Support/TestFiles.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield::testing {
namespace {

using VeltranePatterns::Coordinate;

// The tip starts over this point in world X and Y (see the start position below), and the bump
// grid is placed relative to it, so the map's grid points fall on known surface heights.
constexpr double startX = 20000.0;
constexpr double startY = 30000.0;
// The flat surface height and the bump's extra height. The tip starts 250 above the plane, so each
// descent is short.
constexpr double plane = 10000.0;
constexpr double bump = 150.0;

// The simulated world is described in the constructor, before gtest calls SetUp. A derived
// fixture's constructor runs after this one, so it can replace options.surface, as
// TopographyMappingOverNoSurface does.
class TopographyMappingWindow : public SimulatedIIbWindowFixture {
  protected:
    TopographyMappingWindow() {
        // With origin startX + 1000 and spacing 1000, the middle height sits at startX + 1000 + 1
        // × 1000 = startX + 2000, and likewise in Y. That is grid column 2, row 2 of a 1000-step
        // map from the start.
        Simulators::SimulatedSurface surface = Simulators::SimulatedSurface::plane(plane);
        // 150 µm high at (2000, 2000) from the start, nothing at the grid points around it.
        surface.bumps = {.originU = startX + 1000.0,
                         .originV = startY + 1000.0,
                         .spacing = 1000.0,
                         .heights = {{0.0, 0.0, 0.0}, {0.0, bump, 0.0}, {0.0, 0.0, 0.0}}};
        options.surface = surface;
        options.start = Simulators::WorldPoint{startX, startY, plane + 250.0};
        // The keys are built as manualMovementVelocityForX, manualMovementVelocityForY and
        // manualMovementVelocityForZ.
        for (const char* axis : {"X", "Y", "Z"}) {
            store->setDouble(100000.0, std::string("manualMovementVelocityFor") + axis);
        }
        // With the 1000 µm steps the tests expect, 4000 in each direction gives 4000 / 1000 + 1 =
        // 5 points per row and 5 rows. That is the 25 points the tests count.
        store->setDouble(4000.0, "distanceToMapTopographyInX");
        store->setDouble(4000.0, "distanceToMapTopographyInY");
    }
    // The robot is connected before the electronics are made and before start is read, so start is
    // the coordinate the connected robot reports. The window is made last because makeWindow hands
    // it the robot and the electronics.
    void SetUp() override {
        SimulatedIIbWindowFixture::SetUp();
        connectRobot();
        // The electronics use the serial port of the electronics type and are polled on pollClock,
        // which moves only when a test advances it.
        electronics = makeElectronicsWithSampledDispenser(store, pollClock, openPort(properties(SerialPortType::electronics)));
        start = robot->currentCoordinate();
        window = makeWindow(defaultFile);
        window->show();
    }
    // An unfinished run is cancelled through the same button that started it, and the test waits
    // until the run has ended. The robot queue is then drained before the window and electronics
    // are released, so no queued robot work is left when they go.
    void TearDown() override {
        if (window && window->isTopographyMappingInProgress()) {
            QTest::mouseClick(window->topographyMappingButton(), Qt::LeftButton);
            waitUntil([this] { return !window->isTopographyMappingInProgress(); });
        }
        waitForRobotQueue();
        window.reset();
        electronics.reset();
        SimulatedIIbWindowFixture::TearDown();
    }
    // The second argument gives the window its map file; the tests read that file to see what was
    // kept. The recalibration hook only counts its calls in recalibrations.
    std::unique_ptr<TopographyMappingWindowController> makeWindow(const std::filesystem::path& file) {
        auto made = std::make_unique<TopographyMappingWindowController>(store, [file] { return file; });
        made->setRobot(robot);
        made->setElectronics(electronics);
        made->setErrorHandler(errorHandler());
        made->setRecalibrationOperationForSurfaceFinding([this] { ++recalibrations; });
        return made;
    }
    // Types the entry into the field (empty: clears it) and presses Return.
    void enter(const char* key, const QString& entry) {
        NumberField* field = window->field(key);
        field->selectAll();
        field->clear();
        QTest::keyClicks(field, entry);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The result is true only if the run ended within waitUntil's wait. The comma expression then
    // drains the robot queue and yields true, so moves queued at the end, such as the return to
    // the start, are done before the caller checks positions. When the wait fails, the queue is
    // not drained.
    bool runEnded() {
        return waitUntil([this] { return !window->isTopographyMappingInProgress(); }) &&
               (waitForRobotQueue(), true);
    }

    // A manual clock, so the electronics' polling does not depend on real time.
    std::shared_ptr<ManualClock> pollClock = std::make_shared<ManualClock>();
    std::shared_ptr<Electronics> electronics;
    // Each fixture gets a fresh folder, so default files from other tests do not leak in.
    std::filesystem::path folder = freshTestFolder("TopographyMappingWindow");
    std::filesystem::path defaultFile = folder / "topographymap.csv";
    std::unique_ptr<TopographyMappingWindowController> window;
    Coordinate start;
    int recalibrations = 0;
};

// Starts a full 5 × 5 run with the button, checks the window during and after the run, then
// exports the map and imports it into a window made for a new installation.
TEST_F(TopographyMappingWindow, MapsTheGridDrawsItsRowsKeepsItAndReturnsToTheStart) {
    ScopedScriptedAlertPresenter alerts;
    QTest::mouseClick(window->topographyMappingButton(), Qt::LeftButton);
    EXPECT_EQ(window->topographyMappingButton()->text(), "Cancel");
    // One plot per row of the planned grid, present from the start of the run.
    EXPECT_EQ(window->topographyPlots().size(), 5U);
    // Progress shows from the start; the grid cannot change under the run.
    EXPECT_EQ(window->progressLabel()->text(), "Finding the surface at point 1 of 25 (0:00)");
    EXPECT_EQ(window->progressBar()->maximum(), 25);
    // The grid fields and import are disabled while the run goes, so the grid cannot change under
    // it.
    EXPECT_FALSE(window->field("distanceToMapTopographyInX")->isEnabled());
    EXPECT_FALSE(window->importButton()->isEnabled());
    ASSERT_TRUE(runEnded());
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(window->topographyMappingButton()->text(), "Map surface topography");
    ASSERT_TRUE(
        waitUntil([this] { return window->progressLabel()->text().startsWith("Mapped 25 points in "); }));
    EXPECT_EQ(window->progressBar()->value(), 25);
    EXPECT_TRUE(window->field("distanceToMapTopographyInX")->isEnabled());

    const auto map = window->topographyMap();
    const auto grid = map->grid();
    ASSERT_EQ(grid.size(), 5U);
    // Point (i, j) lies at start + 1000 × (i, j). Its z may differ from the simulated surface by
    // up to one approach step.
    for (std::size_t j = 0; j < grid.size(); ++j) {
        ASSERT_EQ(grid[j].size(), 5U) << j;
        for (std::size_t i = 0; i < grid[j].size(); ++i) {
            const Coordinate& point = grid[j][i];
            EXPECT_DOUBLE_EQ(point.x, start.x + 1000.0 * static_cast<double>(i));
            EXPECT_DOUBLE_EQ(point.y, start.y + 1000.0 * static_cast<double>(j));
            EXPECT_NEAR(point.z, world->surface()->heightAt(point.x, point.y), robot->surfaceApproachStepSize());
        }
    }
    // grid[2][2] sits on the bump's centre and grid[2][1] on a zero height of the bump grid. Each
    // z can be off by up to one step, so the difference must exceed bump minus two steps: 150 −
    // 2s.
    EXPECT_GT(grid[2][2].z, grid[2][1].z + bump - 2 * robot->surfaceApproachStepSize());
    EXPECT_EQ(window->displayedMap(), map);
    EXPECT_EQ(window->topographyMapForPrinting(), map);
    const std::string saved = fileText(defaultFile);
    // The saved map has one line per point: 25 points, 25 newlines.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 25);
    // The button-started run ends back at the start, unlike the synchronous mapping below, which
    // stays at its last point.
    EXPECT_EQ(robot->currentCoordinate(), start);
    EXPECT_NEAR(world->tipPosition().z, start.z, 1.0);
    for (const QLineSeries* plot : window->topographyPlots()) {
        EXPECT_EQ(plot->count(), 5);
    }
    EXPECT_TRUE(alerts.presenter().shownAlerts().empty());
    EXPECT_GT(saveScreenshot(*window, "TopographyMappingWindowController", *window->topographyMapGraphView()), 20);

    // Exported and imported by a window of a new installation.
    ScopedScriptedSaveFileChooser saving;
    saving.chooser().answer(folder / "exported.csv");
    QTest::mouseClick(window->exportButton(), Qt::LeftButton);
    // The new window's settings are changed before it is made. The checks below then show that the
    // import replaces them with the imported grid's 1000 steps and 4000 distances, in the window,
    // the fields and the store.
    window.reset();
    store->setDouble(700.0, "stepSizeToMapTopographyInX");
    store->setDouble(10000.0, "distanceToMapTopographyInY");
    std::filesystem::create_directories(folder / "elsewhere");
    window = makeWindow(folder / "elsewhere" / "topographymap.csv");
    // The new window's own map file does not exist yet, so it shows the empty map's one plot.
    EXPECT_EQ(window->topographyPlots().size(), 1U);
    ScopedScriptedOpenFileChooser opening;
    opening.chooser().answer(folder / "exported.csv");
    QTest::mouseClick(window->importButton(), Qt::LeftButton);
    EXPECT_EQ(window->topographyMap()->grid(), grid);
    EXPECT_EQ(window->stepSizeToMapTopographyInX(), 1000.0);
    EXPECT_EQ(window->stepSizeToMapTopographyInY(), 1000.0);
    EXPECT_EQ(window->distanceToMapTopographyInX(), 4000.0);
    EXPECT_EQ(window->distanceToMapTopographyInY(), 4000.0);
    EXPECT_EQ(store->doubleForKey("stepSizeToMapTopographyInX"), 1000.0);
    EXPECT_EQ(window->field("stepSizeToMapTopographyInX")->text(), "1000.0");
    EXPECT_EQ(window->topographyPlots().size(), 5U);
    // The imported map is written to the new window's own file, with the same text as the first
    // window wrote.
    EXPECT_EQ(fileText(folder / "elsewhere" / "topographymap.csv"), fileText(defaultFile));
    EXPECT_TRUE(alerts.presenter().shownAlerts().empty());
}

// A one-point default file gives the window a map before the run, so the test can check that a
// cancelled run leaves that map in force and its file untouched.
TEST_F(TopographyMappingWindow, ACancelReturnsToTheStartAndLeavesTheMapInForce) {
    window.reset();
    writeText(defaultFile, "5.0,5.0,5.0\n");
    window = makeWindow(defaultFile);
    window->show();
    const auto before = window->topographyMapForPrinting();
    ASSERT_TRUE(before);

    ScopedScriptedAlertPresenter alerts;
    QTest::mouseClick(window->topographyMappingButton(), Qt::LeftButton);
    // Cancels only once the first row holds at least two measured points, so the displayed map has
    // partial data.
    ASSERT_TRUE(waitUntil([this] { return window->displayedMap()->grid().front().size() >= 2; }));
    QTest::mouseClick(window->topographyMappingButton(), Qt::LeftButton);
    // The button text turns back at once, before the run has ended.
    EXPECT_EQ(window->topographyMappingButton()->text(), "Map surface topography");
    ASSERT_TRUE(runEnded());

    EXPECT_EQ(robot->currentCoordinate(), start);
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(alerts.presenter().shownAlerts().empty());
    // The cancelled flag does not outlast the ended run.
    EXPECT_FALSE(window->hasTopographyMappingBeenCancelled());
    EXPECT_EQ(fileText(defaultFile), "5.0,5.0,5.0\n");
    EXPECT_EQ(window->topographyMapForPrinting(), before);
    // The points measured stay on the graph.
    EXPECT_GE(window->topographyPlots().front()->count(), 2);
    // Counts every point shown. Fewer than the 25 planned shows the run stopped early.
    std::size_t measured = 0;
    for (const auto& row : window->displayedMap()->grid()) {
        measured += row.size();
    }
    EXPECT_LT(measured, 25U);
}

// A surface far below the travel: every descent runs to the end of Z.
class TopographyMappingOverNoSurface : public TopographyMappingWindow {
  protected:
    // A plane a million µm down lies beyond the Z travel, so no descent finds a surface.
    TopographyMappingOverNoSurface() { options.surface = Simulators::SimulatedSurface::plane(-1.0e6); }
};

TEST_F(TopographyMappingOverNoSurface, ACancelStopsTheDescentUnderWayAndHandsTheRobotBack) {
    ScopedScriptedAlertPresenter alerts;
    // What the manual controls follow.
    const auto robotReady = std::make_shared<bool>(false);
    robot->addObserverForMovementCompletion([robotReady](bool moving) { *robotReady = !moving; });
    QTest::mouseClick(window->topographyMappingButton(), Qt::LeftButton);
    // Waits until the tip is more than 1000 below the start, so the cancel lands during a descent.
    ASSERT_TRUE(waitUntil([this] { return world->tipPosition().z < start.z - 1000.0; }));
    EXPECT_FALSE(*robotReady);
    QTest::mouseClick(window->topographyMappingButton(), Qt::LeftButton);
    // While the cancel is under way, the button is disabled and the label names the points done:
    // none here, since no surface was found.
    EXPECT_FALSE(window->topographyMappingButton()->isEnabled());
    EXPECT_TRUE(window->progressLabel()->text().startsWith("Cancelling after 0 of 25 points"));
    EXPECT_GT(
        saveScreenshot(*window, "TopographyMappingWindowController-cancelling", *window->progressLabel()),
        20);

    // The descent stops where it is (it would otherwise go on to the end of
    // the travel and fail there): no error, the robot back at the start and
    // free for the other windows.
    ASSERT_TRUE(runEnded());
    EXPECT_TRUE(waitUntil([robotReady] { return *robotReady; }));
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(alerts.presenter().shownAlerts().empty());
    EXPECT_EQ(robot->currentCoordinate(), start);
    // The stop leaves the robot without an aborted movement, so the other windows can use it.
    EXPECT_FALSE(robot->movementAborted());
    EXPECT_TRUE(window->displayedMap()->isEmpty());
    EXPECT_TRUE(waitUntil(
        [this] { return window->progressLabel()->text().startsWith("Stopped after 0 of 25 points"); }));
    EXPECT_TRUE(window->topographyMappingButton()->isEnabled());
    EXPECT_TRUE(window->field("stepSizeToMapTopographyInX")->isEnabled());
}

// A job blocks the robotics queue until the promise is set. The mapping button must be disabled
// while the job holds the queue and enabled once it ends. The shared_future is copied into the
// job, so the job does not refer to locals.
TEST_F(TopographyMappingWindow, WorkOfOtherWindowsOnTheRobotHoldsTheMappingButton) {
    std::promise<void> finish;
    std::shared_future<void> finished = finish.get_future().share();
    robot->runOnRoboticsQueue([finished] { finished.wait(); });
    ASSERT_TRUE(waitUntil([this] { return !window->topographyMappingButton()->isEnabled(); }));
    finish.set_value();
    EXPECT_TRUE(waitUntil([this] { return window->topographyMappingButton()->isEnabled(); }));
}

TEST_F(TopographyMappingWindow, TheSynchronousMappingPutsItsMapInForceAndStaysAtTheLastPoint) {
    // Distance 1000 in X and 0 in Y with 1000 steps gives one row of two points, at x = start and
    // x = start + 1000.
    window->setDistanceToMapTopographyInX(1000.0);
    window->setDistanceToMapTopographyInY(0.0);
    // Runs the mapping on the robot's serial dispatch queue and returns when it has run. The map
    // is then awaited, so it may reach the window after the call returns.
    robot->serialDispatchQueue().sync([this] { window->performSurfaceTopographyMapping(); });
    ASSERT_TRUE(waitUntil([this] { return !window->topographyMap()->isEmpty(); }));
    const auto grid = window->topographyMap()->grid();
    ASSERT_EQ(grid.size(), 1U);
    ASSERT_EQ(grid[0].size(), 2U);
    // Without the button's return to the start, the robot stays at the last point mapped.
    EXPECT_EQ(robot->currentCoordinate(), grid[0][1]);
    EXPECT_EQ(window->topographyPlots().size(), 1U);
    EXPECT_EQ(window->topographyPlots()[0]->count(), 2);
    const std::string saved = fileText(defaultFile);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 2);
}

TEST_F(TopographyMappingWindow, FreshInstallationClearAndRefusals) {
    ScopedScriptedAlertPresenter alerts;
    // No default file: the empty map's one row.
    EXPECT_EQ(window->topographyPlots().size(), 1U);
    EXPECT_FALSE(window->topographyMapForPrinting());
    // A point reported slightly off its row's Y opens a row, which gets a plot.
    window->recordPoint({0.0, 0.0, 1.0});
    window->recordPoint({0.0, 1000.0, 2.0});
    window->recordPoint({1000.0, 1000.25, 3.0});
    ASSERT_EQ(window->topographyPlots().size(), 3U);
    for (const QLineSeries* plot : window->topographyPlots()) {
        EXPECT_EQ(plot->count(), 1);
    }
    QTest::mouseClick(window->clearButton(), Qt::LeftButton);
    // Clearing empties the map file, and the plots are named from zero, so the tenth is "Plot
    // number 9".
    EXPECT_EQ(window->topographyPlots().size(), 10U);
    EXPECT_EQ(window->topographyPlots()[9]->name(), "Plot number 9");
    EXPECT_EQ(fileText(defaultFile), "");

    // A grid of too many points (4001 × 4001) is refused at entry, and,
    // should the settings hold one, before anything moves.
    enter("stepSizeToMapTopographyInX", "1");
    const std::optional<double> storedStep = store->doubleForKey("stepSizeToMapTopographyInY");
    enter("stepSizeToMapTopographyInY", "1");
    EXPECT_TRUE(isMarkedRefused(*window->field("stepSizeToMapTopographyInY")));
    EXPECT_EQ(store->doubleForKey("stepSizeToMapTopographyInY"), storedStep);
    // The setter goes around the field's check; the run then refuses the grid with an alert before
    // the robot moves.
    window->setStepSizeToMapTopographyInY(1.0);
    QTest::mouseClick(window->topographyMappingButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.presenter().shownAlerts().size(), 1U);
    EXPECT_EQ(alerts.presenter().shownAlerts()[0].messageText, "The surface cannot be mapped with this grid.");
    EXPECT_FALSE(window->isTopographyMappingInProgress());
    EXPECT_EQ(robot->currentCoordinate(), start);

    // A file without a point is refused and changes nothing.
    writeText(folder / "notes.csv", "x,y,z\n");
    ScopedScriptedOpenFileChooser opening;
    opening.chooser().answer(folder / "notes.csv");
    QTest::mouseClick(window->importButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.presenter().shownAlerts().size(), 2U);
    EXPECT_EQ(alerts.presenter().shownAlerts()[1].messageText, "Could not load topography map.");
    EXPECT_EQ(window->topographyPlots().size(), 10U);

    // An export that cannot be written.
    ScopedScriptedSaveFileChooser saving;
    // The chosen folder does not exist, so the save fails with an alert.
    saving.chooser().answer(folder / "missing-folder" / "map.csv");
    QTest::mouseClick(window->exportButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.presenter().shownAlerts().size(), 3U);
    EXPECT_EQ(alerts.presenter().shownAlerts()[2].messageText, "Could not save topography map.");

    // Correction off: printing gets no map.
    writeText(folder / "one.csv", "0.0,0.0,1.0\n");
    opening.chooser().answer(folder / "one.csv");
    QTest::mouseClick(window->importButton(), Qt::LeftButton);
    EXPECT_TRUE(window->topographyMapForPrinting());
    // Unchecking correction stores false under shouldCorrectBasedOnTopographyMap and withholds the
    // map from printing, though the map is still loaded.
    window->correctionCheckBox()->click();
    EXPECT_FALSE(window->topographyMapForPrinting());
    EXPECT_EQ(store->boolForKey("shouldCorrectBasedOnTopographyMap"), false);

    // A map of more rows than the graph draws: the graph stops at its most plots.
    std::string rows;
    // One point per row at y = 0, 1, …, 1199 gives 1200 rows. The map keeps them all, but the
    // graph draws 1000 plots.
    for (int j = 0; j < 1200; ++j) {
        rows += "0.0," + std::to_string(j) + ".0,1.0\n";
    }
    writeText(folder / "tall.csv", rows);
    opening.chooser().answer(folder / "tall.csv");
    QTest::mouseClick(window->importButton(), Qt::LeftButton);
    EXPECT_EQ(window->topographyMap()->rowCount(), 1200U);
    EXPECT_EQ(window->topographyPlots().size(), 1000U);
    EXPECT_TRUE(errors().empty());
}

// For each grid, the distance and then the step in X are entered. The graph is cleared and laid
// out, and the X axis is then checked for labels that are not truncated and a tick interval that
// fits.
TEST_F(TopographyMappingWindow, TheXAxisLabelsAreWrittenInFullForWideAndFineGrids) {
    const struct {
        double distance;
        double step;
    } grids[] = {{4000.0, 1000.0}, {10000.0, 1000.0}, {50000.0, 2500.0}};
    for (const auto& grid : grids) {
        for (const auto& [key, value] : {std::pair{"distanceToMapTopographyInX", grid.distance},
                                         std::pair{"stepSizeToMapTopographyInX", grid.step}}) {
            enter(key, QString::number(value));
        }
        // Clearing draws the empty grid's axes anew.
        QTest::mouseClick(window->clearButton(), Qt::LeftButton);
        QApplication::processEvents();
        window->topographyMapGraphView()->grab();
        const auto* xAxis = qobject_cast<const QValueAxis*>(
            window->topographyMapGraphView()->chart()->axes(Qt::Horizontal).front());
        ASSERT_NE(xAxis, nullptr);
        EXPECT_FALSE(xAxis->labelsTruncated()) << grid.distance << " by " << grid.step;
        // Few enough to stand side by side, each on a grid column.
        const double interval = xAxis->tickInterval();
        // At most 12 intervals span the distance, and each interval is a whole number of steps.
        // For 50000 by 2500, an interval of at least 50000 / 12 ≈ 4167 that is also a multiple of
        // 2500 must be 5000 or more.
        EXPECT_LE(grid.distance / interval, 12.0) << grid.distance << " by " << grid.step;
        EXPECT_EQ(std::fmod(interval, grid.step), 0.0) << grid.distance << " by " << grid.step;
    }
    saveScreenshot(*window, "TopographyMappingWindowController-wide", *window->topographyMapGraphView());
}

// A refused entry is marked on its field with the reason, and the value in
// force stays, in the window and in the settings store; an entry within the
// limits is stored under the same key as ever.
TEST_F(TopographyMappingWindow, GridFieldsRefuseWhatCannotBeMappedAndKeepTheirValue) {
    // The travel on each axis, from minimum to maximum motor position, is the upper limit for the
    // distance, step and retract fields.
    const Coordinate travel = robot->maximumMotorPosition() - robot->minimumMotorPosition();
    const auto atMost = [](double value) { return "Must be at most " + numberWithUnit(value, "µm"); };
    const auto written = [](double value) { return QString::fromStdString(Zovudidova::formatDouble(value)); };
    // One µm past a limit, written as the window's number text would write it. For a travel of
    // 300000, the entry is 300001.
    const auto beyond = [&](double value) { return written(value + 1.0); };
    const struct {
        const char* key;
        QString entry;
        QString reason;
    } refusals[] = {
        {"distanceToMapTopographyInX", "-1", "Must be at least 0 µm"},
        {"distanceToMapTopographyInX", beyond(travel.x), atMost(travel.x)},
        {"distanceToMapTopographyInY", "", "Enter a number"},
        {"distanceToMapTopographyInY", beyond(travel.y), atMost(travel.y)},
        {"stepSizeToMapTopographyInX", "0", "Must be more than 0 µm"},
        {"stepSizeToMapTopographyInX", "far", "Not a number: \u201cfar\u201d"},
        // 4000001 × 5 points: more than a map may have.
        {"stepSizeToMapTopographyInX", "0.001", "The grid has more than 1000000 points"},
        {"stepSizeToMapTopographyInY", "-250", "Must be more than 0 µm"},
        {"stepSizeToMapTopographyInY", beyond(travel.y), atMost(travel.y)},
        {"distanceToRetractFromSurfaceWhenMappingTopography", "-1", "Must be at least 0 µm"},
        {"distanceToRetractFromSurfaceWhenMappingTopography", beyond(travel.z), atMost(travel.z)},
    };
    for (const auto& refused : refusals) {
        SCOPED_TRACE(std::string(refused.key) + " \"" + refused.entry.toStdString() + "\"");
        NumberField* field = window->field(refused.key);
        ASSERT_NE(field, nullptr);
        // The text shown and the stored value are taken before each entry, so the test can check
        // that a refusal changes neither.
        const QString shown = field->text();
        const std::optional<double> stored = store->doubleForKey(refused.key);
        enter(refused.key, refused.entry);
        EXPECT_TRUE(isMarkedRefused(*field));
        EXPECT_EQ(field->refusal(), refused.reason);
        EXPECT_EQ(field->text(), shown);
        EXPECT_EQ(store->doubleForKey(refused.key), stored);
        EXPECT_EQ(unitShownInField(*field), "µm");
    }
    EXPECT_EQ(window->distanceToMapTopographyInX(), 4000.0);
    EXPECT_EQ(window->stepSizeToMapTopographyInX(), 1000.0);
    EXPECT_EQ(window->distanceToRetract(), 200.0);

    // The edges themselves are taken, and the mark goes.
    enter("distanceToMapTopographyInX", "0");
    EXPECT_EQ(store->doubleForKey("distanceToMapTopographyInX"), 0.0);
    enter("stepSizeToMapTopographyInY", written(travel.y));
    EXPECT_EQ(store->doubleForKey("stepSizeToMapTopographyInY"), travel.y);
    EXPECT_FALSE(isMarkedRefused(*window->field("stepSizeToMapTopographyInY")));
    // With the X distance now 0, a 250.5 step keeps the grid small. The value is taken as typed,
    // and the field shows 250.5.
    enter("stepSizeToMapTopographyInX", "250.5");
    EXPECT_EQ(window->stepSizeToMapTopographyInX(), 250.5);
    EXPECT_EQ(store->doubleForKey("stepSizeToMapTopographyInX"), 250.5);
    EXPECT_EQ(window->field("stepSizeToMapTopographyInX")->text(), "250.5");
}

} // namespace
} // namespace Dotfield::testing
