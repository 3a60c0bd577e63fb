#include "VeltranePatterns/Source/Drawing/ItemDrawing.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"

namespace VeltranePatterns {

ItemSegment lineSegment(const Line& line) {
    const Limits box = line.limits();
    const Coordinate& start = line.startingPoint();
    const Coordinate& end = line.endingPoint();
    return {.start = {start.x - box.minX, start.y - box.minY}, .end = {end.x - box.minX, end.y - box.minY}};
}

void drawLine(const Line& line, const Coordinate& offset, const ScaleFactors& scale,
              DrawingContext& context) {
    drawItemSegment(lineSegment(line), offset, scale, context);
}

} // namespace VeltranePatterns
