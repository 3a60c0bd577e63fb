// The automated motion test's window through its widgets, offscreen, on the
// simulated DropwrightIIb with a fast world clock.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

#include "Dotfield/Calibration/UI/AutomatedTestingWindowController.hpp"
#include "Dotfield/Platform/Alerts/ScriptedAlertPresenter.hpp"
#include "Dotfield/tests/Support/SimulatedIIbWindowFixture.hpp"

namespace Dotfield::testing {
namespace {

using VeltranePatterns::Coordinate;

// a to d are the four corners of a rectangle at one height; e lies directly below a at z = 0.
const Coordinate a{1000, 1000, 108250};
const Coordinate b{357500, 1000, 108250};
const Coordinate c{1000, 307500, 108250};
const Coordinate d{357500, 307500, 108250};
const Coordinate e{1000, 1000, 0};

class MotionTestWindow : public SimulatedIIbWindowFixture {
  protected:
    MotionTestWindow() {
        // Set in the constructor so they are already in place when the fixture's SetUp runs.
        options.clock = std::make_shared<Simulators::RealTimeWorldClock>(100.0);
        options.start = Simulators::WorldPoint{20000.0, 20000.0, 30000.0};
        for (const char* axis : {"X", "Y", "Z"}) {
            // Stores 200000 under manualMovementVelocityForX, manualMovementVelocityForY and
            // manualMovementVelocityForZ.
            store->setDouble(200000.0, std::string("manualMovementVelocityFor") + axis);
        }
    }
    void SetUp() override {
        SimulatedIIbWindowFixture::SetUp();
        connectRobot();
        // The window is created only after the robot is connected, and it is shown before the wait
        // below, which needs the window live.
        window = std::make_unique<AutomatedTestingWindowController>();
        window->setRobot(robot);
        window->setErrorHandler(errorHandler());
        window->show();
        // The window learns the robot's state from the robot's queue.
        ASSERT_TRUE(waitUntil([this] { return window->startButton()->isEnabled(); }));
        // Every target the robot is sent to, in order.
        robot->setCoordinateUpdateObserver([this](const Coordinate& position) {
            // The observer runs on the robot's side while the test thread reads through
            // recorded(), so both take the same mutex.
            std::lock_guard lock(mutex);
            targets.push_back(position);
        });
    }
    void TearDown() override {
        // Cancel, wait for the loop to end, then drain the robot's queue; the window is destroyed
        // only after that, so no queued robot work can still reach it.
        window->cancelPerformanceTestingLoop();
        waitUntil([this] { return !window->isTestRunning(); });
        waitForRobotQueue();
        window.reset();
        SimulatedIIbWindowFixture::TearDown();
    }
    std::vector<Coordinate> recorded() {
        std::lock_guard lock(mutex);
        // Returns a copy made under the lock, so callers can iterate without holding the mutex.
        return targets;
    }
    // Confirms the warning through the window's Start.
    void start(ScopedScriptedAlertPresenter& alerts, AlertResponse answer) {
        // The answer has to be queued before the click, because the click brings up the warning.
        alerts.presenter().answer(answer);
        QTest::mouseClick(window->startButton(), Qt::LeftButton);
    }

