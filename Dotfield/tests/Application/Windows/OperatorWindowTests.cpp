// Operator windows plugged into the shell through the registry, on the
// simulated instrument with recording stand-ins: the launch makes each one
// once at its step, the status poll reaches the slots they fill, and shutdown
// stops their work before any link closes.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Dotfield/tests/Application/ShellFixture.hpp"

using namespace Dotfield;
using Simulators::SimulatedElectronics;

namespace {

class OperatorWindowTests : public ShellFixture {
  protected:
    void note(const std::string& line) {
        std::lock_guard lock(notesMutex_);
        notes_.push_back(line);
    }
    std::vector<std::string> notes() const {
        std::lock_guard lock(notesMutex_);
        return notes_;
    }
    // Counts exact matches only, so "make X" and "show X" are counted separately; for example,
    // countOf("readings") ignores every window note.
    std::size_t countOf(const std::string& line) const {
        const auto all = notes();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }

    // Every window a stand-in that notes what the shell asks of it.
    void registerStandIns(AppDelegate& made) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(OperatorWindow::count); ++i) {
            const auto window = static_cast<OperatorWindow>(i);
            // Note texts are built from windowControllerName, so the expected strings in the tests
            // must match those controller names exactly.
            const std::string name(windowControllerName(window));
            made.windows().add(
                window, {.make = [this, name](AppDelegate&, WindowCallbacks&) { note("make " + name); },
                         .show = [this, name] { note("show " + name); },
                         .close = [this, name] { note("close " + name); }});
        }
        // The shell calls these hooks where a real window would act, so they are replaced too;
        // handing over the robot and wiring the documents then show up in the notes.
        made.windows().updateHooks([this](ShellWindowHooks& hooks) {
            hooks.handRobotToManualControls = [this](const std::shared_ptr<Robot>&) { note("robot handed"); };
            hooks.wireDocumentController = [this](AppDelegate&) { note("documents wired"); };
        });
    }

    // Mutable so that the const readers notes() and countOf() can take the lock.
    mutable std::mutex notesMutex_;
    std::vector<std::string> notes_;
};

} // namespace

TEST_F(OperatorWindowTests, TheLaunchMakesEachWindowOnceAtItsStepAndThePollReachesItsSlots) {
    beforeLaunch = [this](AppDelegate& made) {
        registerStandIns(made);
        // The diagnostics window fills its poll slot when it is made.
        made.windows().add(OperatorWindow::dispenserDiagnostics,
                           {.make =
                                [this](AppDelegate& delegate, WindowCallbacks&) {
                                    note("make DispenserDiagnosticsController");
                                    // Filling the poll's updateWithNewReadings slot from inside
                                    // make ties the poll's feed to the window's creation; each
                                    // "readings" note proves the poll reached the slot.
                                    delegate.pollWindows().update(
                                        [this](DispenserStatusPollWindows& windows) {
                                            windows.updateWithNewReadings = [this](const auto&, const auto&) {
                                                note("readings");
                                            };
                                        });
                                },
                            .show = [] {},
                            .close = [] {}});
    };
    launch();
    ASSERT_TRUE(pumpUntil([this] { return countOf("show HumidityWindowController") == 1; }));
    // Two readings rather than one show that the poll goes on feeding the slot rather than calling
    // it once.
    ASSERT_TRUE(pumpUntil([this] { return countOf("readings") >= 2; })) << "the poll feeds the diagnostics";

    std::vector<std::string> launchSteps;
    // Drops the poll readings, the robot hand-off and the relay and humidity windows from the
    // order check; those are counted apart below.
    for (const auto& line : notes()) {
        if (line != "readings" && line != "robot handed" && line.find("Relay") == std::string::npos &&
            line.find("Humidity") == std::string::npos) {
            launchSteps.push_back(line);
        }
    }
    // The launch order: manual controls and camera are made and shown, the other windows are only
    // made, and the document wiring comes last.
    const std::vector<std::string> expected{"make ManualControlsWindowController",
                                            "show ManualControlsWindowController",
                                            "make CameraWindowController",
                                            "show CameraWindowController",
                                            "make DispenserCalibrationController",
                                            "make DispenserDiagnosticsController",
                                            "make SolutionWellsWindowController",
                                            "make SurfaceCantCalibrationWindowController",
                                            "make TopographyMappingWindowController",
                                            "make RotationalCalibrationWindowController",
                                            "documents wired"};
    EXPECT_EQ(launchSteps, expected);
    EXPECT_EQ(countOf("robot handed"), 1u);
    EXPECT_EQ(countOf("make RelayControlsWindowController"), 1u);
    EXPECT_EQ(countOf("make HumidityWindowController"), 1u);
    EXPECT_TRUE(delegate->windows().exists(OperatorWindow::relayControls));
    // Preferences is left unmade by the launch, so exists stays false until something asks for it.
    EXPECT_FALSE(delegate->windows().exists(OperatorWindow::preferences)) << "made on first use only";
    // A launch step that found its window missing would leave "Controller is not built yet" in the
    // shell's events; none may appear.
    const auto record = events();
    EXPECT_TRUE(std::none_of(record.begin(), record.end(), [](const std::string& event) {
        return event.find("Controller is not built yet") != std::string::npos;
    })) << "no window step is skipped";
}

