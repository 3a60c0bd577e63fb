/*
 * Chooses the positioner model from the productType setting once, builds the robot through the
 * environment's factory, and connects it on the robot's serial queue. Connection failures become
 * alerts through presentConnectionAlert. Errors passed to the handler later get recoveryAlert,
 * whose actions reconnect the robot or home it, either through the manual controls hook or
 * directly on the robot's queue. mutex_ guards robot_ and modelName_, which queue tasks read
 * through robot() and modelName(). At the end, stop raises the abort flag, settle waits a bounded
 * time for the queue, and release disconnects within the same bound.
 */
#include "Dotfield/Application/Devices/RobotDevice.hpp"

#include <chrono>
#include <utility>

#include "Dotfield/Application/Devices/MainThreadWait.hpp"
#include "Dotfield/Application/RecoveryAlerts.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Instrument/SerialLink/OpenSerialPort.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Diagnostics/ProgramStop.hpp"

namespace Dotfield {

namespace {

// The longest wait for the positioner's queue to finish the work under way.
constexpr auto robotIdleWait = std::chrono::seconds(5);

// For a model "M", this gives "Positioner: M connected" when the robot has a serial port and
// "Positioner: M not connected" when it has none.
std::string positionerStatus(const std::string& model, const Robot& robot) {
    return "Positioner: " + model + (robot.serialPort() ? " connected" : " not connected");
}

// A link left open by the connection that failed (or by a link that was lost
// without the host noticing) would keep its adapter busy: a new connection
// could not open it, and the old handle would never be given back. It is
// closed, without the model's goodbye on a link that may be dead.
void closeLinkLeftOpen(Robot& robot) {
    // The port is also cleared on the robot, so later status lines read "not connected".
    if (const auto port = robot.serialPort()) {
        port->closeSerialPort();
        robot.setSerialPort(nullptr);
    }
}

// Opens the robot's link with the shell's time-outs.
Robot::SerialPortOpener linkOpener(const SerialPortTiming& timing) {
    // The timing is copied into the opener, so the opener can outlive the caller's reference.
    return [timing](const SerialPortProperties& link) {
        return openSerialPort(link.portName, link.baudRate, link.evenParity, timing);
    };
}

} // namespace

RobotDevice::RobotDevice(std::shared_ptr<DeviceContext> context) : context_(std::move(context)) {}

std::shared_ptr<Robot> RobotDevice::robot() const {
    std::lock_guard lock(mutex_);
    return robot_;
}

std::optional<std::string> RobotDevice::modelName() const {
    std::lock_guard lock(mutex_);
    return modelName_;
}

void RobotDevice::reportStatus(const Robot& robot) {
    context_->reportStatus(ShellDevice::positioner, positionerStatus(modelName().value_or("positioner"), robot));
}

// ---- Launch ----------------------------------------------------------------------------

void RobotDevice::chooseModel() {
    // Three outcomes: no supported model, a model with no factory, or a built robot. Only the last
    // sets robot_. The factory runs outside the lock, and robot_ and modelName_ are then set
    // together under it.
    const auto& userDefaults = context_->userDefaults();
    const auto productType = userDefaults->stringForKey("productType");
    const ProductTypeChoice choice = chooseProductType(productType);
    context_->log(choice.consoleMessage);
    if (!choice.modelName) {
        context_->reportStatus(ShellDevice::positioner, "Positioner: none (productType \"" +
                                                            productType.value_or("") + "\" names no supported model)");
        return;
    }
    const RobotModelFactory make = context_->environment().robotModels(*choice.modelName);
    if (!make) {
        context_->reportStatus(ShellDevice::positioner, "Positioner: the " + *choice.modelName + " is not built yet");
        return;
    }
    auto robot = make(userDefaults);
    std::lock_guard lock(mutex_);
    modelName_ = choice.modelName;
    robot_ = std::move(robot);
}

void RobotDevice::connect() {
    // The model is chosen only once. A later connect, such as one from a recovery action, reuses
    // the same robot instead of building another.
    if (!chosen_) {
        chosen_ = true;
        chooseModel();
    }
    connectOnQueue();
}

void RobotDevice::connectOnQueue() {
    const auto robot = this->robot();
    // No status is written here, because chooseModel already reported why there is no robot.
    if (!robot) {
        // No robot: nothing to register or connect; the status names why.
        return;
    }
    const std::string model = modelName().value_or("positioner");
    // Blocks until the main thread has handed the robot to the manual controls, so their observers
    // exist before the connection starts.
    MainQueue::main().sync([this, &robot] { handToManualControls(robot); });
    context_->reportStatus(ShellDevice::positioner, "Positioner: " + model + " connecting");
    // The connection runs on the robot's serial queue. A device that is gone by then skips it.
    robot->serialDispatchQueue().async(
        [weak = weak_from_this(), robot, opener = linkOpener(context_->environment().serialPortTiming)] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            try {
                // Closed first, so a link left open by an earlier attempt cannot keep the adapter
                // busy.
                closeLinkLeftOpen(*robot);
                initializeConnectionToRobot(*robot, opener);
                // Moved to the main thread, presumably for the observers handToManualControls
                // registered.
                MainQueue::main().async([robot] { robot->notifyMovementFinished(); });
                self->reportStatus(*robot);
            } catch (const RoboticsError& error) {
                // A link that opened but never answered is no connection: it
                // is let go, so nothing shows the robot as connected. One
                // that needs homing keeps its link for the homing.
                if (error.kind() != RoboticsError::Kind::needsToHome) {
                    closeLinkLeftOpen(*robot);
                }
                // Called from the robot's queue: the alert content and its recovery actions are
                // built here.
                self->presentConnectionAlert(error);
                self->reportStatus(*robot);
            } catch (...) {
                closeLinkLeftOpen(*robot);
                self->reportStatus(*robot);
                self->context_->log("Uncaught robot connection error");
            }
        });
}

