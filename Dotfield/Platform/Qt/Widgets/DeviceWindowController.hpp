#pragma once
// What the device windows' controllers share: the window is made on first
// use (makeWindow(), then windowDidLoad()), lives as long as the controller,
// and closing it only hides it. A window whose controls change the instrument
// follows the robot's busy state and holds those controls while other work
// (a print, a mapping, the motion test) runs on the robot.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Dotfield/Platform/Qt/WindowPresenter.hpp"
#include "Dotfield/Platform/Qt/Widgets/RobotReadiness.hpp"

namespace Dotfield {

class DeviceWindowController : public QObject {
  public:
    explicit DeviceWindowController(QObject* parent = nullptr) : QObject(parent) {}
    ~DeviceWindowController() override { deleteWindow(); }

    QWidget* window() {
        if (!window_) {
            window_ = makeWindow();
            windowDidLoad();
        }
        return window_;
    }

    // Shows the window where the program presents its panels (WindowPresenter.hpp).
    void showWindow() { showPanel(*window()); }

    // Follows the robot's busy state from now on.
    template <typename RobotType> void followRobot(RobotType& robot) {
        followRobotReadiness(robot, this, [this](bool ready) { setRobotReadyToMove(ready); });
    }
    // True until a robot reports work; always true without a robot.
    bool robotReadyToMove() const { return robotReadyToMove_; }
    void setRobotReadyToMove(bool ready) {
        robotReadyToMove_ = ready;
        robotReadinessChanged();
    }

  protected:
    bool isWindowLoaded() const { return !window_.isNull(); }
    // Subclasses call this first in their destructor: a field that loses the
    // focus as its window goes still hands its entry to the subclass.
    void deleteWindow() { delete window_.data(); }
    // A top-level widget without a parent; the controller owns it.
    virtual QWidget* makeWindow() = 0;
    virtual void windowDidLoad() {}
    // The robot's busy state changed (robotReadyToMove()).
    virtual void robotReadinessChanged() {}

  private:
    QPointer<QWidget> window_;
    bool robotReadyToMove_ = true;
};

} // namespace Dotfield
