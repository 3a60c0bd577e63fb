#pragma once
// Each positioner model on the simulated instrument, for the tests of its
// readings under line noise: the robot connected over the simulated link to
// its controller peer, the world on a stepped clock (its time passes with the
// bytes on the line and the links' waits, never with the machine's), the
// links' time-outs patient, and the questions whose answers the program acts
// on, asked on the robot's queue.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Dotfield/Instrument/HelperFunctions/SerialDispatch.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/Support/RobotModels.hpp"
#include "Dotfield/tests/Support/SimulatedInstrumentBuilder.hpp"

namespace Dotfield::testing {

inline double component(const VeltranePatterns::Coordinate& point, std::size_t axis) {
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

struct PositionerCase {
    std::string model;
    // The size of one of the controller's position steps on each axis (µm).
    std::array<double, 3> step;
    // Bytes of this link's own frames.
    std::vector<std::uint8_t> frameBytes;
    // The share of each phase's questions asked: the Desktop fetches every
    // byte of a reply with an exchange of its own, so that each of its
    // questions is several times as many exchanges (and as many replies the
    // noise can fall into) as the others'.
    double questionShare = 1.0;
    // The longest reply of the link (bytes).
    std::size_t longestReply = 12;
    // A gentle and a steep acceleration (µm/s²) the controllers take exactly.
    double slowAcceleration = 0.0;
    double steepAcceleration = 0.0;
};

inline const std::vector<PositionerCase>& positionerCases() {
    static const std::vector<PositionerCase> cases{
        // The motors' acceleration registers count 0.000791 (the IIa's) and
        // 0.0004096 (the IIb's) per µm/s², at least 10.
        {"IIa",
         {5.0, 5.0, 5.0},
         {0x80, 0x81, 0x82, 0x83, 'R', 'P', 'W'},
         1.0,
         12,
         10 / 0.000791,
         1000 / 0.000791},
        // The IIb's Z is rounded to whole µm besides.
        {"IIb",
         {2.5, 2.5, 3.5},
         {0x80, 0x81, 0x82, 0x83, 'R', 'P', 'A', 'W'},
         1.0,
         12,
         10 / 0.0004096,
         1000 / 0.0004096},
        // The Proto's ramps are coarse: the robot says what they come to.
        {"Proto", {0.78125, 0.78125, 0.15625}, {'#', '1', '2', '3', 'Z', 'C', '$'}, 1.0, 12, 2300.0, 1.0e6},
        // The Desktop takes thirds of a µm/s².
        {"Desktop",
         {1.0, 1.0, 1.0},
         {0xB0, 0xB1, 0xB2, 0xB5, 0xB9, 0xAD, 0xAE, 0xAF, 0x06, 0xA3, 0xD0, 0xD2, 'P', 'R', 'X', 'Z'},
         0.35,
         1,
         4000.0,
         1.0e6},
    };
    return cases;
}

class PositionerUnderNoise {
  public:
    using Coordinate = VeltranePatterns::Coordinate;

    explicit PositionerUnderNoise(const PositionerCase& link) {
        Testing::SimulatedInstrumentBuilder builder(link.model);
        builder.worldClock(clock_).start({20000.0, 30000.0, 20000.0}).withoutSurface();
        instrument_ = builder.build();
        instrument_->letIdleLinksMoveTheWorld();
        robot_ = Testing::makeRobotModel(link.model, store_);
        // No peer here is ever silenced: a reply read with the driver's own
        // time-out (in the machine's time) is late only when the machine
        // starves the process, and must not be taken for a lost controller.
        initializeConnectionToRobot(*robot_, instrument_->opener(Testing::patientSerialPortTiming()));
    }
    ~PositionerUnderNoise() { Testing::releaseRobotAndInstrument(robot_, instrument_); }
    PositionerUnderNoise(const PositionerUnderNoise&) = delete;
    PositionerUnderNoise& operator=(const PositionerUnderNoise&) = delete;

    Robot& robot() { return *robot_; }
    Simulators::SimulatedPeer& peer() { return *instrument_->positioner(); }
    Simulators::InstrumentWorld& world() { return *instrument_->world(); }
    Simulators::SteppedWorldClock& clock() { return *clock_; }

    Coordinate worldPosition() {
        using Simulators::WorldAxis;
        return {world().axis(WorldAxis::x).position, world().axis(WorldAxis::y).position,
                world().axis(WorldAxis::z).position};
    }
    std::chrono::nanoseconds worldTime() { return world().now(); }
    bool anyAxisMoves() {
        const VeltranePatterns::AxisFlags moving = worldMoving();
        return moving.x || moving.y || moving.z;
    }

    VeltranePatterns::AxisFlags worldMoving() {
        using Simulators::WorldAxis;
        return {world().axis(WorldAxis::x).moving, world().axis(WorldAxis::y).moving,
                world().axis(WorldAxis::z).moving};
    }

    Coordinate read() {
        return performOnQueueSync([&] { return robot_->readAndStoreCurrentPosition(); }, *robot_);
    }
    VeltranePatterns::AxisFlags axesMoving() {
        return performOnQueueSync([&] { return robot_->checkIfAxesAreMoving(true, true, true, false); },
                                  *robot_);
    }
    bool needsToHome() {
        return performOnQueueSync([&] { return robot_->needsToHome(); }, *robot_);
    }
    // Until the robot has seen every axis stand.
    void waitUntilStanding() {
        performOnQueueSync([&] { robot_->waitForMovementToFinishOnAxes(true, true, true, false); }, *robot_);
    }

    // Starts X and Y (and Z) towards the far end of a span of the travel at
    // the speed, without waiting.
    void startMove(double speed, bool outwards) {
        const Coordinate target =
            outwards ? Coordinate{120000.0, 130000.0, 40000.0} : Coordinate{20000.0, 30000.0, 20000.0};
        startMoveTo(target, speed, std::nullopt, true);
    }

    // Starts X and Y (and Z, when asked) towards the target (µm) at the speed
    // (µm/s) and, when given, the acceleration (µm/s²), without waiting.
    void startMoveTo(const Coordinate& target, double speed, std::optional<double> acceleration, bool withZ) {
        static constexpr MotorPosition motors[] = {MotorPosition::xMotor, MotorPosition::yMotor,
                                                   MotorPosition::zMotor};
        performOnQueueSync(
            [&] {
                for (const MotorPosition motor : motors) {
                    robot_->setVelocity(speed, motor);
                    if (acceleration) {
                        robot_->setAcceleration(*acceleration, motor);
                    }
                }
                if (withZ) {
                    robot_->moveMotor(MotorPosition::zMotor,
                                      robot_->convertPositionToMotorCoordinateSpaceInZ(target.z));
                }
                robot_->moveXandYMotorsToPosition(robot_->convertPositionToMotorCoordinateSpaceInX(target.x),
                                                  robot_->convertPositionToMotorCoordinateSpaceInY(target.y));
            },
            *robot_);
    }

  private:
    std::shared_ptr<Simulators::SteppedWorldClock> clock_ = std::make_shared<Simulators::SteppedWorldClock>();
    std::shared_ptr<UserDefaults> store_ = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    std::unique_ptr<Testing::TestInstrument> instrument_;
    std::shared_ptr<Robot> robot_;
};

} // namespace Dotfield::testing
