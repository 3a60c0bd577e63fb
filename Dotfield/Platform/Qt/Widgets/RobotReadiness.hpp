#pragma once
// How a window follows whether the robot is free for new work. The robot
// tells its movement-completion observers "busy" when work is queued on it
// (a print, a mapping, a calibration, the motion test, a jog) and "idle" when
// that work has ended; a window disables what would start other work on the
// robot, or change the instrument under it, while the robot is busy.
//
// Threads: the observer may be called on any thread; the window hears of it
// on the main thread, and not at all once it is gone.

#include <functional>

#include <QObject>

namespace Dotfield {

// An observer for the robot's movement-completion list that hands the window
// `ready` (the robot is idle) on the main thread while the window lives.
std::function<void(bool busy)> robotReadinessObserver(QObject* window, std::function<void(bool ready)> apply);

// Registers the window's observer with the robot and learns the state now: a
// window made while work runs starts with the robot busy, and hears "idle"
// once the work queued so far has run.
template <typename RobotType>
void followRobotReadiness(RobotType& robot, QObject* window, std::function<void(bool ready)> apply) {
    robot.addObserverForMovementCompletion(robotReadinessObserver(window, std::move(apply)));
    robot.runOnRoboticsQueue([] {});
}

} // namespace Dotfield
