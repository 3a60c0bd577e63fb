// The print control's state machine through the document window on the
// simulated IIb, with a fake engine that walks the items: start, pause,
// resume, cancel in each state, the range check, failures, closing mid-run.

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Dotfield/tests/Printing/UI/PrintControlFixture.hpp"

namespace PrintControlTests {
namespace {

using Dotfield::AlertResponse;
using Dotfield::PatternDocument;
using Position = FakeEngine::Position;
using VeltranePatterns::Coordinate;

// Two layers: three points in "A", two in "B".
std::string fivePoints() {
    // Three points in "A" at x = 0, 100 and 200 on y = 0, and two in "B" on y = 100.
    return patternXML(pointXML("A", 0, 0, 1) + pointXML("A", 100, 0, 1) + pointXML("A", 200, 0, 1) +
                      pointXML("B", 0, 100, 1) + pointXML("B", 100, 100, 1));
}

// (layer, item) pairs in read order; a full print is expected to print exactly these, each once.
const std::vector<Position> allFive{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};

class PrintControl : public PrintControlFixture {
  protected:
    void SetUp() override {
        PrintControlFixture::SetUp();
        robot->setSafePickupHeight(80000.0);
        // Opening makes this the fixture's current document and window, which button() and press()
        // act on.
        ASSERT_NE(open("five.pattern", fivePoints()), nullptr);
        // The optimiser may reorder; these tests follow the order as read.
        document->setOptimizePatternLayout(false);
        // The robot's position before any print; expectReturnedToStartAndClosed() compares the tip
        // against it.
        start = robot->readAndStoreCurrentPosition();
    }

    // Starts a print held before `position`, and waits until it is held there.
    void startHeldAt(Position position) {
        // The engine blocks before printing `position`. waitUntilHeld pumps the main thread
        // through pumpUntil until the engine is held, so the controls can be checked mid-run.
        engine->holdAt(position);
        press("pauseButton");
        ASSERT_TRUE(engine->waitUntilHeld([this](const auto& condition) { return pumpUntil(condition); }));
    }

    void expectPausedControls() {
        EXPECT_FALSE(document->currentlyPrinting());
        EXPECT_TRUE(document->printingPaused());
        EXPECT_EQ(button("pauseButton")->text(), "Resume");
        EXPECT_TRUE(button("resumeFromHereButton")->isVisible());
        EXPECT_TRUE(button("resumeFromHereButton")->isEnabled());
        EXPECT_TRUE(button("cancelButton")->isVisible());
    }

    // Checks that the document is closed, that its window is deleted or hidden, that the
    // controller no longer maps the file to a document, and that the tip is back within 2.5 of
    // start on each axis.
    void expectReturnedToStartAndClosed() {
        EXPECT_TRUE(document->isClosed());
        // The QPointer is null once the window has been deleted.
        EXPECT_TRUE(window.isNull() || !window->isVisible());
        EXPECT_EQ(controller->documentForURL(folder() / "five.pattern"), nullptr);
        const auto tip = world->tipPosition();
        EXPECT_NEAR(tip.x, start.x, 2.5);
        EXPECT_NEAR(tip.y, start.y, 2.5);
        EXPECT_NEAR(tip.z, start.z, 2.5);
    }

