#pragma once
// How far one axis can have travelled between two moments, from the moves it
// was given: what a reading taken while it moves may differ by.
//
// The axis's speed is bounded from the start of each move it is given:
//
//     speed(t) <= min(peak, s0 + a * (t - start))   (peak above s0)
//     speed(t) <= max(peak, s0 - a * (t - start))   (peak below s0)
//     peak      = min(v, sqrt(a * length + s0^2))
//
// where s0 is the most the axis could run at when the move was given (0 for
// one that stood; the bound of the move before for one still moving, which
// covers a reversal: the axis slows down and runs back no faster than that),
// v the move's speed and a its acceleration. A move of a known length never
// reaches more than the peak of a triangle over that length (it has to slow
// down again before the target), and never covers more than its length and a
// run back from the overshoot a reversal makes (s0^2 / a). An axis that stood
// (two statuses agreed) has speed 0 from then on, until its next move.
//
// Before its first move the axis is taken to stand: the program has given it
// nothing to do. (Readings of one found running then are refused, not
// believed.) A move of unknown acceleration runs at its speed at once; one
// of unknown speed has no bound.
//
// Times are those of the link's clock: a move starts no earlier than the
// moment its command was sent, and a reading is taken inside its read.

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "Dotfield/Platform/Clock.hpp"

namespace Dotfield {

class AxisTravel {
  public:
    AxisTravel();

    // A move given at `at`: its speed (µm/s), acceleration (µm/s²; infinity
    // when not known) and, when known, its length (µm).
    void moveGiven(Clock::TimePoint at, double velocity, double acceleration, std::optional<double> length);
    // The axis stood at `at` and stands until its next move.
    void stood(Clock::TimePoint at);

    // The most the axis can run at, at `at` (µm/s).
    double speedBoundAt(Clock::TimePoint at) const;
    // The most the axis can travel from `from` to `to` (µm; 0 when `to` is
    // not after `from`).
    double farthest(Clock::TimePoint from, Clock::TimePoint to) const;

  private:
    struct Motion {
        Clock::TimePoint start;
        double startSpeed;   // s0
        double acceleration; // a; infinity: at the peak at once
        double peak;
        // The most the whole motion covers.
        double reach = std::numeric_limits<double>::infinity();
    };
    // The speed bound of a motion, `seconds` after its start.
    static double speedOf(const Motion& motion, double seconds);
    // What a motion can cover from `from` to `to` seconds after its start.
    static double coveredBetween(const Motion& motion, double from, double to);

    void push(const Motion& motion);

    // The motions in order of their starts; the first starts at the
    // beginning of time. Only the latest few are kept: the earliest kept
    // stands for everything before it.
    static constexpr std::size_t kept = 16;
    std::vector<Motion> motions_;
};

} // namespace Dotfield