// A window dropped while the status poll keeps feeding the slot it filled is
// never reached again, and the window made anew is. The stand-in window's
// slot tells a call that came after its release (without touching the freed
// window), so the check holds in every build, not only under the sanitizers.
TEST_F(OperatorWindowTests, APollSlotNeverReachesADroppedWindowAndReachesItsRemakeAgain) {
    // The destructor sets a flag that sits behind a shared_ptr, so a callback that outlives the
    // window can still read the flag without touching freed memory.
    struct StandInWindow {
        std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
        std::atomic<int> readings{0};
        ~StandInWindow() { released->store(true); }
    };
    // Shared by the make and release callbacks and by the test: it owns the current window, or is
    // empty after a release.
    auto holder = std::make_shared<std::unique_ptr<StandInWindow>>();
    // Counts poll calls that arrived after their window was released; it must stay 0.
    auto readingsAfterRelease = std::make_shared<std::atomic<int>>(0);
    beforeLaunch = [this, holder, readingsAfterRelease](AppDelegate& made) {
        registerStandIns(made);
        made.windows().add(
            OperatorWindow::dispenserDiagnostics,
            {.make =
                 [holder, readingsAfterRelease](AppDelegate& delegate, WindowCallbacks& callbacks) {
                     *holder = std::make_unique<StandInWindow>();
                     // A raw pointer that the slot dereferences only while the released flag is
                     // still false.
                     StandInWindow* window = holder->get();
                     delegate.pollWindows().update([&](DispenserStatusPollWindows& windows) {
                         // callbacks.guard ties the slot to this window's callback set; the test
                         // below shows that an ended set runs no callback, so a dropped window's
                         // slot goes quiet.
                         windows.updateWithNewReadings =
                             callbacks
                                 .guard<void(const DispenserStatusPoints&, const DispenserStatusReading&)>(
                                     [window, released = window->released,
                                      readingsAfterRelease](const auto&, const auto&) {
                                         // Only a call that got past the guard after the release
                                         // could land here; counting it keeps the check meaningful
                                         // in every build.
                                         if (released->load()) {
                                             ++*readingsAfterRelease;
                                             return;
                                         }
                                         ++window->readings;
                                     });
                     });
                 },
             .show = [] {},
             .close = [] {},
             .release = [holder] { holder->reset(); }});
    };
    launch();
    // Each tick of the poll on the uncalibrated dispenser feeds the readings
    // and then tells that the dispenser is there: two such tells after a drop
    // mean a whole tick ran without the window.
    auto ticks = std::make_shared<std::atomic<int>>(0);
    // Counts poll ticks independently of any window, so the test can tell that the poll keeps
    // running after a drop.
    delegate->pollWindows().update([ticks](DispenserStatusPollWindows& windows) {
        windows.dispenserReconnected = [ticks] { ++*ticks; };
    });
    // First waits for the window made at launch to be fed at least once.
    ASSERT_TRUE(pumpUntil([&] { return (*holder)->readings >= 1; }));
    // Twelve drop-and-remake rounds repeat the race between the poll and the release.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        delegate->windows().drop(OperatorWindow::dispenserDiagnostics);
        // drop must have released the window, emptying holder, by the time it returns.
        ASSERT_FALSE(*holder);
        // The tick count at the drop; waiting for two more guarantees a whole tick ran without the
        // window, for example 5 at the drop waits for 7.
        const int atDrop = ticks->load();
        ASSERT_TRUE(pumpUntil([&] { return ticks->load() >= atDrop + 2; })) << "the poll goes on";
        // Remaking runs make again, which puts a fresh window in holder and a freshly guarded slot
        // in the poll.
        ASSERT_TRUE(delegate->windows().make(OperatorWindow::dispenserDiagnostics, *delegate));
        ASSERT_TRUE(pumpUntil([&] { return (*holder)->readings >= 1; })) << "the window made anew is fed";
    }
    // Any call through a stale slot after its window's release would have been counted here.
    EXPECT_EQ(readingsAfterRelease->load(), 0);
}

