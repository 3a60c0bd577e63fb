#pragma once
// Paints the parts of shared shapes at their many places cheaply: each part
// is painted once per display state and sub-pixel phase into a small image
// (a stamp), as its own layer would paint it there, and the stamp is
// composited at every place whose frame falls at that phase. The phase is the
// frame's position past the whole pixel, in eighths of a pixel, and the
// stamp is painted at the middle of its eighth, so a part lands within a
// sixteenth of a pixel of where its layer would paint it; its colours, clip
// and coverage are the layer's. (Sixteenths took half as long again to open
// a layer of 100,000 pads, for stamps made four times as often.)
//
// Parts too large to stamp cheaply, selected parts (painted with a shadow)
// and parts at places beyond plain numbers are not stamped: they are painted
// through a layer of the part at the shape's origin, placed at the frame,
// which gives the pixels of the made item's own layer.
//
// Every stamp is made for one scale factor and feature width; a reset with
// another forgets them all.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QRect>

#include "VeltranePatterns/Source/Drawing/DisplayState.hpp"
#include "VeltranePatterns/Source/Drawing/DrawingContext.hpp"
#include "VeltranePatterns/Source/Drawing/PatternItemLayer.hpp"
#include "VeltranePatterns/Source/Items/SharedShape.hpp"

namespace VeltranePatterns {

class PlacedPartStamps {
  public:
    // Phases per pixel on each axis.
    static constexpr int phases = 8;

    PlacedPartStamps();
    ~PlacedPartStamps();
    PlacedPartStamps(const PlacedPartStamps&) = delete;
    PlacedPartStamps& operator=(const PlacedPartStamps&) = delete;

    // The pixels of a 32-bit premultiplied image that is not shared, looked
    // up once for many stamps; the image must stay as it is while they are used.
    struct Target {
        explicit Target(QImage& image);
        std::uint32_t* bits;
        std::size_t stride;
        QRect rect;
    };

    // Parts are painted at this scale factor and feature width from now on;
    // the stamps of any other are forgotten.
    void reset(double scaleFactor, double featureWidth);
    // Forgets every shape and stamp: the shapes may be gone.
    void forgetShapes();

    // Composites the stamp of the part whose layer has the frame, in the
    // state, onto the target's pixels within the clip (device pixels), and
    // answers the pixels it may have changed. Nothing, and no pixel changed,
    // when the part is not stamped: paint layerOf() then.
    std::optional<QRect> stamp(const Target& target, const QRect& clip, const SharedShape& shape,
                               std::size_t part, const DrawingRect& frame, DisplayState state);

    // A layer of the part at the shape's origin, placed at the frame and in
    // the state: it paints the part as the made item's layer does. Valid
    // until the next call.
    PatternItemLayer& layerOf(const SharedShape& shape, std::size_t part, const DrawingRect& frame,
                              DisplayState state);

  private:
    struct Stamp;
    struct Part;
    struct Shape;

    Part& partOf(const SharedShape& shape, std::size_t part);
    // The part's stamp, made when first asked for; none past the budget.
    const Stamp* stampOf(Part& part, DisplayState state, int phaseX, int phaseY);

    double scaleFactor_ = 0.0;
    double featureWidth_ = 0.0;
    std::unordered_map<const SharedShape*, std::unique_ptr<Shape>> shapes_;
    // The shape asked for last: the parts of one placement come one after another.
    const SharedShape* lastShape_ = nullptr;
    Shape* lastShapeRecord_ = nullptr;
    // Where stamps are painted before their pixels are taken.
    QImage scratch_;
    std::size_t stampBytes_ = 0;
};

} // namespace VeltranePatterns
