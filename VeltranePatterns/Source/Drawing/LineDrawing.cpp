#include "VeltranePatterns/Source/Drawing/ItemDrawing.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"

namespace VeltranePatterns {

ItemSegment lineSegment(const Line& line) {
    const Limits box = line.limits();
    const Coordinate& start = line.startingPoint();
    const Coordinate& end = line.endingPoint();
    // A line whose ends are one place prints there as a point does, and a
    // stroke without length paints nothing: it is drawn as a point's dot.
    const double reach = start.x == end.x && start.y == end.y ? dotHalfLength : 0.0;
    return {.start = {start.x - box.minX, start.y - box.minY},
            .end = {end.x - box.minX, end.y - box.minY},
            .reachX = reach};
}

void drawLine(const Line& line, const Coordinate& offset, const ScaleFactors& scale,
              DrawingContext& context) {
    drawItemSegment(lineSegment(line), offset, scale, context);
}

} // namespace VeltranePatterns
