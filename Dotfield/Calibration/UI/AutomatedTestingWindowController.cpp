/*
 * Builds the motion-test window and drives one test at a time. Start asks for confirmation, then
 * runPerformanceTest queues the stage-movement loop on the robot's queue. The loop and the window
 * share only the TestState atomics (cancel, running, cycles) and main-queue hops guarded by a
 * QPointer, because the window may be destroyed while the loop runs. Each cycle and the end of the
 * test refresh the controls on the main thread. testEnded closes the window after an error-free
 * end, alerts on a test outside travel and hands other errors to the error handler.
 */
#include "Dotfield/Calibration/UI/AutomatedTestingWindowController.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Calibration/MotionTest/StageMovementTest.hpp"
#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/Widgets/RobotReadiness.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

namespace {

ErrorAlertContent confirmationAlert() {
    return {.defaultButtonTitle = "OK",
            .alternateButtonTitle = "Cancel",
            .messageText = "Beginning system test.",
            .informativeText = "This will begin a rapid movement test of all stages. Please clear the deck, remove "
                               "dispensers from the system, and remove all obstructions before beginning. The "
                               "system will repeatedly move at a high rate of speed.",
            .style = AlertStyle::warning};
}

ErrorAlertContent outsideTravelAlert() {
    return {.defaultButtonTitle = "OK",
            .alternateButtonTitle = std::nullopt,
            .messageText = "The motion test cannot run on this positioner.",
            .informativeText = "The positioner's travel limits do not hold the positions of the test, so no "
                               "move was made.",
            .style = AlertStyle::critical};
}

ErrorAlertContent robotBusyAlert() {
    return {.defaultButtonTitle = "OK",
            .alternateButtonTitle = std::nullopt,
            .messageText = "The motion test did not start.",
            .informativeText =
                "Other work is running on the positioner. Start the test once that work has ended.",
            .style = AlertStyle::informational};
}

bool isOutsideTravel(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StageMovementTestOutsideTravel&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

AutomatedTestingWindowController::AutomatedTestingWindowController(QWidget* parent) : QWidget(parent) {
    setObjectName(windowNibName);
    setWindowTitle("Automated Motion Test");
    buildControls();
    updateControls();
}

// Only sets the flag; the queued loop holds its own share of state_, so it can keep running until
// it next checks cancel after the window is gone.
AutomatedTestingWindowController::~AutomatedTestingWindowController() { state_->cancel.store(true); }

void AutomatedTestingWindowController::buildControls() {
    auto* description = new QLabel(
        "Runs the positioner repeatedly between the corners of its travel, with plunges to the bottom of "
        "the Z range, until cancelled.",
        this);
    description->setWordWrap(true);
    cycleLabel_ = new QLabel(this);
    cycleLabel_->setObjectName("cycleLabel");
    startButton_ = new QPushButton("Start test", this);
    startButton_->setObjectName("startPerformanceTestingLoop");
    cancelButton_ = new QPushButton("Cancel test", this);
    cancelButton_->setObjectName("cancelPerformanceTestingLoop");
    connect(startButton_, &QPushButton::clicked, this, [this] { startPerformanceTestingLoop(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelPerformanceTestingLoop(); });

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addWidget(cycleLabel_);
    layout->addLayout(buttons);
    // The wrapped description gets a readable measure; the window's least
    // width is its layout's, so a longer state line widens it too.
    const QMargins margins = layout->contentsMargins();
    // The layout's margins are subtracted so that the window's minimum content width comes out at
    // 380 including them.
    description->setMinimumWidth(380 - margins.left() - margins.right());
}

void AutomatedTestingWindowController::setRobot(std::shared_ptr<Robot> robot) {
    robot_ = std::move(robot);
    if (robot_) {
        followRobotReadiness(*robot_, this, [this](bool ready) { setRobotReadyToMove(ready); });
    }
}

void AutomatedTestingWindowController::setRobotReadyToMove(bool ready) {
    robotReadyToMove_ = ready;
    updateControls();
}

void AutomatedTestingWindowController::updateControls() {
    const bool running = isTestRunning();
    startButton_->setEnabled(!running && robotReadyToMove_);
    cancelButton_->setEnabled(running);
    // The waiting message replaces the count only while no test runs, so a running test, whose own
    // work keeps the robot busy, still shows its progress.
    cycleLabel_->setText(!running && !robotReadyToMove_
                             ? QStringLiteral("Start waits: other work is running on the positioner.")
                             : QString("Cycles completed: %1").arg(completedCycles()));
}

void AutomatedTestingWindowController::startPerformanceTestingLoop() {
    presentError({.content = confirmationAlert(),
                  .defaultAction = [this] { runPerformanceTest(); },
                  .alternateAction = [this] { closeWindow(); }});
}

void AutomatedTestingWindowController::cancelPerformanceTestingLoop() { state_->cancel.store(true); }

void AutomatedTestingWindowController::runPerformanceTest() {
    // Only logged: without a robot, or with a test already running, nothing is queued and no alert
    // is shown.
    if (!robot_ || isTestRunning()) {
        Diagnostics::printWithContext("The motion test did not start: no robot, or a test runs");
        return;
    }
    // A busy robot refuses the test instead of queuing it behind the other work.
    if (!robotReadyToMove_) {
        presentError({.content = robotBusyAlert(), .defaultAction = {}, .alternateAction = {}});
        return;
    }
    // Reset before queuing: a cancel left from the previous test or a close would stop the new one
    // at once, and running must be set before updateControls so Start is disabled immediately.
    state_->cancel.store(false);
    state_->cycles.store(0);
    state_->running.store(true);
    updateControls();
    // The closure holds the robot and state by shared pointer and the window only through a
    // QPointer, so the loop never touches a destroyed window.
    robot_->runOnRoboticsQueue([robot = robot_, state = state_, window = QPointer(this)] {
        std::exception_ptr error;
        try {
            performStageMovementTestLoop(*robot, state->cancel, [state, window](std::uint64_t cycles) {
                state->cycles.store(cycles);
                // Each cycle queues a refresh that reads the count from state, so refreshes that
                // arrive late or bunched still show the latest count.
                MainQueue::main().async([window] {
                    if (window) {
                        window->updateControls();
                    }
                });
            });
        } catch (...) {
            error = std::current_exception();
        }
        // Cleared on the robot's queue before the hop, so when testEnded runs isTestRunning is
        // false and updateControls can enable Start again.
        state->running.store(false);
        MainQueue::main().async([window, error] {
            if (window) {
                window->testEnded(error);
            }
        });
    });
}

void AutomatedTestingWindowController::testEnded(std::exception_ptr error) {
    updateControls();
    // An error-free end closes the window; a failure leaves it open so the test can be confirmed
    // again.
    if (!error) {
        closeWindow();
    } else if (isOutsideTravel(error)) {
        presentError({.content = outsideTravelAlert(), .defaultAction = {}, .alternateAction = {}});
    } else if (errorHandler_) {
        errorHandler_(error);
    }
}

void AutomatedTestingWindowController::closeWindow() { close(); }

void AutomatedTestingWindowController::closeEvent(QCloseEvent* event) {
    // A test left running would hold the robot's queue for good.
    cancelPerformanceTestingLoop();
    QWidget::closeEvent(event);
}

} // namespace Dotfield
