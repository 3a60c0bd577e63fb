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
    penWidths_.fill(-1.0);
}

const QLineF* PatternItemLayerSegments::segment(std::size_t position, DisplayState state) const {
    if (position >= entries_.size()) {
        return nullptr;
    }
    const Entry& entry = entries_[position];
    if (entry.generation != generation_ || entry.kind != Kind::segment ||
        penWidths_[index(state)] != entry.width || penCaps_[index(state)] != entry.cap) {
        return nullptr;
    }
    return &entry.segment;
}

void PatternItemLayerSegments::remember(std::size_t position, DisplayState state, const QLineF* segment,
                                        const QPen& pen) {
    if (position >= entries_.size()) {
        return;
    }
    Entry& entry = entries_[position];
    entry.generation = generation_;
    if (segment == nullptr) {
        entry.kind = Kind::other;
        return;
    }
    entry.segment = *segment;
    entry.width = pen.widthF();
    entry.cap = pen.capStyle();
    entry.kind = Kind::segment;
    if (pens_[index(state)] != pen) {
        pens_[index(state)] = pen;
    }
    penWidths_[index(state)] = pen.widthF();
    penCaps_[index(state)] = pen.capStyle();
}

} // namespace VeltranePatterns
