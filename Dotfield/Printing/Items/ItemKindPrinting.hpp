#pragma once
// The printing of each item kind, one file each; printItem dispatches to them.

#include <optional>
#include <span>
#include <vector>

#include "Dotfield/Printing/Items/PrintablePatternItem.hpp"

namespace VeltranePatterns {
class Arc;
class ArcFill;
class Fill;
class Line;
class Point;
class Polygon;
} // namespace VeltranePatterns

namespace Dotfield {

void printLine(const VeltranePatterns::Line& line, const ItemPrinting& printing);
void printArc(const VeltranePatterns::Arc& arc, const ItemPrinting& printing);
// An arc fill that would need more passes than its bound is refused with
// RoboticsError.abortedDuringMove before the mode begins.
void printArcFill(const VeltranePatterns::ArcFill& arcFill, const ItemPrinting& printing);
// A fill or polygon whose path would exceed a tool path's caps is refused
// the same way.
void printFill(const VeltranePatterns::Fill& fill, const ItemPrinting& printing);
void printPoint(const VeltranePatterns::Point& point, const ItemPrinting& printing);
void printPolygon(const VeltranePatterns::Polygon& polygon, const ItemPrinting& printing);

// Inside the mode: a line to the corrected point of each point of the tool
// path in turn (pattern units), the progress handler told i / n after the
// i-th; a stop from it ends the walk and the mode normally. A path that
// leaves no trace from the item's start (tipMoves) begins no mode.
void printToolPath(const VeltranePatterns::Coordinate& start, const std::vector<VeltranePatterns::Coordinate>& path,
                   std::optional<double> velocity, std::optional<double> acceleration, const ItemPrinting& printing);

// ---- Items with nothing to print -----------------------------------------------------------
//
// An item that covers nothing (a fill without area), whose moves would
// leave the tip where the item starts (an outline without a tool path, a fill
// without spacing, a line of no length, an arc or arc fill whose sweep, taken
// by arcSweepRadians as every drawing and robot takes it, and radius give it
// no length) or a droplet of no duration has nothing to print: it begins no
// mode, since dispensing, spraying or curing would then only act on
// one spot at a standstill.

// How far (µm) the tip must travel for an item to print anything: far below
// any positioner's step, so only a walk that stays put counts as none.
inline constexpr double leastPrintedTravel = 1e-3;

// Whether a walk from the pattern point start through the path (pattern
// units, as placed by printing) takes the tip anywhere.
bool tipMoves(const VeltranePatterns::Coordinate& start, std::span<const VeltranePatterns::Coordinate> path,
              const ItemPrinting& printing);
// Whether an arc of this radius (pattern units) through this sweep (radians,
// from arcSweepRadians) takes the tip anywhere.
bool arcMoves(double radius, double sweepRadians, const ItemPrinting& printing);

} // namespace Dotfield
