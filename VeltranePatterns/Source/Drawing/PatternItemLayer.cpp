/*
 * Builds and paints the display layer of one pattern item. Each constructor and setPatternItem
 * pass the item through checkedItem, which stops the program on null, then size the bounds either
 * from the item's limits times the scale factor or from a given frame. drawInContext sets the line
 * join, cap, width and the colours of the display state on any DrawingContext, then has the item
 * draw itself inset by half the scaled feature width. paint wraps that in a PainterDrawingContext
 * over a saved, antialiased painter clipped to the bounds.
 */
#include "VeltranePatterns/Source/Drawing/PatternItemLayer.hpp"

#include <cmath>
#include <utility>

#include <QPainter>

#include "Diagnostics/ProgramStop.hpp"
#include "VeltranePatterns/Source/Drawing/PainterDrawingContext.hpp"

namespace VeltranePatterns {

namespace {

// The blur of a selected item's shadow; its offset is zero, so the shadow spreads evenly around
// the item.
constexpr double selectedShadowBlur = 5.0;

// A size that is not a number, infinite or negative would break the owner's
// index of where its layers lie; such an item is given an empty layer instead.
double usableSize(double size) {
    // NaN fails isfinite, so it also gives 0, as does a size of exactly 0.
    return std::isfinite(size) && size > 0.0 ? size : 0.0;
}

DrawablePatternItemPtr checkedItem(DrawablePatternItemPtr item) {
    if (!item) {
        Diagnostics::stopProgram("A PatternItemLayer needs an item to draw");
    }
    return item;
}

} // namespace

// A view keeps a layer per item: 80 bytes on the platforms the program is
// built for, the display state in the room the display layer leaves.
static_assert(sizeof(void*) != 8 || sizeof(PatternItemLayer) <= 80);

PatternItemLayer::PatternItemLayer(DrawablePatternItemPtr patternItem, double featureWidth,
                                   double scaleFactor)
    : scaleFactor_(scaleFactor), featureWidth_(featureWidth),
      patternItem_(checkedItem(std::move(patternItem))) {
    resizeToMatchItem();
}

PatternItemLayer::PatternItemLayer(DrawablePatternItemPtr patternItem, double featureWidth,
                                   double scaleFactor, const DrawingRect& frame)
    : scaleFactor_(scaleFactor), featureWidth_(featureWidth),
      patternItem_(checkedItem(std::move(patternItem))) {
    setFrame(frame);
}

std::unique_ptr<PatternItemLayer> PatternItemLayer::copyOf(const DisplayLayer& layer) {
    const auto* other = dynamic_cast<const PatternItemLayer*>(&layer);
    if (other == nullptr) {
        Diagnostics::stopProgram("Somehow tried to internally copy another layer to a PatternItemLayer");
    }
    // The copy is first sized from the item's limits, then setFrame overrides its position and
    // bounds with the other layer's; the state is not copied, so it stays normal.
    auto copy =
        std::make_unique<PatternItemLayer>(other->patternItem_, other->featureWidth_, other->scaleFactor_);
    copy->setFrame(other->frame());
    return copy;
}

void PatternItemLayer::setPatternItem(DrawablePatternItemPtr patternItem) {
    patternItem_ = checkedItem(std::move(patternItem));
    resizeToMatchItem();
}

void PatternItemLayer::resizeToMatchItem() {
    const Limits limits = patternItem_->limits();
    // Example: minX 2, maxX 12 and scale factor 3 give a width of 30; a box with maxX below minX
    // gives a negative width, which setBoundsSize turns into 0.
    setBoundsSize(scaleFactor_ * (limits.maxX - limits.minX), scaleFactor_ * (limits.maxY - limits.minY));
}

void PatternItemLayer::setFrame(const DrawingRect& frame) {
    // A position that is not finite falls back to 0 on that axis alone.
    setPos(std::isfinite(frame.x) ? frame.x : 0.0, std::isfinite(frame.y) ? frame.y : 0.0);
    setBoundsSize(frame.width, frame.height);
}

DrawingRect PatternItemLayer::frame() const {
    return {pos().x(), pos().y(), width_, height_};
}

void PatternItemLayer::setBoundsSize(double width, double height) {
    width_ = usableSize(width);
    height_ = usableSize(height);
}

void PatternItemLayer::drawInContext(DrawingContext& context) const {
    const double product = scaleFactor_ * featureWidth_;
    // Example: scale 2 and feature width 0.3 give 0.6, raised to 1; scale 4 and width 0.5 give 2.
    // A NaN product gives 1, while an infinite one passes through unchanged.
    const double lineWidth = std::isnan(product) || product < 1.0 ? 1.0 : product;
    context.setLineJoin(LineJoin::round);
    context.setLineCap(LineCap::round);
    context.setLineWidth(lineWidth);

    // Only the selected state sets a shadow; normal and printed set colours alone.
    switch (state_) {
    case DisplayState::selected:
        context.setStrokeColor(selectedItemColor());
        context.setFillColor(selectedItemColor());
        context.setShadow(
            {.offset = {0.0, 0.0}, .blur = selectedShadowBlur, .color = selectedItemShadowColor()});
        break;
    case DisplayState::normal:
        context.setStrokeColor(normalItemColor());
        context.setFillColor(normalItemColor());
        break;
    case DisplayState::printed:
        context.setStrokeColor(printedItemColor());
        context.setFillColor(printedItemColor());
        break;
    }

    const double inset = itemInset();
    // Example: feature width 0.5 at scale 4 gives an inset of 1 on both axes.
    patternItem_->drawAtOffset(Coordinate(inset, inset, 0.0),
                               ScaleFactors{scaleFactor_, scaleFactor_, scaleFactor_}, 0.0, context);
}

void PatternItemLayer::paint(QPainter* painter) {
    // Save and restore keep the antialiasing and clip set here from reaching whatever the painter
    // paints next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Intersecting keeps any clip the painter already had, so the layer never paints outside it.
    painter->setClipRect(bounds(), Qt::IntersectClip);
    PainterDrawingContext context(*painter);
    drawInContext(context);
    painter->restore();
}

const DrawingColor& PatternItemLayer::normalItemColor() {
    // Each colour is a function-local static, built on the first call and then returned by
    // reference.
    static const DrawingColor color{0.0, 0.0, 0.0, 0.75};
    return color;
}

const DrawingColor& PatternItemLayer::printedItemColor() {
    static const DrawingColor color{0.5, 0.5, 0.5, 0.25};
    return color;
}

const DrawingColor& PatternItemLayer::selectedItemColor() {
    static const DrawingColor color{0.1875, 0.512, 0.98, 1.0};
    return color;
}

const DrawingColor& PatternItemLayer::selectedItemShadowColor() {
    static const DrawingColor color{0.5, 0.9, 1.0, 1.0};
    return color;
}

} // namespace VeltranePatterns