    Coordinate start;
};

TEST_F(PrintControl, TheFirstPressPrintsEverythingFromTheStartAndTheFinishedDocumentCloses) {
    EXPECT_EQ(button("pauseButton")->text(), "Print");
    EXPECT_FALSE(button("cancelButton")->isVisible());
    EXPECT_FALSE(button("resumeFromHereButton")->isVisible());

    // While running, the button reads "Pause" and the export button and the origin and
    // starting-layer fields are disabled.
    press("pauseButton");
    EXPECT_TRUE(document->currentlyPrinting());
    EXPECT_EQ(button("pauseButton")->text(), "Pause");
    EXPECT_FALSE(button("exportButton")->isEnabled());
    EXPECT_FALSE(window->findChild<QWidget*>("originX")->isEnabled());
    EXPECT_FALSE(window->findChild<QWidget*>("startingLayer")->isEnabled());
    waitForRunToEnd();

    // One run from layer 0, item 0 at the stored start, with this robot and the document's
    // pattern, since reordering is off.
    ASSERT_EQ(engine->runs().size(), 1U);
    const auto run = engine->runs().front();
    EXPECT_EQ(run.initialLayer, 0);
    EXPECT_EQ(run.initialPatternItem, 0);
    EXPECT_EQ(run.patternStartingPoint, start);
    EXPECT_EQ(run.robot, robot);
    EXPECT_EQ(run.pattern, document->pattern());
    EXPECT_EQ(engine->printed(), allFive);
    EXPECT_EQ(document->printStatus(), "Dispense status: 100.00% complete");
    expectReturnedToStartAndClosed();
}

TEST_F(PrintControl, APauseStopsAfterTheCurrentItemAndResumePrintsTheRestOnce) {
    // Held before A's third point. The pause press changes the controls at once, but the engine
    // stops only after finishing (0, 2) once released.
    startHeldAt({0, 2});
    press("pauseButton");
    EXPECT_EQ(button("pauseButton")->text(), "Resume");
    EXPECT_TRUE(window->findChild<QWidget*>("startingLayer")->isEnabled());
    engine->release();
    waitForRunToEnd();
    expectPausedControls();
    EXPECT_EQ(engine->printed(), (std::vector<Position>{{0, 0}, {0, 1}, {0, 2}}));
    // The fields show where the print goes on, counted from one.
    EXPECT_EQ(document->startingLayer(), 2);
    EXPECT_EQ(document->startingItemInLayer(), 1);
    // Three of five items printed is 60.00%.
    EXPECT_EQ(document->printStatus(), "Dispense status: 60.00% complete");
    // The paused window: "Resume", "Cancel", "Resume From Here" and the status line.
    const QImage grab = grabToPNG(*window, "PrintControlPaused");
    EXPECT_EQ(grab.size(), window->size());
    EXPECT_EQ(window->findChild<QLabel*>("printStatus")->text(), "Dispense status: 60.00% complete");
    EXPECT_EQ(window->findChild<QProgressBar*>("progressIndicator")->value(), 60);

    // The resume run starts at (1, 0) and prints only the last two, so every item is printed
    // exactly once.
    press("pauseButton");
    waitForRunToEnd();
    EXPECT_EQ(engine->printed(), allFive);
    ASSERT_EQ(engine->runs().size(), 2U);
    EXPECT_EQ(engine->runs()[1].initialLayer, 1);
    EXPECT_EQ(engine->runs()[1].initialPatternItem, 0);
    expectReturnedToStartAndClosed();
}

TEST_F(PrintControl, PrintWaitsWhileOtherWorkRunsOnTheRobotAndAnotherDocumentsPrintIsOtherWork) {
    // A long piece of work, as a mapping or the motion test is, holds the robot.
    std::promise<void> finish;
    // Shared, so the queued task can hold its own copy of the future and block on it.
    std::shared_future<void> finished = finish.get_future().share();
    // While this task holds the robot queue the Print button is disabled, and a press starts
    // nothing.
    robot->runOnRoboticsQueue([finished] { finished.wait(); });
    ASSERT_TRUE(pumpUntil([this] { return !button("pauseButton")->isEnabled(); }));
    press("pauseButton");
    EXPECT_FALSE(document->currentlyPrinting());
    grabToPNG(*window, "PrintControlWhileTheRobotWorks");
    finish.set_value();
    ASSERT_TRUE(pumpUntil([this] { return button("pauseButton")->isEnabled(); }));
    EXPECT_TRUE(engine->runs().empty());

    // While this document prints, another one's Print waits; this one keeps its Pause.
    const QPointer<Dotfield::PatternDocumentWindow> first = window;
    const auto firstDocument = document;
    ASSERT_NE(open("other.pattern", patternXML(pointXML("A", 0, 0, 1))), nullptr);
    const QPointer<Dotfield::PatternDocumentWindow> second = window;
    window = first;
    document = firstDocument;
    // While the first document runs, its own button stays enabled as Pause and the second
    // document's Print is disabled.
    startHeldAt({0, 1});
    EXPECT_TRUE(button("pauseButton")->isEnabled());
    EXPECT_FALSE(second->findChild<QPushButton*>("pauseButton")->isEnabled());
    press("pauseButton");
    engine->release();
    waitForRunToEnd();
    expectPausedControls();
    EXPECT_TRUE(button("pauseButton")->isEnabled());
    // Once the first document's print is paused, the second document's Print is enabled again;
    // there is still only the one run.
    EXPECT_TRUE(second->findChild<QPushButton*>("pauseButton")->isEnabled());
    EXPECT_EQ(engine->runs().size(), 1U);
}

TEST_F(PrintControl, StartingFieldsEditedWhilePausedMoveTheResumePoint) {
    struct Case {
        int layer;
        int item;
        Position expected;
    };
    // Past the last item of a layer: its last item; past the last layer: the last one.
    for (const Case& edit : {Case{1, 2, {0, 1}}, Case{1, 9, {0, 2}}, Case{7, 1, {1, 0}}}) {
        SCOPED_TRACE(::testing::Message() << edit.layer << "/" << edit.item);
        document->setStartingLayer(edit.layer);
        document->setStartingItemInLayer(edit.item);
        engine->holdAt(edit.expected);
        press("pauseButton");
        ASSERT_TRUE(engine->waitUntilHeld([this](const auto& condition) { return pumpUntil(condition); }));
        press("pauseButton");
        engine->release();
        waitForRunToEnd();
        ASSERT_FALSE(engine->runs().empty());
        EXPECT_EQ(engine->runs().back().initialLayer, edit.expected.first);
        EXPECT_EQ(engine->runs().back().initialPatternItem, edit.expected.second);
    }
}

TEST_F(PrintControl, ResumeFromHereShiftsTheRestByTheOperatorsMove) {
    // Resuming from here needs a paused print, so it is off before any run.
    EXPECT_FALSE(document->canResumeFromHere());
    startHeldAt({0, 1});
    press("pauseButton");
    engine->release();
    waitForRunToEnd();
    expectPausedControls();
    const Coordinate pausedAt = robot->currentCoordinate();

    // A copy of the shared pointer is captured by value, so the queued task keeps the robot alive.
    auto jogged = robot;
    robot->runOnRoboticsQueue(
        [jogged, pausedAt] { jogged->moveToPosition(pausedAt + Coordinate(500.0, 0, 0)); });
    waitForRobotQueue();
    press("resumeFromHereButton");
    waitForRunToEnd();
    ASSERT_EQ(engine->runs().size(), 2U);
    // The second run's start is the original start moved 500 in x, the operator's jog, and it
    // starts at item 2, the one after the last printed.
    const auto shifted = engine->runs()[1].patternStartingPoint;
    EXPECT_NEAR(shifted.x, start.x + 500.0, 2.5);
    EXPECT_NEAR(shifted.y, start.y, 2.5);
    EXPECT_EQ(engine->runs()[1].initialPatternItem, 2);
    EXPECT_EQ(engine->printed(), allFive);
}

TEST_F(PrintControl, CancelWhileRunningReturnsAndCloses) {
    startHeldAt({0, 1});
    press("cancelButton");
    // The status shows the cancel at once, but the document closes only after the engine stops and
    // the tip returns.
    EXPECT_EQ(document->printStatus(), "Dispense status: Cancelled");
    EXPECT_FALSE(document->isClosed());
    engine->release();
    waitForRunToEnd();
    EXPECT_EQ(engine->printed(), (std::vector<Position>{{0, 0}, {0, 1}}));
    expectReturnedToStartAndClosed();
}

TEST_F(PrintControl, CancelWhilePausedClosesAtOnce) {
    startHeldAt({0, 1});
    press("pauseButton");
    engine->release();
    waitForRunToEnd();
    // Already stopped and paused, so cancel closes at once and starts no further run.
    press("cancelButton");
    EXPECT_TRUE(document->isClosed());
    EXPECT_EQ(engine->runs().size(), 1U);
}

TEST_F(PrintControl, CancelWhileAPauseIsPendingClosesWhenTheEngineStops) {
    startHeldAt({0, 1});
    press("pauseButton");
    // Cancel overrides the pending pause: the run stops after (0, 1), returns to start and closes.
    press("cancelButton");
    engine->release();
    waitForRunToEnd();
    EXPECT_EQ(engine->printed(), (std::vector<Position>{{0, 0}, {0, 1}}));
    expectReturnedToStartAndClosed();
}

TEST_F(PrintControl, PressingAgainWhileAPauseIsPendingGoesOnInOneRun) {
    startHeldAt({0, 1});
    press("pauseButton");
    // A second press withdraws the pending pause, so the button reads "Pause" again and the one
    // run prints all five items.
    press("pauseButton");
    EXPECT_EQ(button("pauseButton")->text(), "Pause");
    engine->release();
    waitForRunToEnd();
    EXPECT_EQ(engine->runs().size(), 1U);
    EXPECT_EQ(engine->printed(), allFive);
    expectReturnedToStartAndClosed();
}

TEST_F(PrintControl, ClosingTheWindowMidRunStopsThePrintAndClosesTheDocumentOnce) {
    int closings = 0;
    document->documentClosedOperation = [&closings] { ++closings; };
    startHeldAt({0, 1});
    // Closing the window does not close the document until the engine stops. The closing callback
    // must run exactly once, after the window has been deleted.
    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(document->isClosed());
    engine->release();
    waitForRunToEnd();
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(engine->printed(), (std::vector<Position>{{0, 0}, {0, 1}}));
    EXPECT_TRUE(document->isClosed());
    EXPECT_EQ(closings, 1);
}

TEST_F(PrintControl, AFailedRunHandsTheErrorOverAndLeavesTheDocumentPausedToResume) {
    // The run fails at B's first item. The single error is handed over, the document is left
    // paused with the last layer and item set to (1, 0), and a resume finishes the print and
    // closes.
    engine->failAt({1, 0});
    press("pauseButton");
    waitForRunToEnd();
    ASSERT_EQ(handledErrors.size(), 1U);
    expectPausedControls();
    EXPECT_FALSE(document->isClosed());
    EXPECT_EQ(document->lastLayerPrinted(), 1);
    EXPECT_EQ(document->lastItemPrinted(), 0);

    press("pauseButton");
    waitForRunToEnd();
    EXPECT_EQ(engine->printed(), allFive);
    EXPECT_TRUE(document->isClosed());
}

TEST_F(PrintControl, AMappedWellThatNoLongerExistsStopsTheRunBeforeItMoves) {
    const Dotfield::SolutionWell ink{"Ink",
                                     Dotfield::SolutionLocation::CustomLocation{{100, 200, 300}},
                                     0,
                                     Dotfield::SolutionReloadQuantity::Unlimited{},
                                     Zovudidova::milliseconds(1500),
                                     0,
                                     std::nullopt,
                                     std::nullopt,
                                     Zovudidova::seconds(4.0)};
    // The controller lists the well while the document maps row 0 to it; clearing the list
    // afterwards leaves the mapping pointing at a well that no longer exists.
    controller->solutionWells = {ink};
    document->setSolutionWells({ink});
    document->setSolutionWellIndexForRow(0, 1);
    controller->solutionWells.clear();
    press("pauseButton");
    waitForRunToEnd();
    EXPECT_TRUE(engine->runs().empty());
    ASSERT_EQ(alerts->presenter().shownAlerts().size(), 1U);
    // The alert names the missing well in curly double quotes.
    EXPECT_NE(alerts->presenter().shownAlerts()[0].messageText.find("\u201CInk\u201D"), std::string::npos);
    EXPECT_FALSE(document->currentlyPrinting());
}

TEST_F(PrintControl, StatusTextHasTwoDecimals) {
    // Rounded to two decimals: 12.3456 becomes 12.35, and 0 becomes 0.00.
    EXPECT_EQ(PatternDocument::printStatusText(12.3456), "Dispense status: 12.35% complete");
    EXPECT_EQ(PatternDocument::printStatusText(0.0), "Dispense status: 0.00% complete");
}

// The range check against the IIb's travel (0 to 357 500 µm in x, 307 500 in y).
class RangeCheck : public PrintControlFixture {};

TEST_F(RangeCheck, TheCornersArePlacedAsTheEngineDoes) {
    // A 1000 µm square pattern.
    ASSERT_NE(
        open("square.pattern", patternXML(lineXML("A", 0, 0, 1000, 0) + lineXML("A", 1000, 0, 1000, 1000))),
        nullptr);
    // The expected results fit the origin being subtracted from x. Moved inside by the origin:
    // maxX − 500 + 1000 − 600 = maxX − 100. Below zero: 200 − 500 = −300. The 90-degree case is
    // expected to swing the 1000-wide square past x = 0.
    const double maxX = robot->maximumMotorPosition().x;
    struct Case {
        const char* what;
        double x;
        double y;
        double originX;
        double degrees;
        bool exceeds;
    };
    for (const Case& c : {Case{"inside", 1000, 1000, 0, 0, false},
                          Case{"touching the top of x", maxX - 1000, 1000, 0, 0, false},
                          Case{"beyond x", maxX - 500, 1000, 0, 0, true},
                          Case{"moved inside by its origin", maxX - 500, 1000, 600, 0, false},
                          Case{"unrotated near x = 0", 500, 5000, 0, 0, false},
                          Case{"rotated 90 degrees out below x = 0", 500, 5000, 0, 90, true},
                          Case{"below zero", 200, 1000, 500, 0, true}}) {
        SCOPED_TRACE(c.what);
        document->setOriginX(c.originX);
        document->setRotation(Zovudidova::degrees(c.degrees));
        EXPECT_EQ(document->patternExceedsRobotLimits(c.x, c.y), c.exceeds);
    }
}

TEST_F(RangeCheck, CancelInTheAlertStartsNothingAndPrintPrintsAnyway) {
    // The point at x = 400000 lies beyond the travel, so Print first shows the range alert.
    ASSERT_NE(open("far.pattern", patternXML(pointXML("A", 0, 0, 1) + pointXML("A", 400000, 0, 1))), nullptr);
    // The alternate answer cancels: one alert with the range message and a default button titled
    // "Print", and no run.
    alerts->presenter().answer(AlertResponse::alternateButton);
    press("pauseButton");
    waitForRunToEnd();
    ASSERT_EQ(alerts->presenter().shownAlerts().size(), 1U);
    EXPECT_EQ(alerts->presenter().shownAlerts()[0].messageText, PatternDocument::outOfRangeMessage);
    EXPECT_EQ(alerts->presenter().shownAlerts()[0].defaultButtonTitle, "Print");
    EXPECT_TRUE(engine->runs().empty());
    EXPECT_FALSE(document->currentlyPrinting());

    // The default answer prints anyway.
    alerts->presenter().answer(AlertResponse::defaultButton);
    press("pauseButton");
    waitForRunToEnd();
    EXPECT_EQ(engine->runs().size(), 1U);
}

TEST_F(RangeCheck, APatternWithoutLayersStartsAtZero) {
    ASSERT_NE(open("empty.pattern", patternXML("")), nullptr);
    // With no layers, a starting item of 3 is expected to be ignored, so the run starts at (0, 0).
    document->setStartingItemInLayer(3);
    press("pauseButton");
    waitForRunToEnd();
    ASSERT_EQ(engine->runs().size(), 1U);
    EXPECT_EQ(engine->runs()[0].initialLayer, 0);
    EXPECT_EQ(engine->runs()[0].initialPatternItem, 0);
}

} // namespace
} // namespace PrintControlTests