    std::unique_ptr<AutomatedTestingWindowController> window;
    std::mutex mutex;
    std::vector<Coordinate> targets;
};

TEST_F(MotionTestWindow, ToursTheCornersUntilCancelledThenClosesAndLetsQueuedWorkRun) {
    ScopedScriptedAlertPresenter alerts;
    start(alerts, AlertResponse::defaultButton);
    ASSERT_EQ(alerts.presenter().shownAlerts().size(), 1U);
    EXPECT_EQ(alerts.presenter().shownAlerts()[0].messageText, "Beginning system test.");
    EXPECT_EQ(alerts.presenter().shownAlerts()[0].style, AlertStyle::warning) << "a warning, not a failure";
    // Seven targets reaches well into the first tour before the cancel.
    ASSERT_TRUE(waitUntil([this] { return recorded().size() >= 7; }));
    EXPECT_TRUE(window->isTestRunning());
    EXPECT_GT(saveScreenshot(*window, "AutomatedTestingWindowController", *window->cycleLabel()), 20);

    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    // Taken right after Cancel, so a move already under way may still add one more entry.
    const std::size_t atCancel = recorded().size();
    // A jog asked for meanwhile waits for the test to end.
    const Coordinate jog{50000, 60000, 70000};
    // Queued behind the test's own work on the robot's queue, so it can only run once the test has
    // let go.
    robot->runOnRoboticsQueue([this, jog] { robot->moveToPosition(jog); });
    ASSERT_TRUE(waitUntil([this] { return !window->isVisible(); }));
    waitForRobotQueue();

    const auto moves = recorded();
    // 23 targets: a once, then a 22-move cycle in tour[1..22]. For example moves[23] maps to
    // tour[1 + 22 % 22] = tour[1] = c, so each new cycle starts again at c.
    const std::vector<Coordinate> tour{a, c, d, b, a, e, a, b, d, c, a, e, a, d, b, c, a, e, c, b, d, a, e};
    ASSERT_GE(moves.size(), atCancel + 1);
    // At most two entries after the cancel: the move under way and the jog.
    ASSERT_LE(moves.size(), atCancel + 2) << "only the move under way ends before the test";
    // A first, then the 22 moves of the cycle over and over.
    for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
        EXPECT_EQ(moves[i], tour[i == 0 ? 0 : 1 + (i - 1) % 22]) << i;
    }
    EXPECT_EQ(moves.back(), jog);
    EXPECT_FALSE(window->isTestRunning());
    EXPECT_TRUE(errors().empty());
}

TEST_F(MotionTestWindow, ClosingTheWindowStopsTheTest) {
    ScopedScriptedAlertPresenter alerts;
    start(alerts, AlertResponse::defaultButton);
    ASSERT_TRUE(waitUntil([this] { return recorded().size() >= 3; }));
    window->close();
    ASSERT_TRUE(waitUntil([this] { return !window->isTestRunning(); }));
    // Taken once the test reports it has stopped; draining the queue must not add any further
    // target.
    const std::size_t ended = recorded().size();
    waitForRobotQueue();
    EXPECT_EQ(recorded().size(), ended);
    EXPECT_TRUE(errors().empty());
}

TEST_F(MotionTestWindow, DecliningTheWarningMovesNothingAndClosesTheWindow) {
    ScopedScriptedAlertPresenter alerts;
    start(alerts, AlertResponse::alternateButton);
    // Checked right after the click, with no wait: declining hides the window during the click
    // itself.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isTestRunning());
    waitForRobotQueue();
    EXPECT_TRUE(recorded().empty());
}

TEST_F(MotionTestWindow, AFailedMoveReachesTheErrorHandlerOnceAndEndsTheTest) {
    // The way from C to D crosses it.
    world->placeObstruction(Simulators::WorldAxis::x, 200000.0, 210000.0);
    ScopedScriptedAlertPresenter alerts;
    start(alerts, AlertResponse::defaultButton);
    ASSERT_TRUE(waitUntil([this] { return !errors().empty() && !window->isTestRunning(); }));
    waitForRobotQueue();
    EXPECT_EQ(errors().size(), 1U);
    // A failed move leaves the window open with Start enabled, unlike declining or cancelling.
    EXPECT_TRUE(window->isVisible());
    const auto moves = recorded();
    ASSERT_GE(moves.size(), 2U);
    EXPECT_EQ(moves[0], a);
    EXPECT_EQ(moves[1], c);
    EXPECT_NE(moves.back(), d);
    EXPECT_TRUE(window->startButton()->isEnabled());
}

TEST_F(MotionTestWindow, ARobotWithoutTravelLimitsIsRefusedWithAnAlert) {
    // A robot made from the same store without travel limits; the window has to wait until it
    // reports ready before Start can be clicked.
    auto unlimited = Robot::make<Robot>(store);
    window->setRobot(unlimited);
    ASSERT_TRUE(waitUntil([this] { return window->startButton()->isEnabled(); }));
    ScopedScriptedAlertPresenter alerts;
    start(alerts, AlertResponse::defaultButton);
    // Two alerts: the usual warning, then the refusal.
    ASSERT_TRUE(waitUntil([&] { return alerts.presenter().shownAlerts().size() == 2; }));
    EXPECT_EQ(alerts.presenter().shownAlerts()[1].messageText, "The motion test cannot run on this positioner.");
    EXPECT_EQ(unlimited->currentCoordinate(), Coordinate::zero);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(errors().empty());
    // Restores the fixture's robot, so TearDown cancels and drains the robot it connected.
    window->setRobot(robot);
}

TEST_F(MotionTestWindow, WhileOtherWorkRunsOnTheRobotTheTestDoesNotStartAndStartComesBackWhenItEnds) {
    // A long piece of work, as a print or a mapping is, holds the robot.
    std::promise<void> finish;
    // Shared, so the copy inside the queued lambda and the promise here refer to the same state;
    // the queue stays blocked until set_value.
    std::shared_future<void> finished = finish.get_future().share();
    robot->runOnRoboticsQueue([finished] { finished.wait(); });
    ASSERT_TRUE(waitUntil([this] { return !window->startButton()->isEnabled(); }));
    EXPECT_FALSE(window->cancelButton()->isEnabled());
    EXPECT_EQ(window->cycleLabel()->text(), "Start waits: other work is running on the positioner.");
    EXPECT_GT(saveScreenshot(*window, "AutomatedTestingWindowController-robotBusy", *window->cycleLabel()),
              20);
    // Made as small as it lets itself be, even in a larger font, the window
    // shows the whole line.
    QFont larger = window->font();
    // Grows the font by half, then shrinks the window to its minimum size, which the window works
    // out from its contents.
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    window->setFont(larger);
    window->resize(window->minimumSize());
    QApplication::processEvents();
    EXPECT_GE(window->cycleLabel()->width(), window->cycleLabel()->sizeHint().width()) << "the line is cut";

    // The menu's confirmation, answered OK meanwhile, is refused rather than queued.
    ScopedScriptedAlertPresenter alerts(AlertResponse::defaultButton);
    // Called directly, the way the menu calls it: the scripted OK accepts the warning, and a
    // second alert then refuses the start.
    window->startPerformanceTestingLoop();
    ASSERT_EQ(alerts.presenter().shownAlerts().size(), 2U);
    EXPECT_EQ(alerts.presenter().shownAlerts()[1].messageText, "The motion test did not start.");
    EXPECT_FALSE(window->isTestRunning());

    // Releases the blocked queue item; Start comes back and the label shows zero completed cycles,
    // with no target ever sent.
    finish.set_value();
    ASSERT_TRUE(waitUntil([this] { return window->startButton()->isEnabled(); }));
    EXPECT_EQ(window->cycleLabel()->text(), "Cycles completed: 0");
    waitForRobotQueue();
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace Dotfield::testing
