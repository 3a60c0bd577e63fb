#pragma once
// What painting a view's layers found out about each of them, so that
// painting them all again goes straight to the painter: for a layer whose
// item draws as one straight segment (a line or a point), that segment, kept
// apart from the scale and offset (ItemSegment); and the pen each display
// state strokes with at the layers' scale factor and feature width.
// Positions are the layers' places in drawing order.
//
// A layer's item segment depends neither on where the layer lies nor on its
// scale factor or feature width, so what is kept stays right while the layers
// move and change scale: it needs a reset when they change their items or
// their order. The pens are forgotten when a pen for another scale factor or
// feature width is remembered.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QPen>

#include "VeltranePatterns/Source/Drawing/DisplayState.hpp"
#include "VeltranePatterns/Source/Drawing/ItemSegment.hpp"

namespace VeltranePatterns {

class PatternItemLayerSegments {
  public:
    // Forgets every layer's segment (not the pens); the view now has this many layers.
    void reset(std::size_t layerCount);

    // Whether the layer at the position has been remembered since the last reset.
    bool knows(std::size_t position) const { return position < known_.size() && known_[position] != unknown; }
    // The segment of the layer at the position, when it is known to draw as one.
    const ItemSegment* segment(std::size_t position) const {
        if (position >= known_.size() || known_[position] < firstSegment) {
            return nullptr;
        }
        const std::size_t k = known_[position] - firstSegment;
        return &chunks_[k / chunkSize][k % chunkSize];
    }
    // What the layer at the position draws: its item's straight segment, or
    // something else (nothing).
    void remember(std::size_t position, const std::optional<ItemSegment>& segment);

    // The pen the state strokes with at the scale factor and feature width,
    // when it is known.
    const QPen* pen(DisplayState state, double scaleFactor, double featureWidth) const {
        if (scaleFactor != penScaleFactor_ || featureWidth != penFeatureWidth_ || !penKnown_[index(state)]) {
            return nullptr;
        }
        return &pens_[index(state)];
    }
    // The width and cap of a known pen, without asking the pen.
    double penWidth(DisplayState state) const { return penWidths_[index(state)]; }
    Qt::PenCapStyle penCap(DisplayState state) const { return penCaps_[index(state)]; }
    // The pen the state strokes with at the scale factor and feature width;
    // the pens of any other scale factor or feature width are forgotten.
    void rememberPen(DisplayState state, double scaleFactor, double featureWidth, const QPen& pen);

  private:
    // What is known of each layer: nothing, that it draws something else,
    // or the number of its segment among the segments plus firstSegment.
    // Most layers of a view of regions draw something else, so a layer
    // keeps 4 bytes here and only a segment has room of its own.
    static constexpr std::uint32_t unknown = 0;
    static constexpr std::uint32_t other = 1;
    static constexpr std::uint32_t firstSegment = 2;
    static std::size_t index(DisplayState state) { return static_cast<std::size_t>(state); }

    // The segments in chunks of a fixed size: a vector grown by doubling
    // would hold up to twice the room, and three times while it moves.
    static constexpr std::size_t chunkSize = 4096;

    std::vector<std::uint32_t> known_;
    std::vector<std::unique_ptr<ItemSegment[]>> chunks_;
    std::size_t segmentCount_ = 0;
    std::array<QPen, 3> pens_;
    std::array<bool, 3> penKnown_{};
    double penScaleFactor_ = 0.0;
    double penFeatureWidth_ = 0.0;
    std::array<double, 3> penWidths_{};
    std::array<Qt::PenCapStyle, 3> penCaps_{};
};

} // namespace VeltranePatterns
