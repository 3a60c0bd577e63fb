#include "VeltranePatterns/Source/Drawing/PatternItemLayerSegments.hpp"

namespace VeltranePatterns {

void PatternItemLayerSegments::reset(std::size_t layerCount) {
    ++generation_;
    if (generation_ == 0) {
        // After the count wraps, an entry could seem written after this reset.
        entries_.assign(layerCount, Entry{});
        generation_ = 1;
    } else {
        entries_.resize(layerCount);
    }
}

void PatternItemLayerSegments::remember(std::size_t position, const std::optional<ItemSegment>& segment) {
    if (position >= entries_.size()) {
        return;
    }
    Entry& entry = entries_[position];
    entry.generation = generation_;
    entry.straight = segment.has_value();
    if (segment) {
        entry.segment = *segment;
    }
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