TEST_F(OperatorWindowTests, HooksStandInForTheWindowsAndEmptyOnesAreSkipped) {
    std::shared_ptr<Robot> handed;
    beforeLaunch = [this, &handed](AppDelegate& made) {
        made.windows().updateHooks([this, &handed](ShellWindowHooks& hooks) {
            hooks.handRobotToManualControls = [&handed](const std::shared_ptr<Robot>& robot) {
                handed = robot;
            };
            // Fixed values that updateParametersOnNewPattern must pass through unchanged.
            hooks.surfaceCant = [] { return SurfaceCant{0.001, -0.002}; };
            hooks.rotation = [] { return Zovudidova::degrees(1.5); };
        });
    };
    launch();
    EXPECT_EQ(handed, delegate->robot()) << "the manual controls got the robot";
    const auto parameters = delegate->updateParametersOnNewPattern();
    EXPECT_EQ(parameters.surfaceCant, (SurfaceCant{0.001, -0.002}));
    EXPECT_EQ(parameters.rotation, Zovudidova::degrees(1.5));
    // With no hook for the solution wells or the topography map, the parameters hold an empty list
    // and an empty map.
    EXPECT_TRUE(parameters.solutionWells.empty()) << "no solution wells window: none";
    EXPECT_FALSE(parameters.topographyMap);
}

