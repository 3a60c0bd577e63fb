#pragma once
// The display layer of one pattern item: a layer that draws the item in the
// colour of its display state. The preview creates one per item, places it
// with setFrame() from the item's frame(), changes its scale factor, feature
// width and state as the view and the print progress change, and then
// repaints it. Setting a property never repaints by itself.
//
// The layer's own coordinates run from (0, 0) to its bounds' size, and what it
// draws is clipped to them, as a layer's backing store would be.

#include <memory>

#include <QLineF>
#include <QRectF>

#include "VeltranePatterns/Source/Drawing/DisplayLayer.hpp"
#include "VeltranePatterns/Source/Drawing/DisplayState.hpp"
#include "VeltranePatterns/Source/Drawing/DrawablePatternItem.hpp"
#include "VeltranePatterns/Source/Drawing/DrawingContext.hpp"
#include "VeltranePatterns/Source/Drawing/ItemSegment.hpp"

namespace VeltranePatterns {

class PatternItemLayer final : public DisplayLayer {
  public:
    // The layer starts in state normal, sized as resizeToMatchItem() sizes it.
    // The item must not be null.
    PatternItemLayer(DrawablePatternItemPtr patternItem, double featureWidth, double scaleFactor);
    // The layer starts in state normal, placed at the frame as setFrame()
    // places it: the item's box is not measured (for a polygon that reads
    // every vertex). The item must not be null.
    PatternItemLayer(DrawablePatternItemPtr patternItem, double featureWidth, double scaleFactor,
                     const DrawingRect& frame);

    // A copy of another layer with the same item, scale factor, feature width,
    // position and bounds, in state normal. The other layer must be a
    // PatternItemLayer; anything else stops the program.
    static std::unique_ptr<PatternItemLayer> copyOf(const DisplayLayer& layer);

    double scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(double scaleFactor) { scaleFactor_ = scaleFactor; }
    double featureWidth() const { return featureWidth_; }
    void setFeatureWidth(double featureWidth) { featureWidth_ = featureWidth; }
    DisplayState state() const { return state_; }
    void setState(DisplayState state) { state_ = state; }
    // Asks for what a redraw reads of the layer (its display state, position
    // and bounds) to be fetched ahead of its use: a redraw reads them from
    // every layer in turn, and the layers lie scattered in memory, so each
    // read would otherwise wait for its own cache misses.
    void prefetchForPainting() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&state_);
        __builtin_prefetch(reinterpret_cast<const char*>(&height_) + sizeof(height_) - 1);
    }
    const DrawablePatternItemPtr& patternItem() const { return patternItem_; }
    // Also resizes the bounds to match the new item.
    void setPatternItem(DrawablePatternItemPtr patternItem);

    // Bounds of origin (0, 0) and the size of the item's box times the scale
    // factor; no feature-width margin is added here.
    void resizeToMatchItem();

    // The layer's rectangle in its own coordinates: origin (0, 0) and its size.
    QRectF bounds() const { return {0.0, 0.0, width_, height_}; }
    // Places the layer: position from the frame's origin (in the parent's
    // coordinates), bounds from its size.
    void setFrame(const DrawingRect& frame);
    DrawingRect frame() const;

    // Sets the graphics state for the current display state and has the item
    // draw itself half a scaled feature width inside the layer's edges. The
    // graphics state depends on the display state, scale factor and feature
    // width alone.
    void drawInContext(DrawingContext& context) const;
    // A straight segment of the layer's item (its straightSegment()) where
    // drawInContext() strokes it, in the layer's own coordinates.
    QLineF placedItemSegment(const ItemSegment& segment) const {
        const double inset = itemInset();
        const PlacedItemSegment placed =
            placeItemSegment(segment, {inset, inset}, scaleFactor_, scaleFactor_);
        return {placed.start.x, placed.start.y, placed.end.x, placed.end.y};
    }

    static const DrawingColor& normalItemColor();
    static const DrawingColor& printedItemColor();
    static const DrawingColor& selectedItemColor();
    static const DrawingColor& selectedItemShadowColor();

    // DisplayLayer
    QRectF boundingRect() const override { return bounds(); }
    void paint(QPainter* painter) override;

  private:
    // How far inside the layer's edges the item is drawn.
    double itemInset() const { return featureWidth_ * scaleFactor_ * 0.5; }
    void setBoundsSize(double width, double height);

    // A view holds a layer for every item it draws, side by side in an
    // array: the state comes first, where it fills the room the display
    // layer leaves after its own members, and the bounds are their size
    // alone (their origin is always (0, 0)).
    DisplayState state_ = DisplayState::normal;
    double scaleFactor_;
    double featureWidth_;
    DrawablePatternItemPtr patternItem_;
    double width_ = 0.0;
    double height_ = 0.0;
};

} // namespace VeltranePatterns
