#pragma once
// How far an arc or arc fill turns from its start angle to its end angle.
// The item's length, its drawing, the robots' paths and the test of whether
// it prints anything all take the sweep from here, so that what is drawn is
// what prints.

#include <numbers>

#include "VeltranePatterns/Source/Items/RotationalDirection.hpp"
#include "Zovudidova/Quantity.hpp"

namespace VeltranePatterns {

// How many units in the last place of the larger angle a difference may lie
// from whole turns and still count as whole turns. Each angle written in
// decimals is rounded to the nearest double (half a unit each), reading one
// in the other's unit rounds it about twice more, and the subtraction once:
// some four units at most. Twice that is still far below anything a
// positioner can tell apart (at 720 degrees, 1e-12 degrees).
inline constexpr double wholeTurnsToleranceUlps = 8.0;

// One whole turn in radians, exactly as arcSweepRadians gives it.
inline constexpr double fullTurnRadians = 2.0 * std::numbers::pi;

// The turn (radians, above 0 and at most fullTurnRadians) from the start angle to the
// end angle in the direction: clockwise towards larger angles,
// counter-clockwise towards smaller ones. Angles count modulo a turn, both
// read in the start angle's unit: equal angles, or angles a whole number of
// turns apart, sweep one whole turn. That is how a full circle is written (a
// drawing's circle from 0 to 360 degrees, a Gerber circle from its start
// round to its start) and how the robots have always drawn equal angles; an
// arc never sweeps more than one turn. "A whole number of turns apart" allows
// for rounding: angles written in decimals are not exact in binary, so
// 622.09 - 262.09 comes out as 360.00000000000006 degrees. A difference within
// wholeTurnsTolerance of whole turns is whole turns. NaN when either angle is
// not a finite number; finite angles too far out for their difference to be
// a number lie within the tolerance of whole turns.
double arcSweepRadians(const Zovudidova::Angle& startAngle, const Zovudidova::Angle& endAngle,
                       RotationalDirection direction);

// The same turn with its sense: positive clockwise (towards larger angles),
// negative counter-clockwise.
double signedArcSweepRadians(const Zovudidova::Angle& startAngle, const Zovudidova::Angle& endAngle,
                             RotationalDirection direction);

} // namespace VeltranePatterns
