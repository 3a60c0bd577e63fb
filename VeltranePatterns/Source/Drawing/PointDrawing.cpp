#include "VeltranePatterns/Source/Drawing/ItemDrawing.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"

namespace VeltranePatterns {

namespace {

// Half the length of the segment that stands for a point: short enough to be
// invisible, so that the round caps of the layer make it a dot as wide as the
// line.
constexpr double pointHalfLength = 0.01;

} // namespace

ItemSegment pointSegment(const Point& /*point*/) {
    // The point's box is its own location, so both ends lie at the box's corner.
    return {.start = {0.0, 0.0}, .end = {0.0, 0.0}, .reachX = pointHalfLength};
}

void drawPoint(const Point& point, const Coordinate& offset, const ScaleFactors& scale,
               DrawingContext& context) {
    drawItemSegment(pointSegment(point), offset, scale, context);
}

} // namespace VeltranePatterns
