#pragma once
// Whether an arc's angle is fine enough to place points on its circle. A
// double holds an angle to one unit in its last place, which grows with the
// angle: at 1e13 degrees it is two thousandths of a degree, enough to move a
// point on a circle of 140 mm by 5 µm. The drawing and each robot work points
// out from the angle in their own ways (normalised, turned with the pattern,
// stepped along the sweep), each rounding at that unit, so for such an angle
// they would place the same point on different motor steps.

#include "Zovudidova/Quantity.hpp"

namespace VeltranePatterns {

// How far one unit in the last place of an arc's angle may move a point on
// its circle, µm: well within the finest motor step of any positioner (0.16 µm,
// the prototype's Z; 0.78 µm in X and Y), so that the few such units by which
// two ways of working out a point may differ keep it within a step.
inline constexpr double largestAngleRoundingMicrons = 0.1;

// Whether one unit in the last place of the angle, taken in radians, moves a
// point on a circle of the radius (µm, either sign) by at most
// largestAngleRoundingMicrons. False for an angle or radius that is not a
// finite number.
bool anglePlacesPointsWithinAStep(const Zovudidova::Angle& angle, double radius);

} // namespace VeltranePatterns
