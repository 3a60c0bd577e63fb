/*
 * Wraps a pattern item so it can be drawn through the DrawablePatternItem interface. Drawing looks
 * at the item's kind and hands it, cast to its concrete type, to that kind's drawing function. The
 * rotation argument is ignored. A null item or a pause stops the program in the constructor, while
 * the factory returns nullptr for both.
 */
#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"

#include <utility>

#include "Diagnostics/ProgramStop.hpp"
#include "VeltranePatterns/Source/Drawing/ItemDrawing.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"

namespace VeltranePatterns {

bool isDrawable(PatternItemKind kind) {
    return kind != PatternItemKind::pause;
}

// These are the same checks the factory makes, so an item that came through
// makeDrawablePatternItem never reaches the stop.
DrawableItem::DrawableItem(PatternItemPtr item) : item_(std::move(item)) {
    if (!item_ || !isDrawable(item_->kind())) {
        Diagnostics::stopProgram("A DrawableItem needs an item of a kind that draws");
    }
}

void DrawableItem::drawAtOffset(const Coordinate& offset, const ScaleFactors& scale, double /*rotation*/,
                                DrawingContext& context) const {
    const PatternItem& item = *item_;
    // The static casts rely on kind() matching the item's concrete type. The pause case is never
    // reached, because the constructor rejects pauses.
    switch (item.kind()) {
    case PatternItemKind::line:
        drawLine(static_cast<const Line&>(item), offset, scale, context);
        return;
    case PatternItemKind::point:
        drawPoint(static_cast<const Point&>(item), offset, scale, context);
        return;
    case PatternItemKind::arc:
        drawArc(static_cast<const Arc&>(item), offset, scale, context);
        return;
    case PatternItemKind::arcFill:
        drawArcFill(static_cast<const ArcFill&>(item), offset, scale, context);
        return;
    case PatternItemKind::fill:
        drawFill(static_cast<const Fill&>(item), offset, scale, context);
        return;
    case PatternItemKind::polygon:
        drawPolygon(static_cast<const Polygon&>(item), offset, scale, context);
        return;
    case PatternItemKind::pause:
        return;
    }
}

// Only lines and points report a straight segment.
std::optional<ItemSegment> DrawableItem::straightSegment() const {
    switch (item_->kind()) {
    case PatternItemKind::line:
        return lineSegment(static_cast<const Line&>(*item_));
    case PatternItemKind::point:
        return pointSegment(static_cast<const Point&>(*item_));
    default:
        return std::nullopt;
    }
}

DrawablePatternItemPtr makeDrawablePatternItem(PatternItemPtr item) {
    if (!item || !isDrawable(item->kind())) {
        return nullptr;
    }
    return std::make_shared<DrawableItem>(std::move(item));
}

} // namespace VeltranePatterns
