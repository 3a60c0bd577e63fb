/*
 * Edits the robot's settings for the preferences window, writing each accepted value into both the
 * live Robot and its userDefaults() store. Speed rows go through a static table of member
 * pointers, so one setSpeed path serves all four rows. The other setters act at once on the
 * calling thread. Speed edits are queued on the robot's queue and report back through MainQueue.
 * The tuning member is built from the same robot pointer.
 */
#include "Dotfield/Application/Preferences/PreferencesWindowModel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Robotics/AxisComponents.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

namespace {

// A row's robot triple, its per-axis key, and the command that applies one
// axis at once (none for the automated values).
struct SpeedAccess {
    // Settings key under which the row's whole triple is stored.
    const char* key;
    // Member-function pointers, called as (robot->*get)(). send is null for the two
    // pattern-printing rows, which are only stored and never sent to a motor.
    AxisValues (Robot::*get)() const;
    void (Robot::*set)(const AxisValues&);
    void (Robot::*send)(double, MotorPosition);
};

// Indexes the table by the enum's value, so the entries must stay in SpeedRow's declaration order:
// manualVelocity, manualAcceleration, printingVelocity, printingAcceleration. The table is a
// function-local static, so references to its entries outlive any queued task.
const SpeedAccess& access(SpeedRow row) {
    static const std::array<SpeedAccess, 4> rows{{
        {"manualMovementVelocity", &Robot::manualPositioningVelocities, &Robot::setManualPositioningVelocities,
         &Robot::setVelocity},
        {"manualMovementAcceleration", &Robot::manualPositioningAccelerations,
         &Robot::setManualPositioningAccelerations, &Robot::setAcceleration},
        {"automatedMovementVelocity", &Robot::patternPrintingVelocities, &Robot::setPatternPrintingVelocities,
         nullptr},
        {"automatedMovementAcceleration", &Robot::patternPrintingAccelerations,
         &Robot::setPatternPrintingAccelerations, nullptr},
    }};
    return rows[static_cast<std::size_t>(row)];
}

constexpr const char* patternPickupDistanceKey = "patternPickupDistance";
constexpr const char* safePickupHeightKey = "safePickupHeight";
constexpr const char* slowSurfaceApproachKey = "shouldSlowSurfaceApproach";
constexpr const char* resetSavedHeightsKey = "shouldResetSavedPositionHeightsOnNewDispenserConnection";

} // namespace

PreferencesWindowModel::PreferencesWindowModel(std::shared_ptr<Robot> robot)
    : robot_(std::move(robot)), tuning_(robot_) {}

// ---- Motor speeds ---------------------------------------------------------------------------

double PreferencesWindowModel::speed(SpeedRow row, MotorPosition motor) const {
    // Reads the row's whole triple through its getter and picks out the one axis.
    return axisComponent((robot_.get()->*access(row).get)(), motor);
}

double PreferencesWindowModel::maximumSpeed(SpeedRow row, MotorPosition motor) const {
    const SpeedLimits limits = robot_->speedLimits();
    // Velocity rows take the maximum velocity and acceleration rows the maximum acceleration; for
    // example printingAcceleration on any motor reads limits.maximumAcceleration.
    const bool velocity = row == SpeedRow::manualVelocity || row == SpeedRow::printingVelocity;
    return axisComponent(velocity ? limits.maximumVelocity : limits.maximumAcceleration, motor);
}