TEST_F(OperatorWindowTests, ShutdownDuringAPrintStopsTheWorkBeforeTheLinksCloseAndNothingIsPrintedAfter) {
    // Set by the cancel hook: it is true only if the robot and electronics ports were both still
    // open when the prints were cancelled.
    bool linkOpenWhenPrintCancelled = false;
    beforeLaunch = [this, &linkOpenWhenPrintCancelled](AppDelegate& made) {
        registerStandIns(made);
        made.windows().updateHooks([this, &made, &linkOpenWhenPrintCancelled](ShellWindowHooks& hooks) {
            hooks.cancelEveryPrint = [this, &made, &linkOpenWhenPrintCancelled] {
                note("cancel prints");
                linkOpenWhenPrintCancelled = made.robot()->serialPort() && made.electronics()->serialPort();
            };
            hooks.cancelPerformanceTestingLoop = [this] { note("stop motion test"); };
            hooks.finishRecording = [this] { note("finish recording"); };
        });
    };
    launch();
    const auto robot = delegate->robot();
    const auto electronics = delegate->electronics();
    ASSERT_TRUE(robot && robot->serialPort());

    // A print: droplets along a line until the moves are aborted.
    std::atomic<int> droplets{0};
    std::atomic<bool> printEnded{false};
    // A print on the robotics queue: move, dispense a 30 ms droplet on the electronics queue, and
    // repeat until movement is aborted; x cycles through 0, 1000, …, 9000 at y 500.
    robot->runOnRoboticsQueue([&] {
        try {
            // The abort is checked before each step; an aborted move in the middle of a step
            // throws instead and is caught below.
            for (int step = 0; !robot->movementAborted(); ++step) {
                robot->moveToPosition(Robot::Coordinate(1000.0 * (step % 10), 500.0, 0.0));
                // sync makes each droplet finish before the count rises.
                electronics->serialDispatchQueue().sync(
                    [&] { electronics->dispense(Zovudidova::milliseconds(30)); });
                ++droplets;
            }
        } catch (const std::exception&) {
            // An aborted move ends the print.
        }
        printEnded = true;
    });
    // Two droplets show that the print is under way when shutdown starts.
    ASSERT_TRUE(pumpUntil([&] { return droplets.load() >= 2; }));

    const auto started = std::chrono::steady_clock::now();
    delegate->shutDown();
    // Shutdown must return within 7 s even though a print is running.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(7));

    // The simulated world's drive count at the end of shutdown, compared again once the print's
    // work has ended.
    const std::size_t drivesAtEnd = instrument->world()->dispenserDrives().size();
    EXPECT_TRUE(linkOpenWhenPrintCancelled) << "the work stops before the links close";
    // After shutdown the peer sits at zero volts with its relay on the electronics, and the bus
    // and humidity sensor have no open handles.
    EXPECT_EQ(electronicsPeer->voltage(), 0.0);
    EXPECT_EQ(electronicsPeer->relay(), SimulatedElectronics::RelayPosition::electronics);
    EXPECT_FALSE(robot->serialPort());
    EXPECT_EQ(instrument->cabling().bus()->openHandleCount(), 0u);
    EXPECT_EQ(humiditySensor->openHandleCount(), 0u);
    const auto all = notes();
    // Notes from "cancel prints" onward: the three stop hooks in this order, with nothing noted
    // after them; if the cancel never ran, stops is empty and the check fails.
    const std::vector<std::string> stops(std::find(all.begin(), all.end(), "cancel prints"), all.end());
    EXPECT_EQ(stops, (std::vector<std::string>{"cancel prints", "stop motion test", "finish recording"}));
    // Once the print's work has ended nothing is left that could dispense.
    ASSERT_TRUE(pumpUntil([&] { return printEnded.load(); }));
    EXPECT_EQ(instrument->world()->dispenserDrives().size(), drivesAtEnd) << "no droplet after the end";
}

namespace {

class UnhomedWithManualControls : public OperatorWindowTests {
  protected:
    // Set in the constructor so that the unhomed option holds before the test launches.
    UnhomedWithManualControls() { options.homed = false; }
};

} // namespace

TEST_F(UnhomedWithManualControls, TheRecoveryHomesThroughTheManualControls) {
    beforeLaunch = [this](AppDelegate& made) {
        made.windows().updateHooks([this](ShellWindowHooks& hooks) {
            // The manual controls' homing hook stands in for the shell's own homing.
            hooks.homeIfNeeded = [this] { note("manual controls home"); };
        });
    };
    launch();
    ASSERT_TRUE(pumpUntil([this] { return countOf("manual controls home") == 1; }));
    // No HOME command among the positioner's commands means the shell did not home by itself.
    const auto commands = positionerCommands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "HOME"), 0)
        << "the shell leaves the homing to them";
    // This line would be logged if the recovery found no manual controls to home through.
    EXPECT_FALSE(
        logged("ManualControlsWindowController is not built yet; skipped: home through the manual controls"));
}

namespace {

// A callback that ends its own set would go on after the end, with what it
// refers to released: refused loudly. Ending another set from inside a
// callback, and ending the set from outside, work.
TEST(WindowCallbacksTest, EndFromInsideOneOfItsOwnCallbacksIsRefused) {
    // Two separate sets: ending the other one from inside a callback of this one is allowed.
    WindowCallbacks callbacks;
    WindowCallbacks other;
    bool refused = false;
    // The guarded callback runs only while its set has not ended.
    const auto callback = callbacks.guard<void()>([&] {
        other.end();
        try {
            // Ending its own set from inside its callback throws logic_error and leaves the set
            // running.
            callbacks.end();
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    callback();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(other.ended());
    EXPECT_FALSE(callbacks.ended());
    // From outside any of its callbacks, the same end succeeds.
    callbacks.end();
    EXPECT_TRUE(callbacks.ended());
    refused = false;
    // The ended set skips the body, so refused stays false.
    callback();
    EXPECT_FALSE(refused) << "an ended set runs no callback";
}

} // namespace