void RobotDevice::handToManualControls(const std::shared_ptr<Robot>& robot) {
    // The stored pointer is weak: a different robot, or one whose earlier robot is gone, is handed
    // over again.
    if (robotOfManualControls_.lock() == robot) {
        // Its observers are registered already: once per window and robot.
        return;
    }
    robotOfManualControls_ = robot;
    // Without the hook, only windowNotBuilt is called. robotOfManualControls_ has already been
    // set, so a later call for this robot returns early.
    if (const auto hand = context_->hooks().handRobotToManualControls) {
        hand(robot);
    } else {
        context_->windowNotBuilt("ManualControlsWindowController", "hand over the robot and register its observers");
    }
}

// ---- Recovery ------------------------------------------------------------------------------

RecoveryAlert RobotDevice::robotAlert(const RoboticsError& error, std::function<void()> recovery) {
    return robotAlert(error.presentableDescription(), std::move(recovery));
}

RecoveryAlert RobotDevice::robotAlert(ErrorAlertContent content, std::function<void()> recovery) {
    return {AlertDevice::robotics,
            ErrorAlertRequest{.content = std::move(content),
                              .defaultAction = std::move(recovery),
                              .alternateAction = [this] { context_->log(userCancelledErrorRecovery); }}};
}

void RobotDevice::presentConnectionAlert(const RoboticsError& error) {
    using Kind = RoboticsError::Kind;
    switch (error.kind()) {
    case Kind::notConnected:
    case Kind::corruptedCommunications: {
        // The link never came up: it cannot have been lost.
        auto content = error.kind() == Kind::notConnected ? positionerConnectionAlertContent()
                                                          : error.presentableDescription();
        // The OK action logs first, then runs the connection again on the queue without choosing
        // the model again.
        context_->presentAlert(AlertDevice::robotics, *robotAlert(std::move(content), [this] {
                                                           context_->log("Should try to reconnect here");
                                                           connectOnQueue();
                                                       }).request);
        return;
    }
    case Kind::hitObstruction:
    case Kind::needsToHome:
        // On OK, the robot is handed over and homed without clearing positioner errors first.
        context_->presentAlert(AlertDevice::robotics, *robotAlert(error, [this] {
                                                           if (const auto robot = this->robot()) {
                                                               handToManualControls(robot);
                                                               homeIfNeeded(robot, false);
                                                           }
                                                       }).request);
        return;
    // These two kinds are logged only; no alert appears.
    case Kind::abortedDuringMove:
    case Kind::internalTestFailure:
        context_->log("Uncaught robot connection error");
        return;
    }
}

std::optional<RecoveryAlert> RobotDevice::recoveryAlert(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RoboticsError& e) {
        using Kind = RoboticsError::Kind;
        const auto robot = this->robot();
        // The robot is taken when the alert is built, and its actions use that robot. A corrupted
        // link is disconnected before the reconnect, while a robot that is not connected is not.
        switch (e.kind()) {
        case Kind::notConnected:
        case Kind::corruptedCommunications:
            return robotAlert(e, [this, robot, disconnectFirst = e.kind() == Kind::corruptedCommunications] {
                if (robot) {
                    reconnect(robot, disconnectFirst);
                }
            });
        case Kind::hitObstruction:
        case Kind::needsToHome:
            // Here positioner errors are cleared before homing, unlike the connection alert.
            return robotAlert(e, [this, robot] {
                if (robot) {
                    homeIfNeeded(robot, true);
                }
            });
        case Kind::abortedDuringMove:
            // An alert with no recovery actions.
            return RecoveryAlert{AlertDevice::robotics, ErrorAlertRequest{.content = e.presentableDescription(),
                                                                          .defaultAction = {},
                                                                          .alternateAction = {}}};
        // Leaves the switch for the stopProgram call, so this kind ends the program instead of
        // returning an alert.
        case Kind::internalTestFailure:
            break;
        }
        Diagnostics::stopProgram("InternalTestFailure should never be presented to handleRoboticsError()");
    } catch (...) {
        return std::nullopt;
    }
}