bool PreferencesWindowModel::setSpeed(SpeedRow row, MotorPosition motor, double value, ErrorHandler onFailure,
                                      std::function<void()> onApplied) {
    // !(value > 0.0) refuses zero and negatives. For example 0 or -1 returns false and queues
    // nothing, while 5 under an infinite maximum is accepted.
    if (!std::isfinite(value) || !(value > 0.0) || value > maximumSpeed(row, motor)) {
        return false;
    }
    const SpeedAccess& edited = access(row);
    // The lambda captures a copy of the shared pointer, which keeps the robot alive until the task
    // runs; edited is a reference into the static table.
    robot_->runOnRoboticsQueue([robot = robot_, &edited, motor, value, onFailure = std::move(onFailure),
                                onApplied = std::move(onApplied)] {
        // The triple is read on the robot's queue, so it reflects edits queued before this one;
        // only the chosen axis is replaced.
        const AxisValues triple = replacingAxisComponent((robot.get()->*edited.get)(), motor, value);
        (robot.get()->*edited.set)(triple);
        robot->userDefaults()->setAxisValues(triple, edited.key, true);
        // onApplied is posted before the motor command, so it still runs when the command then
        // throws, and the stored value is not rolled back.
        if (onApplied) {
            MainQueue::main().async(onApplied);
        }
        // Pattern-printing rows stop here: the value is stored and held by the robot, and nothing
        // is sent.
        if (!edited.send) {
            return;
        }
        try {
            (robot.get()->*edited.send)(value, motor);
        } catch (...) {
            // Reported from the main thread, so that the alert does not hold the robot's queue.
            if (onFailure) {
                MainQueue::main().async([onFailure, error = std::current_exception()] { onFailure(error); });
            }
        }
    });
    return true;
}

// ---- Safety values --------------------------------------------------------------------------

double PreferencesWindowModel::patternPickupDistance() const {
    return robot_->patternPickupDistance();
}

bool PreferencesWindowModel::setPatternPickupDistance(double distance) {
    // Zero is allowed; negatives, NaN and infinities return false with nothing changed.
    if (!std::isfinite(distance) || distance < 0.0) {
        return false;
    }
    robot_->setPatternPickupDistance(distance);
    robot_->userDefaults()->setDouble(distance, patternPickupDistanceKey);
    return true;
}

std::optional<double> PreferencesWindowModel::safePickupHeight() const {
    return robot_->safePickupHeight();
}

std::optional<double> PreferencesWindowModel::setSafePickupHeight(double height) {
    if (!std::isfinite(height)) {
        return std::nullopt;
    }
    // Never below the model's own safe height.
    const double stored = std::max(height, robot_->defaultSafePickupHeight());
    // For example, a requested 10 with a default of 25 stores and returns 25, while 40 stays 40.
    // NaN and infinities were refused above and store nothing.
    robot_->setSafePickupHeight(stored);
    robot_->userDefaults()->setDouble(stored, safePickupHeightKey);
    return stored;
}

std::optional<double> PreferencesWindowModel::useCurrentPositionForSafePickupHeight() {
    // Uses the robot's last known z as it is; the same raising and refusal as for a typed height
    // apply.
    return setSafePickupHeight(robot_->currentCoordinate().z);
}

bool PreferencesWindowModel::shouldUseSlowApproachDuringSurfaceFinding() const {
    return robot_->shouldUseSlowApproachDuringSurfaceFinding();
}

void PreferencesWindowModel::setShouldUseSlowApproachDuringSurfaceFinding(bool on) {
    robot_->setShouldUseSlowApproachDuringSurfaceFinding(on);
    robot_->userDefaults()->setBool(on, slowSurfaceApproachKey);
}

bool PreferencesWindowModel::shouldResetSavedHeightsOnDispenserDisconnection() const {
    return robot_->shouldResetSavedHeightsOnDispenserDisconnection();
}

void PreferencesWindowModel::setShouldResetSavedHeightsOnDispenserDisconnection(bool on) {
    robot_->setShouldResetSavedHeightsOnDispenserDisconnection(on);
    robot_->userDefaults()->setBool(on, resetSavedHeightsKey);
}

// ---- Readiness ------------------------------------------------------------------------------

void PreferencesWindowModel::observeReadiness(std::function<void(bool ready)> observer) {
    // The robot reports whether it is moving, and that is inverted into readiness: moving true
    // reaches the observer as ready false.
    robot_->addObserverForMovementCompletion(
        [observer = std::move(observer)](bool moving) { observer(!moving); });
    // The robot reports busy, then idle, once the work queued so far has run.
    robot_->runOnRoboticsQueue([] {});
}

} // namespace Dotfield
