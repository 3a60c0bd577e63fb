#pragma once
// Breaks a pattern arc into short straight segments for the robots that draw
// arcs as chains of lines, answering the corrected robot positions of the
// segments' end points.

#include <cstddef>
#include <vector>

#include "Dotfield/Robotics/CorrectedPoint.hpp"
#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"
#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Items/RotationalDirection.hpp"
#include "Zovudidova/Quantity.hpp"

namespace Dotfield {

// The most points one arc is broken into.
inline constexpr std::size_t maximumArcDrawingPoints = 1'000'000;

// How far a chord may stray from its arc, µm: the rule every arc follows.
inline constexpr double maximumArcChordDeviation = VeltranePatterns::largestChordSagMicrons;

// The points along the arc from the start angle to the end angle around the
// centre (pattern units), in the arc's direction, without the starting point,
// on equal angle steps, the last one at the end angle itself. There are as
// few as keep every chord at most the segment length long and within
// maximumArcChordDeviation of the arc, and at least one for an arc of any
// length: n = ceil(|sweep| × |radius| × scale factor / segment length), or
// more for a small radius. The sweep is arcSweepRadians's, as the arc is
// drawn and measured: clockwise towards larger angles, counter-clockwise
// towards smaller ones, at most one turn, equal angles a full circle. A negative
// radius puts each point across the centre (the circle of its size, half a
// turn round). An arc of no length (a radius of zero, or a scale factor that
// is not positive), a segment length that is not positive or any input that
// is not a finite number gives no points. An arc that needs more than
// maximumArcDrawingPoints points is refused with
// RoboticsError.abortedDuringMove: fewer would trace another shape.
std::vector<VeltranePatterns::Coordinate> calculateArcDrawingCoordinates(
    double segmentLength, const Zovudidova::Angle& startAngle, const Zovudidova::Angle& endAngle,
    VeltranePatterns::RotationalDirection direction, const VeltranePatterns::Coordinate& centerPoint,
    double radius, const PatternCorrections& corrections);

} // namespace Dotfield
