#pragma once
// The Desktop positioner: three axes on one Gilson-protocol XYZ controller
// (see Gilson/GilsonCommands.hpp) on the link "Dual RS232 B" at 19200 baud,
// even parity, as unit 20. The controller works in millimetres, so every
// motor coordinate is microns / 1000. Velocities are not sent when set: they
// travel inside each move command.
//
// Backlash: a target approached in the positive direction is overshot by the
// axis's correction ("backlashCorrection", per-axis form). The correction
// included in each axis's last target is remembered ("backlashCorrectionFor-
// LastMove", dictionary form, written whole on every change, so it survives a
// restart) and subtracted again when the position is read. Before a line that
// moves two or three axes, the axes take up their backlash towards the line.
//
// The controller cannot be stopped: halting waits (at most haltTimeLimit)
// until every axis stands, so the position read after an abort is where the
// axes came to rest. The homing and take-up waits are bounded likewise.
//
// Every controller operation needs the link open: without it, it throws
// notConnected {allMotors} and sends nothing. Targets, accelerations and
// power levels that are not finite (or do not fit 64 bits once rounded) are
// refused with abortedDuringMove before anything is sent.
//
// Threads: like every robot, run its operations on the robot queue; the
// fields behind accessors may be read from any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Diagnostics/SourceLocation.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Robotics/Models/DesktopBacklashTuning.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

class DropwrightDesktop : public Robot {
  public:
    static constexpr std::uint8_t unitID = 20;
    static constexpr const char* backlashCorrectionKey = "backlashCorrection";
    static constexpr const char* backlashCorrectionForLastMoveKey = "backlashCorrectionForLastMove";
    static constexpr const char* hasNewFirewireCableKey = "hasNewFirewireCable";
    static constexpr const char* zAxisPowerLevelKey = "zAxisPowerLevel";
    // The longest the halt, the homing and the take-up waits last (s).
    static constexpr double haltTimeLimit = 120.0;
    static constexpr double waitTimeLimit = 120.0;
    // A single-axis move shorter than this (mm) is not sent.
    static constexpr double deadBand = 0.001;
    // Y distance between the A1 wells of neighbouring plates (µm).
    static constexpr double platePitch = 139160.0;
    // The most the axes physically run (µm/s; the highest velocity taken)
    // and accelerate (µm/s²).
    static constexpr double topSpeed = 300000.0;
    static constexpr double topAcceleration = 2.5e6;

    // The clock bounds the waits; the sleeper takes the selection's pauses.
    DropwrightDesktop(ConstructionKey key, std::shared_ptr<UserDefaults> userDefaults,
                      std::shared_ptr<Clock> clock = systemClock(),
                      std::shared_ptr<Sleeper> sleeper = systemSleeper());

    // ---- Model constants ------------------------------------------------------

    double defaultSafePickupHeight() const override;
    // (0, 0, h − 53600) and (387000 with "hasNewFirewireCable" true, else
    // 306000; 293000; h), h the stored home position's Z or else the safe
    // pickup height; the setting is read at every call.
    Coordinate minimumMotorPosition() const override;
    Coordinate maximumMotorPosition() const override;
    double surfaceApproachStepSize() const override;
    double slowSurfaceApproachStepSize() const override;
    double surfaceRetractionStepSize() const override;
    Coordinate homeToLimitOffsetInMicrons() const override;
    Coordinate offsetForA1WellOfPlateNumber(std::uint64_t plateNumber) override;

    double convertPositionToMotorCoordinateSpaceInX(double position) override;
    double convertPositionToMotorCoordinateSpaceInY(double position) override;
    double convertPositionToMotorCoordinateSpaceInZ(double position) override;

    // ---- Link -------------------------------------------------------------------

    // Opens the link and selects the controller; a failed selection gets 0xFF
    // and one more selection. Every failure is CommunicationsError.
    // failedStatusCheck, with the link closed again.
    std::shared_ptr<SerialPort> retrieveSerialPort(const SerialPortOpener& openSerialPort) override;
    // Deselects the controller (0xFF) and closes the link; a failed deselect
    // is thrown after the link is closed.
    void disconnectFromSerialPort() override;

