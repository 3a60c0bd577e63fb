#pragma once
// How each kind of pattern item draws itself: its plain outline or area, not
// its printing tool path, flattened to x and y (see DrawablePatternItem for the
// item-local mapping). Lines and points draw as one segment (ItemSegment);
// lines, points and arcs are stroked; an arc fill and a polygon are filled,
// and the stroke that follows their fill finds the path consumed and paints
// nothing; a fill is filled and outlined. An arc fill without a band between
// its radii prints one arc and is stroked as that arc.

#include "VeltranePatterns/Source/Drawing/DrawingContext.hpp"
#include "VeltranePatterns/Source/Drawing/ItemSegment.hpp"
#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

class Line;
class Point;
class Arc;
class ArcFill;
class Fill;
class Polygon;

// The segments lines and points draw as.
ItemSegment lineSegment(const Line& line);
ItemSegment pointSegment(const Point& point);
// Moves to the segment's start as placed at the offset and scale (x and y),
// adds a line to its end and strokes it.
void drawItemSegment(const ItemSegment& segment, const Coordinate& offset, const ScaleFactors& scale,
                     DrawingContext& context);

void drawLine(const Line& line, const Coordinate& offset, const ScaleFactors& scale, DrawingContext& context);
void drawPoint(const Point& point, const Coordinate& offset, const ScaleFactors& scale,
               DrawingContext& context);
void drawArc(const Arc& arc, const Coordinate& offset, const ScaleFactors& scale, DrawingContext& context);
void drawArcFill(const ArcFill& arcFill, const Coordinate& offset, const ScaleFactors& scale,
                 DrawingContext& context);
void drawFill(const Fill& fill, const Coordinate& offset, const ScaleFactors& scale, DrawingContext& context);
void drawPolygon(const Polygon& polygon, const Coordinate& offset, const ScaleFactors& scale,
                 DrawingContext& context);

} // namespace VeltranePatterns
