#pragma once
// The generation-II positioner on SmartMotor servo motors, one per axis, on
// one serial link (see SmartMotor/AnimaticsCommands.hpp for the frames). It
// moves, halts, reports position and motion, homes with the motors' stored
// homing programs, and sends speeds and the motors' filter (PID and feed-
// forward) values. DropwrightIIb derives from it; what differs between the
// older and the newer motors comes from the row of DropwrightIIaModelTable.hpp
// for the robot's exact model.
//
// Every operation needs the link open: without it, it throws notConnected
// {allMotors} and sends nothing. Values the motors take as 32-bit integers
// (targets, speeds, gains) that are not finite or do not fit are refused with
// abortedDuringMove before anything is sent.
//
// Threads: like every robot, run its operations on the robot queue.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Robotics/Models/DropwrightIIaModelTable.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Dotfield/Robotics/TuningValues.hpp"

namespace Dotfield {

class DropwrightIIa : public Robot {
  public:
    // The link of the generation-II positioners.
    static constexpr const char* portName = "Dual RS232 B";
    static constexpr std::uint32_t initialBaudRate = 9600;
    static constexpr std::uint32_t workingBaudRate = 38400;
    // The longest a homing wait may take before the axes are halted (s).
    static constexpr double homingTimeLimit = 120.0;
    // The most the axes physically run (µm/s) and accelerate (µm/s²).
    static constexpr double topSpeed = 300000.0;
    static constexpr double topAcceleration = 2.5e6;
    static constexpr std::int64_t contourModeValue = 7;

    // The sleeper takes the pauses of homing and of the tuning update.
    DropwrightIIa(ConstructionKey key, std::shared_ptr<UserDefaults> userDefaults,
                  std::shared_ptr<Clock> clock = systemClock(),
                  std::shared_ptr<Sleeper> sleeper = systemSleeper());

    // ---- Model constants ----------------------------------------------------

    double defaultSafePickupHeight() const override;
    Coordinate rangeOfMotion() const override;
    Coordinate maximumMotorPosition() const override;
    double motorScaleFactor() const override;
    Coordinate offsetForA1WellOfPlateNumber(std::uint64_t plateNumber) override;
    // The row of the robot's exact model.
    const SmartMotorModelRow& modelRow() const;

    // ---- Link -------------------------------------------------------------------

    // Opens at 9600 baud, tells the motors to switch to 38400, opens again at
    // 38400 and returns any motor stuck in contour mode to position mode.
    // Throws CommunicationsError.failedStatusCheck, with the link closed.
    std::shared_ptr<SerialPort> retrieveSerialPort(const SerialPortOpener& openSerialPort) override;
    void disconnectFromSerialPort() override;

    // ---- Motion -------------------------------------------------------------------

    void moveMotor(MotorPosition motor, double toPosition) override;
    void moveXandYMotorsToPosition(double xPosition, double yPosition) override;
    void haltMovement() override;
    Coordinate readCurrentPosition() override;
    // One count of each motor's position, in µm of its axis.
    Coordinate positionCount() const override;
    AxisFlags checkIfAxesAreMoving(bool x, bool y, bool z, bool isHoming) override;
    // The same, a running axis without an error bit taken from one read.
    AxisFlags pollAxesMoving(bool x, bool y, bool z, bool isHoming) override;
    void clearPositionerErrorForMotor(MotorPosition motor) override;
    bool needsToHome() override;
    Coordinate home() override;

    // ---- Contoured drawing ----------------------------------------------------------

    // One contour from the current position to the target (nothing for 1 µm or
    // less), at the pattern-printing speeds of the leading axis unless
    // overridden, its points following the map's surface. No speed command is
    // sent. Throws RoboticsError (a failed exchange converted).
    void drawLineToCoordinate(const Coordinate& coordinate,
                              const std::shared_ptr<SurfaceTopographyMap>& topographyMap,
                              std::optional<double> overrideVelocity,
                              std::optional<double> overrideAcceleration) override;
    // One contour around the arc placed as the pattern is (scaled, turned,
    // anchored), each point raised by the map's height, or by the surface
    // cant where the map has none, at the X pattern-printing speeds unless
    // overridden. Throws as the line.
    void drawArc(const Zovudidova::Angle& from, const Zovudidova::Angle& to, const Coordinate& centerPoint,
                 double radius, VeltranePatterns::RotationalDirection direction,
                 const Coordinate& patternStart, const SurfaceCant& surfaceCant, double scaleFactor,
                 const Zovudidova::Angle& rotation,
                 const std::shared_ptr<SurfaceTopographyMap>& topographyMap,
                 std::optional<double> overrideVelocity, std::optional<double> overrideAcceleration) override;

    // ---- Speeds and tuning --------------------------------------------------------------

    void setVelocity(double velocity, MotorPosition motor) override;
    void setAcceleration(double acceleration, MotorPosition motor) override;
    void updateMotorTuningParameters() override;

    double convertPositionToMotorCoordinateSpaceInX(double position) override;
    double convertPositionToMotorCoordinateSpaceInY(double position) override;
    double convertPositionToMotorCoordinateSpaceInZ(double position) override;

    // ---- The model's own operations -------------------------------------------------------

