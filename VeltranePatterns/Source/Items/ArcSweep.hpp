#pragma once
// How far an arc or arc fill turns from its start angle to its end angle.
// The item's length, its drawing, the robots' paths and the test of whether
// it prints anything all take the sweep from here, so that what is drawn is
// what prints.

#include "VeltranePatterns/Source/Items/RotationalDirection.hpp"
#include "Zovudidova/Quantity.hpp"

namespace VeltranePatterns {

// The turn (radians, above 0 and at most 2 pi) from the start angle to the
// end angle in the direction: clockwise towards larger angles,
// counter-clockwise towards smaller ones. Angles count modulo a turn, worked
// out in the start angle's unit so that whole turns stay exact: equal angles,
// or angles a whole number of turns apart, sweep one whole turn. That is how
// a full circle is written (a drawing's circle from 0 to 360 degrees, a
// Gerber circle from its start round to its start) and how the robots have
// always drawn equal angles; an arc never sweeps more than one turn. NaN
// when either angle is not a finite number.
double arcSweepRadians(const Zovudidova::Angle& startAngle, const Zovudidova::Angle& endAngle,
                       RotationalDirection direction);

// The same turn with its sense: positive clockwise (towards larger angles),
// negative counter-clockwise.
double signedArcSweepRadians(const Zovudidova::Angle& startAngle, const Zovudidova::Angle& endAngle,
                             RotationalDirection direction);

} // namespace VeltranePatterns
