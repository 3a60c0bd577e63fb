#include "VeltranePatterns/Source/Drawing/ItemDrawing.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"

namespace VeltranePatterns {

ItemSegment pointSegment(const Point& /*point*/) {
    // The point's box is its own location, so both ends lie at the box's corner.
    return {.start = {0.0, 0.0}, .end = {0.0, 0.0}, .reachX = dotHalfLength};
}

void drawPoint(const Point& point, const Coordinate& offset, const ScaleFactors& scale,
               DrawingContext& context) {
    drawItemSegment(pointSegment(point), offset, scale, context);
}

} // namespace VeltranePatterns
