#include "VeltranePatterns/Source/Drawing/PatternItemLayerSegments.hpp"

#include <limits>

namespace VeltranePatterns {

void PatternItemLayerSegments::reset(std::size_t layerCount) {
    known_.assign(layerCount, unknown);
    // The room of the segments is kept: the same view mostly has as many again.
    segmentCount_ = 0;
}

void PatternItemLayerSegments::remember(std::size_t position, const std::optional<ItemSegment>& segment) {
    if (position >= known_.size()) {
        return;
    }
    // Past the numbers a layer's entry can hold, a segment is not kept: the
    // layer is then drawn as any other.
    if (!segment || segmentCount_ >= std::numeric_limits<std::uint32_t>::max() - firstSegment) {
        known_[position] = other;
        return;
    }
    if (segmentCount_ == chunks_.size() * chunkSize) {
        chunks_.push_back(std::make_unique<ItemSegment[]>(chunkSize));
    }
    chunks_[segmentCount_ / chunkSize][segmentCount_ % chunkSize] = *segment;
    known_[position] = static_cast<std::uint32_t>(segmentCount_) + firstSegment;
    ++segmentCount_;
}

void PatternItemLayerSegments::rememberPen(DisplayState state, double scaleFactor, double featureWidth,
                                           const QPen& pen) {
    // Compared bit for bit would let a NaN match itself; a NaN never matches
    // here, so a pen of a scale that is not a number is never given back.
    if (scaleFactor != penScaleFactor_ || featureWidth != penFeatureWidth_) {
        penKnown_.fill(false);
        penScaleFactor_ = scaleFactor;
        penFeatureWidth_ = featureWidth;
    }
    if (pens_[index(state)] != pen) {
        pens_[index(state)] = pen;
    }
    penWidths_[index(state)] = pen.widthF();
    penCaps_[index(state)] = pen.capStyle();
    penKnown_[index(state)] = true;
}

} // namespace VeltranePatterns
