/*
 * Strokes one straight segment: the item's segment is placed by the offset and the per-axis scale,
 * then drawn as a single stroked path.
 */
#include "VeltranePatterns/Source/Drawing/ItemDrawing.hpp"

namespace VeltranePatterns {

void drawItemSegment(const ItemSegment& segment, const Coordinate& offset, const ScaleFactors& scale,
                     DrawingContext& context) {
    const PlacedItemSegment placed = placeItemSegment(segment, {offset.x, offset.y}, scale.x, scale.y);
    context.moveTo(placed.start);
    context.addLineTo(placed.end);
    context.strokePath();
}

} // namespace VeltranePatterns