// The plain reconnect never disconnects first.
void RobotDevice::reconnect() {
    if (const auto robot = this->robot()) {
        reconnect(robot, false);
    }
}

void RobotDevice::reconnect(const std::shared_ptr<Robot>& robot, bool disconnectFirst) {
    robot->runOnRoboticsQueue([weak = weak_from_this(), robot, disconnectFirst,
                               opener = linkOpener(context_->environment().serialPortTiming)] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        try {
            // Only a corrupted link is told to disconnect before its leftover port is closed.
            if (disconnectFirst) {
                robot->disconnectFromSerialPort();
            }
            closeLinkLeftOpen(*robot);
            initializeConnectionToRobot(*robot, opener);
            self->reportStatus(*robot);
        } catch (...) {
            // A robot error shows its alert again; any other goes to the handler too.
            self->context_->handleError(std::current_exception());
        }
    });
}

void RobotDevice::homeIfNeeded(const std::shared_ptr<Robot>& robot, bool clearPositionerErrorsFirst) {
    // With the flag set, the errors are cleared for the x, y and z motors in that order. A throw
    // stops at that motor.
    const auto clearPositionerErrors = [robot, clearPositionerErrorsFirst] {
        if (clearPositionerErrorsFirst) {
            for (const auto motor : {MotorPosition::xMotor, MotorPosition::yMotor, MotorPosition::zMotor}) {
                robot->clearPositionerErrorForMotor(motor);
            }
        }
    };
    // With the hook, only the error clearing runs on the robots queue. The homing is posted to the
    // main thread and runs even if this device is gone.
    if (const auto home = context_->hooks().homeIfNeeded) {
        // The manual controls home the robot once its errors are cleared.
        robot->runOnRoboticsQueue([weak = weak_from_this(), clearPositionerErrors, home] {
            try {
                clearPositionerErrors();
                MainQueue::main().async(home);
            } catch (...) {
                if (const auto self = weak.lock()) {
                    self->context_->handleError(std::current_exception());
                }
            }
        });
        return;
    }
    // Without the hook, the robot is homed here on its queue instead.
    context_->windowNotBuilt("ManualControlsWindowController", "home through the manual controls");
    robot->runOnRoboticsQueue([weak = weak_from_this(), robot, clearPositionerErrors] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        try {
            clearPositionerErrors();
            // A robot that needs homing stores the position home() returns as its home, under
            // "storedHomeLocation", and as its current coordinate. Otherwise it moves to the
            // stored home, or to the limit offset when there is none, at the safe pickup height,
            // or at the target's own z when that is unset.
            if (robot->needsToHome()) {
                const auto home = robot->home();
                robot->setHomePosition(home);
                robot->userDefaults()->setCoordinate(home, "storedHomeLocation");
                robot->setCurrentCoordinateAndNotify(home);
            } else {
                const auto target = robot->homePosition().value_or(robot->homeToLimitOffsetInMicrons());
                robot->moveToPosition(target, robot->safePickupHeight().value_or(target.z));
            }
        } catch (...) {
            self->context_->handleError(std::current_exception());
        }
    });
}

// ---- The end of the run ------------------------------------------------------------------

void RobotDevice::stop() {
    if (const auto robot = this->robot()) {
        // Only raises the abort flag; it does not wait for the move to end.
        robot->setMovementAborted(true);
    }
}

void RobotDevice::settle() {
    // The empty task finishes only after the work queued ahead of it, so it shows whether the
    // queue went idle within five seconds.
    if (const auto robot = this->robot();
        robot && !runOnQueueWithin(robot->serialDispatchQueue(), [] {}, robotIdleWait)) {
        context_->log("The positioner was still busy when the program ended");
    }
}

void RobotDevice::release() {
    const auto robot = this->robot();
    if (!robot) {
        return;
    }
    // The disconnect runs behind any queued work and is allowed at most the same five seconds. A
    // throw is swallowed.
    const bool closed = runOnQueueWithin(
        robot->serialDispatchQueue(),
        [robot] {
            try {
                robot->disconnectFromSerialPort();
            } catch (...) {
                // The run ends either way.
            }
        },
        robotIdleWait);
    if (!closed) {
        context_->log("The positioner's link could not be closed in time");
    }
}

} // namespace Dotfield