    // ---- Motion (targets in mm) -------------------------------------------------------

    void moveMotor(MotorPosition motor, double toPosition) override;
    void moveXandYMotorsToPosition(double xPosition, double yPosition) override;
    // Waits until the controller's status, as two replies in a row agree on
    // it, says every axis stands ("P" or "E"), at most haltTimeLimit; never
    // throws.
    void haltMovement() override;
    // X and Y, then Z, read strictly and confirmed by the robot's readings
    // (ReadingConfirmation.hpp). Less the corrections of the last moves.
    Coordinate readCurrentPosition() override;
    // The controller reports whole µm (millimetres with three decimals).
    Coordinate positionCount() const override { return {1.0, 1.0, 1.0}; }
    // All three axes from one "M" query (queryAxisStatus); the arguments are
    // not used. The reply is taken as two in a row agree on it
    // (AgreedReading.hpp), so a garbled letter never stops a wait or reads
    // as an obstruction or a lost home.
    AxisFlags checkIfAxesAreMoving(bool x, bool y, bool z, bool isHoming) override;
    // The same, a reply in which every axis asked runs taken from one read.
    AxisFlags pollAxesMoving(bool x, bool y, bool z, bool isHoming) override;
    // "e", whatever the axis; communication errors pass unchanged.
    void clearPositionerErrorForMotor(MotorPosition motor) override;
    // Backlash take-up towards the line, a wait, then the base line.
    void drawLineToCoordinate(const Coordinate& coordinate,
                              const std::shared_ptr<SurfaceTopographyMap>& topographyMap,
                              std::optional<double> overrideVelocity,
                              std::optional<double> overrideAcceleration) override;
    // Whether the "M" reply, as two in a row agree on it, holds a "U".
    bool needsToHome() override;
    Coordinate home() override;

    // ---- Speeds and tuning --------------------------------------------------------------

    // Stored; the next move of the axis carries it. One that is not finite or
    // does not fit 64 bits throws RoboticsError.abortedDuringMove.
    void setVelocity(double velocity, MotorPosition motor) override;
    // "@13=", "@14=", "@15=" with round(acceleration × 3).
    void setAcceleration(double acceleration, MotorPosition motor) override;
    // Move commands carry whole µm/s, at least the controller's slowest speed.
    double attainedVelocity(double velocity, MotorPosition motor) const override;
    // "@12=2000" and "@1=" with the rounded "zAxisPowerLevel", when it is
    // stored and lies strictly between 0 and 100.
    void updateMotorTuningParameters() override;

    // ---- The model's own operations ---------------------------------------------------------

    // The target (mm) with the axis's correction added when it moves in the
    // positive direction; records the correction included (or 0) and stores
    // the whole record. allMotors stops the program; a correction of any axis
    // that is not a finite number is refused with abortedDuringMove.
    virtual double backlashCorrectionForMove(double target, MotorPosition motor,
                                             bool movingInPositiveDirection);
    // The corrected target limited to the travel, sent as a Z move, or as an X
    // and Y move whose other axis goes to the position the controller reports.
    virtual void moveMotorAccountingForBacklash(MotorPosition motor, double toPosition,
                                                bool movingInPositiveDirection);
    virtual void
    moveXandYMotorsToPositionAccountingForBacklash(std::pair<double, double> position,
                                                   std::pair<bool, bool> movingInPositiveDirection);
    // The controller's own positions in mm. Throw CommunicationsError.
    virtual std::pair<double, double> readRawXYPosition();
    virtual double readRawZPosition();

    // ---- Fields ---------------------------------------------------------------------------

    // The velocities the next move commands carry (µm/s); the manual
    // velocities until one is set.
    AxisValues currentVelocities() const;
    // µm per axis. The preferences change the field (and store the setting).
    AxisValues backlashCorrection() const;
    void setBacklashCorrection(const AxisValues& correction);
    AxisValues backlashCorrectionForLastMove() const;
    // The backlash correction as the model's one tuning value.
    TunableValues* tunableValues() override { return &backlashTuning_; }
    // The axes' top speed; what the controller's signed 32-bit acceleration
    // settings ("@13=" and on, in thirds of a µm/s²) hold.
    SpeedLimits speedLimits() const override;
    SpeedLimits physicalLimits() const override { return onEveryAxis(topSpeed, topAcceleration); }