namespace PrintControlTests {
namespace {

// A copper layer of rounded-rectangle pads as a PCB program writes it: each
// flash is nine items (an outline, four discs and four bars), so 6,000 pads
// are 54,000 items, enough for the print order to be worked out on a worker.
std::string padLayer(int pads) {
    std::string out = "%FSLAX46Y46*%\n%MOMM*%\n%AMRoundRect*\n"
                      "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n"
                      "1,1,$1+$1,$2,$3*\n1,1,$1+$1,$4,$5*\n1,1,$1+$1,$6,$7*\n1,1,$1+$1,$8,$9*\n"
                      "20,1,$1+$1,$2,$3,$4,$5,0*\n20,1,$1+$1,$4,$5,$6,$7,0*\n"
                      "20,1,$1+$1,$6,$7,$8,$9,0*\n20,1,$1+$1,$8,$9,$2,$3,0*%\n"
                      "%ADD10RoundRect,0.1X-0.4X-0.2X0.4X-0.2X0.4X0.2X-0.4X0.2*%\nD10*\n";
    for (int pad = 0; pad < pads; ++pad) {
        // Pads sit in rows of 80: pad 81 is at X1000000 Y700000, and 6000 pads make 75 rows.
        out += "X" + std::to_string(pad % 80 * 1000000) + "Y" + std::to_string(pad / 80 * 700000) + "D03*\n";
    }
    return out + "M02*\n";
}

class LargePatternPrintOrder : public PrintControlFixture {};

// How the scheduler treats a thread: its policy and niceness.
struct Scheduling {
    int policy;
    int niceness;
    // The defaulted comparison checks both policy and niceness, so a test failure shows which one
    // differs through operator<<.
    bool operator==(const Scheduling&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Scheduling& scheduling) {
    return out << "policy " << scheduling.policy << ", niceness " << scheduling.niceness;
}

Scheduling schedulingOf(pid_t thread) {
    // errno is cleared first, because getpriority can return -1 as a real niceness; only errno
    // tells a failure apart.
    errno = 0;
    const int niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    EXPECT_EQ(errno, 0) << "thread " << thread;
    return {::sched_getscheduler(thread), niceness};
}

// The process's threads of the given name.
std::vector<pid_t> threadsNamed(const std::string& name) {
    std::vector<pid_t> threads;
    // On Linux each thread of the process has a directory here named by its thread id, and its
    // "comm" file holds the thread's name.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) {
            threads.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
        }
    }
    return threads;
}

// The preview shows the order as read at once; Print waits until the print
// order, worked out on a worker, arrives on the main thread, and a press
// before then (from the keyboard) starts nothing. Then the preview shows the
// print order and Print starts.
TEST_F(LargePatternPrintOrder, ThePreviewShowsAtOnceAndPrintWaitsForThePrintOrder) {
    ASSERT_NE(open("pads.gbr", padLayer(6000)), nullptr);
    // 6000 pads at nine items each is 54000 items.
    ASSERT_EQ(document->pattern()->solutionLayers().front().patternItems().size(), 54000U);
    // Nothing has served the main thread yet, so the order cannot have arrived.
    EXPECT_EQ(document->optimizedPattern(), nullptr);
    EXPECT_FALSE(document->printOrderReady());
    EXPECT_EQ(window->preview().pattern(), document->pattern());
    EXPECT_FALSE(button("pauseButton")->isEnabled());
    EXPECT_EQ(button("pauseButton")->toolTip(), "Waits until the print order is worked out.");
    // A direct call, as a keyboard shortcut would make, must not start a print while the order is
    // pending.
    document->pauseOrResume();
    EXPECT_FALSE(document->currentlyPrinting());
    grabToPNG(*window, "PrintControlWaitsForThePrintOrder");

    // Pumping the main thread delivers the worker's order; the preview then shows it and Print is
    // enabled with no tooltip.
    ASSERT_TRUE(pumpUntil([this] { return document->optimizedPattern() != nullptr; }));
    EXPECT_TRUE(document->printOrderReady());
    // The worker that worked the order out is scheduled as the main thread
    // is: one of lower priority waits whenever anything else keeps the
    // processor busy, and Print comes many times later than the work needs.
    const std::vector<pid_t> workers = threadsNamed("Print order");
    ASSERT_FALSE(workers.empty());
    for (const pid_t worker : workers) {
        // Each thread named "Print order" must match the calling main thread's scheduling policy
        // and niceness.
        EXPECT_EQ(schedulingOf(worker), schedulingOf(::gettid())) << "thread " << worker;
    }
    EXPECT_EQ(window->preview().pattern(), document->optimizedPattern());
    EXPECT_EQ(document->optimizedPattern()->solutionLayers().front().patternItems().size(), 54000U);
    EXPECT_TRUE(button("pauseButton")->isEnabled());
    EXPECT_TRUE(button("pauseButton")->toolTip().isEmpty());

    engine->holdAt({0, 0});
    press("pauseButton");
    ASSERT_TRUE(engine->waitUntilHeld([this](const auto& condition) { return pumpUntil(condition); }));
    // The run uses the reordered pattern. Cancelling, then releasing the held engine, lets the run
    // end cleanly.
    EXPECT_EQ(engine->runs().front().pattern, document->optimizedPattern());
    document->cancelPrinting();
    engine->release();
    waitForRunToEnd();
}

// Choosing the order as read makes Print ready without the worked-out order;
// closing the document while the order is worked out lets the worker end and
// its answer find no document.
TEST_F(LargePatternPrintOrder, TheOrderAsReadNeedsNoWaitAndClosingWhileOrderingIsSafe) {
    ASSERT_NE(open("pads.gbr", padLayer(6000)), nullptr);
    EXPECT_FALSE(button("pauseButton")->isEnabled());
    // Following the order as read makes Print ready without waiting for the worker.
    document->setOptimizePatternLayout(false);
    EXPECT_TRUE(document->printOrderReady());
    EXPECT_TRUE(button("pauseButton")->isEnabled());

    // A weak pointer watches the document without keeping it alive.
    const std::weak_ptr<Dotfield::PatternDocument> gone = document;
    document->close();
    document.reset();
    windows.reset();
    // Pending main-thread work runs, and then the document must be freed. Neither the worker nor
    // its late answer may keep it alive.
    mainThread.pump().runPending();
    ASSERT_TRUE(pumpUntil([&gone] { return gone.expired(); }));
}

} // namespace
} // namespace PrintControlTests
