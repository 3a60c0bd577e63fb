#pragma once
// An item that draws as one straight segment, described apart from the scale
// and offset it is drawn at: its ends relative to the minimum corner of the
// item's box, in pattern units, and how far the drawn segment reaches past
// each end along x, in drawing units. A line is its two ends; a point is a
// segment too short to see at its location, which round caps make a dot.
//
// The item drawings stroke exactly the ends placeItemSegment() gives, so a
// segment kept from one drawing can be placed at any scale and offset with
// the very coordinates the item itself would draw there.

#include "VeltranePatterns/Source/Drawing/DrawingContext.hpp"
#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

// Half the length of the segment that stands for a dot (a point, or a line
// whose ends are one place): short enough to be invisible, so that the round
// caps of the layer make it a dot as wide as the line.
inline constexpr double dotHalfLength = 0.01;

struct ItemSegment {
    DrawingPoint start;
    DrawingPoint end;
    double reachX = 0.0;
    friend bool operator==(const ItemSegment&, const ItemSegment&) = default;
};

struct PlacedItemSegment {
    DrawingPoint start;
    DrawingPoint end;
};

// The ends as drawn at the offset and scale: each end scaled, then moved by
// the offset, then by the reach (start back, end forward).
inline PlacedItemSegment placeItemSegment(const ItemSegment& segment, DrawingPoint offset, double scaleX,
                                          double scaleY) {
    return {{(segment.start.x * scaleX + offset.x) - segment.reachX, segment.start.y * scaleY + offset.y},
            {(segment.end.x * scaleX + offset.x) + segment.reachX, segment.end.y * scaleY + offset.y}};
}

} // namespace VeltranePatterns
