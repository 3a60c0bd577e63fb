#pragma once
// The one place where a positioner's position readings are confirmed, for
// every model: a model hands it its queries (one reading of the position, one
// read of every axis's status, the step its controllers count in) and tells
// it of the moves it gives; it answers the position as ConfirmedPosition.hpp
// describes, each moving axis bounded by what it can travel (AxisTravel.hpp)
// from the moves it was given, each standing one exact to a count.
//
// It remembers the last position it confirmed and when: a move's length is
// taken from there (with what the axis may have travelled since), which
// bounds how fast a short move can run.
//
// Thread-safe; times are the link's clock.

#include <array>
#include <functional>
#include <mutex>
#include <optional>

#include "Dotfield/Instrument/Axes/MotorPosition.hpp"
#include "Dotfield/Platform/Clock.hpp"
#include "Dotfield/Robotics/AxisTravel.hpp"
#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace Dotfield {

class ReadingConfirmation {
  public:
    using Coordinate = VeltranePatterns::Coordinate;
    using AxisFlags = VeltranePatterns::AxisFlags;

    struct Queries {
        // One reading of the position (µm). Throws CommunicationsError.
        std::function<Coordinate()> read;
        // One read of every axis's status: true for each that moves. Throws
        // CommunicationsError.
        std::function<AxisFlags()> axesMoving;
        // The step (µm) in which each axis's controller reports it.
        Coordinate oneCount;
        // Whether a reading can be a position of the axes at all.
        std::function<bool(const Coordinate&)> plausible;
    };

    // The fastest each axis physically runs (µm/s) and accelerates (µm/s²):
    // the bounds of a motion whose speed or acceleration is not known.
    ReadingConfirmation(const Coordinate& topSpeeds, const Coordinate& topAccelerations);

    // The confirmed position. Throws CommunicationsError.
    Coordinate confirmedPosition(const Queries& queries, const Clock& linkClock);

    // A move given to the axis at `at`: to `target` (µm, in the frame of the
    // readings) at `velocity` (µm/s) and `acceleration` (µm/s²); either one
    // not known (infinity) is the axis's top one. `oneCount` (µm) widens the move's length by the rounding of
    // the reading it is measured from.
    void moveGiven(MotorPosition motor, Clock::TimePoint at, double target, double velocity,
                   double acceleration, double oneCount);
    // A motion of the axis whose speed is not known (a homing, a stored
    // program): at the top speed and acceleration from `at`, and the
    // readings' frame may change.
    void motionOfUnknownSpeed(MotorPosition motor, Clock::TimePoint at);
    // An agreed status said the axis stands, at `at`.
    void stood(MotorPosition motor, Clock::TimePoint at);

    // How far each axis can travel from `from` to `to` (µm).
    Coordinate reach(Clock::TimePoint from, Clock::TimePoint to) const;

  private:
    AxisTravel& travelOf(MotorPosition motor);

    const Coordinate topSpeeds_;
    const Coordinate topAccelerations_;
    mutable std::mutex mutex_;
    std::array<AxisTravel, 3> travel_;
    std::optional<Coordinate> lastConfirmed_;
    Clock::TimePoint lastConfirmedAt_{};
};

} // namespace Dotfield