    virtual bool usesNewAnimaticsMotors() const { return false; }
    // Whether the motor moves, by its status word as two reads in a row agree
    // on it (AgreedReading.hpp). Outside homing an error bit gets one
    // recovery ("ZS"); one that stays halts every axis and throws
    // hitObstruction.
    // Throws a failed exchange as its CommunicationsError.
    virtual bool checkIfAnimaticsMotorIsMoving(MotorPosition motor, bool isHoming);
    // Free places in the motor's contour buffer ("Q"), from one reply: the
    // contour stream believes a count as far as the next agrees. Throws
    // CommunicationsError, or RoboticsError for a stalled or failed contour
    // that two replies in a row report.
    virtual std::uint8_t availableBufferSpaceOnMotor(MotorPosition motor);
    struct BufferSpace {
        std::optional<std::uint8_t> x, y, z;
    };
    virtual BufferSpace availableBufferSpaceOnAxes(bool x, bool y, bool z);
    // The value's four two's-complement bytes, most significant first.
    virtual std::vector<std::uint8_t> bytesForInt32(std::int32_t value) const;
    virtual void setProportionalGain(double gain, MotorPosition motor);
    virtual void setIntegralGain(double gain, MotorPosition motor);
    virtual void setDerivativeGain(double gain, MotorPosition motor);
    virtual void setIntegralLimit(double limit, MotorPosition motor);
    virtual void setVelocityFeedforward(double gain, MotorPosition motor);
    virtual void setAccelerationFeedforward(double gain, MotorPosition motor);
    // "F": the motor takes its new filter values.
    virtual void updatePIDFilterForMotor(MotorPosition motor);

    // ---- Tuning values (x, y, z) --------------------------------------------------------------

    double delayForPIDValuesToSettle = 0.5;
    double delayForHomeValues = 0.5;
    // In this order: proportional gain, integral gain, derivative gain,
    // integral limit, velocity feed-forward, acceleration feed-forward.
    TuningValues& tuningValues() { return tuningValues_; }
    TunableValues* tunableValues() override { return &tuningValues_; }
    // What the motors' velocity and acceleration registers (signed 32-bit, in
    // the row's units per µm/s and per µm/s²) hold.
    SpeedLimits speedLimits() const override;
    SpeedLimits physicalLimits() const override { return onEveryAxis(topSpeed, topAcceleration); }
    const TuningValues& tuningValues() const { return tuningValues_; }
    AxisValues proportionalGain() const { return tuningValues_.value(0); }
    AxisValues integralGain() const { return tuningValues_.value(1); }
    AxisValues derivativeGain() const { return tuningValues_.value(2); }
    AxisValues integralLimit() const { return tuningValues_.value(3); }
    AxisValues velocityFeedforward() const { return tuningValues_.value(4); }
    AxisValues accelerationFeedforward() const { return tuningValues_.value(5); }

  protected:
    // The open link; notConnected {allMotors} without one.
    SerialPort& link() const;
    // One command with its echo; a failure converted.
    void send(std::string_view command, MotorPosition motor);
    // The command followed by "=" and the value.
    void sendValue(std::string_view command, std::int64_t value, MotorPosition motor);
    // The command, its echo and its reply, an integer exactly as the motors
    // write it (ControllerReplies.hpp), tried twice as a whole (once when
    // nothing at all came back, not even the echo); any other reply is a
    // corrupted response. Throws CommunicationsError.
    std::int64_t queryInteger(std::string_view command, MotorPosition motor);
    static std::int64_t queryInteger(SerialPort& port, std::string_view command, MotorPosition motor);
    // The command, its echo and exactly byteCount reply bytes, tried as
    // queryText is. Throws CommunicationsError.
    std::vector<std::uint8_t> queryBytes(std::string_view command, MotorPosition motor,
                                         std::size_t byteCount);
    // A "Q" reply from `read`. One that `fails` (a stalled or failed contour,
    // which ends the contour) is believed only when the reply read at once
    // after it fails too; otherwise that second reply is taken.
    static std::vector<std::uint8_t>
    confirmedBufferReply(const std::function<std::vector<std::uint8_t>()>& read,
                         bool (*fails)(const std::vector<std::uint8_t>&));
    void pause(double seconds);
    void sendGain(std::string_view command, double value, MotorPosition motor);

  private:
    // Streams contours over the link, with the robot's sleeper and clock.
    friend class AnimaticsContourStream;

    // Waits for the homing axes, at most homingTimeLimit; past it, halts and
    // throws abortedDuringMove.
    void waitForHoming(bool x, bool y, bool z);
    // Whether the motor moves (checkIfAnimaticsMotorIsMoving); when
    // runningTakenAlone, a status word that says it runs without an error
    // is taken from one read. Throws CommunicationsError and RoboticsError.
    bool motorMoving(MotorPosition motor, bool isHoming, bool runningTakenAlone);
    // The chosen axes by motorMoving; a failed exchange converted.
    AxisFlags axesMoving(bool x, bool y, bool z, bool isHoming, bool runningTakenAlone);
    // One reading of the three counts, in µm. Throws CommunicationsError.
    Coordinate readPositionOnce();
    // One read of each motor's status word: whether its moving bit is set.
    // Throws CommunicationsError.
    AxisFlags axesMovingOnce();
    // A motor's count, as µm of its axis.
    double micronsOfCount(double count, MotorPosition motor) const;
    // The move just given the motor, to the count, for its readings.
    void noteMoveTo(double count, MotorPosition motor);
    // The contour just given (its path's speed and acceleration), for the
    // readings; Z runs at a speed of its own when it follows the surface.
    void noteContour(double velocity, double acceleration, bool zFollowsSurface);
    // The free places of each motor's empty contour buffer, once two
    // readings agreed on them (the contour stream's).
    std::array<std::optional<std::int64_t>, 3> contourBufferSizes_{};
    // The velocities (µm/s) and accelerations (µm/s²) the motors were last
    // given, once any was.
    std::optional<AxisValues> sentVelocities_;
    std::optional<AxisValues> sentAccelerations_;

    const std::shared_ptr<Sleeper> sleeper_;
    TuningValues tuningValues_;
};

} // namespace Dotfield