  private:
    // A failed exchange as the operator sees it: a wrong byte count or a
    // corrupted reply is corruptedCommunications, a failed status check, a
    // time-out or a reply of nothing at all notConnected {allMotors}; logged
    // under the operation's name.
    static RoboticsError
    translated(const CommunicationsError& error, const char* function,
               const Diagnostics::SourceLocation& location = Diagnostics::SourceLocation::current());
    // The open link; notConnected {allMotors} without one.
    SerialPort& link() const;
    // The buffered command; a failed exchange converted, named after the function.
    void sendBuffered(std::string_view command, const char* function);
    // The reply to the immediate command. Throws CommunicationsError.
    std::string queryImmediate(std::string_view command);
    // The Z height the travel is measured from.
    double homeHeight() const;
    // The value rounded half away from zero, as the controller's integer
    // settings take it; one that is not finite or does not fit 64 bits throws
    // abortedDuringMove, before anything is sent.
    static std::int64_t settingInteger(double value);
    // Throws abortedDuringMove for a target (mm) whose thousandths, as the
    // move text carries them, do not fit 64 bits: only a travel hung from a
    // damaged safe height or home position reaches one.
    static void requireSendableTarget(double millimetres);
    void storeLastMoveCorrection(const AxisValues& record);
    // The polls of the halt, homing and take-up waits.
    void waitForAxesToStand(bool isHoming);
    // The "M" status: exactly three letters of P, R, U, I and E, asked once
    // more when the reply is anything else. Throws CommunicationsError.
    std::string queryAxisStatus();
    // The axes by their "M" status, as two replies in a row agree on it, or
    // one reply in which every axis of runningTakenAlone runs (nothing to
    // act on in it). Throws RoboticsError.
    AxisFlags axesMoving(bool isHoming, std::optional<AxisFlags> runningTakenAlone);
    // The axes one "M" status says run (a homing too). Throws CommunicationsError.
    AxisFlags axesMovingOnce();
    // The controller's position less the corrections of the last moves (µm),
    // confirmed. Throws CommunicationsError.
    Coordinate confirmedPosition();
    // X and Y of the confirmed controller position (mm).
    std::pair<double, double> agreedXYPosition();
    // Forgets every target sent (a halt, homing, a failed send).
    void forgetSentTargets();
    // Sends the move command that carries these speeds (µm/s) and tells the
    // readings of the axes it moves and their targets (mm, as sent).
    void sendMove(const std::string& command, const AxisValues& speeds, const AxisFlags& moves,
                  const Coordinate& targets, SerialPort& port);

    const std::shared_ptr<Sleeper> sleeper_;

    mutable std::mutex fieldsMutex_;
    mutable std::optional<AxisValues> currentVelocities_;
    // Where each axis was last sent (mm, before the backlash correction), while
    // it is known to be there or on its way: a move within the dead band of
    // that is not sent again (the direction of a move still counts from the
    // robot's position). Measured from the robot's position instead, a
    // run of moves each within the dead band (a tilted line's small Z steps)
    // would never be sent while the robot believed them made.
    std::array<std::optional<double>, 3> sentTargets_{};
    // The X and Y targets (mm, as sent) of the last move command of X and Y,
    // while the axes are known to be there or on their way.
    std::array<std::optional<double>, 2> sentXYCommandTargets_{};
    // The accelerations (µm/s²) the controller was last given, once any was.
    std::optional<AxisValues> sentAccelerations_;
    // The dead band's reference for the axis: its last target, else where
    // the robot stands (mm).
    double deadBandReference(MotorPosition motor) const;
    AxisValues backlashCorrection_;
    AxisValues backlashCorrectionForLastMove_;
    DesktopBacklashTuning backlashTuning_{*this};
};

} // namespace Dotfield
