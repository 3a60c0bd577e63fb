/*
 * Turns the print progress into one position running through every solution layer's entries, one
 * layer after another, and works out from that position alone how each placed part shows.
 * entryProgress makes the position from the printing layer and item. gatherPlacedPartChanges
 * compares it with shownProgress_, records the new one and lists the frames to redraw. entryAt and
 * entriesOf turn a position back into a layer and an index in shownPattern_'s lists, so
 * entryStart_ must have been built from that same pattern. placedPartFrame dereferences
 * laidOutWith_, so frames, rectangles and painting need a layout first.
 */
#include "Dotfield/Printing/UI/PatternPreview.hpp"

// The preview's entries, the items of every solution layer one after
// another: where each lies, how the print progress shows it, and how a part
// of a shared shape is painted without an object of its own.

#include <algorithm>
#include <cmath>
#include <limits>

#include <QPainter>

#include "VeltranePatterns/Source/Drawing/PatternItemLayerSequence.hpp"

namespace Dotfield {

using VeltranePatterns::DisplayState;

// Example: entryStart_ {0, 3, 8}, two layers of 3 and 5 entries. Layer 1, item 2 gives {5, true}.
// Layer 1, item 9 gives {8, false}, since min(9, 5) = 5. Layer 1 with no item gives {3, false}.
// Layer 4 gives {8, false}.
PatternPreview::EntryProgress PatternPreview::entryProgress() const {
    // entryStart_ holds one value more than there are solution layers; before any pattern it is
    // {0}, which gives zero layers.
    const std::size_t layers = entryStart_.size() - 1;
    // No layer printing, or no layers: position 0 with nothing selected, so every placed part
    // shows normal.
    if (currentlyPrintingLayer_ < 0 || layers == 0) {
        return {};
    }
    const auto layer = static_cast<std::size_t>(currentlyPrintingLayer_);
    // A layer past the last one puts the progress after every entry, so all of them show printed.
    if (layer >= layers) {
        return {entryStart_.back(), false};
    }
    const std::size_t count = entryStart_[layer + 1] - entryStart_[layer];
    // A layer has started but no item in it yet: every earlier layer's entries are printed and
    // none is selected.
    if (currentlyPrintingItemInLayer_ < 0) {
        return {entryStart_[layer], false};
    }
    const auto item = static_cast<std::size_t>(currentlyPrintingItemInLayer_);
    // An item past the layer's end is clamped to the next layer's start and selects nothing.
    return {entryStart_[layer] + std::min(item, count), item < count};
}

// Reads shownProgress_, not the progress now, so a stamp always agrees with what
// gatherPlacedPartChanges last recorded. Example: with {5, true}, position 5 is selected, 0 to 4
// are printed and 6 onwards are normal.
DisplayState PatternPreview::placedPartState(std::size_t position) const {
    if (position == shownProgress_.position && shownProgress_.selects) {
        return DisplayState::selected;
    }
    return position < shownProgress_.position ? DisplayState::printed : DisplayState::normal;
}

bool PatternPreview::gatherPlacedPartChanges(std::vector<QRectF>& changed) {
    const EntryProgress now = entryProgress();
    const EntryProgress before = shownProgress_;
    // Recorded before any early return, so whether the redraw is partial or full, it paints the
    // new progress.
    shownProgress_ = now;
    // Every entry from one progress to the other, both included, may have
    // changed its state; no other did.
    const std::size_t first = std::min(before.position, now.position);
    // A progress past the last layer sits at entryStart_.back(), which is no entry, so the range
    // is clamped there.
    const std::size_t last = std::min(std::max(before.position, now.position), entryStart_.back());
    // If the cache is invalid, it is painted whole anyway. If the range starts at or past the end,
    // no entry changed. Either way nothing is added.
    if (!itemCacheValid_ || first >= entryStart_.back()) {
        return true;
    }
    // Example: with 10000 entries the limit is max(64, 1250) = 1250, so moving across 2000 entries
    // answers false.
    if (last - first > std::max(largestPartialRedraw, entryStart_.back() / 8)) {
        return false;
    }
    // Items held whole are left out; only placed parts, which have no layer of their own, are
    // gathered here.
    for (std::size_t position = first; position <= last && position < entryStart_.back(); ++position) {
        const auto [layer, index] = entryAt(position);
        if (layerHasPlacedParts_[layer] != 0 && entriesOf(layer).wholeItem(index) == nullptr) {
            const VeltranePatterns::DrawingRect frame = placedPartFrame(entriesOf(layer), index);
            changed.emplace_back(frame.x, frame.y, frame.width, frame.height);
        }
    }
    return true;
}

// position must be below entryStart_.back(). Example: with {0, 3, 8}, position 3 lands on the 8,
// giving layer 1, index 0. With {0, 3, 3, 8}, upper_bound passes the empty layer 1 and gives layer
// 2, index 0.
std::pair<std::size_t, std::size_t> PatternPreview::entryAt(std::size_t position) const {
    const auto after = std::upper_bound(entryStart_.begin(), entryStart_.end(), position);
    const auto layer = static_cast<std::size_t>(after - entryStart_.begin() - 1);
    return {layer, position - entryStart_[layer]};
}

// Reads shownPattern_, so indices keep matching the built layers even after setPattern changes
// pattern_.
const VeltranePatterns::PatternItemList& PatternPreview::entriesOf(std::size_t layer) const {
    return shownPattern_->solutionLayers()[layer].patternItems();
}

// Scaled, widened by the feature width and offset exactly as the last layout laid out the layers.
VeltranePatterns::DrawingRect PatternPreview::placedPartFrame(const VeltranePatterns::PatternItemList& list,
                                                              std::size_t index) const {
    const LayerLayout& layout = *laidOutWith_;
    VeltranePatterns::DrawingRect frame = VeltranePatterns::frameOfLimits(
        list.limits(index), layout.scale, layout.featureWidthInUnits, {layout.offsetX, layout.offsetY});
    // As a layer takes a frame: placed at the origin when the place is not a
    // number or infinite, empty when the size is.
    const auto usableSize = [](double size) { return std::isfinite(size) && size > 0.0 ? size : 0.0; };
    frame.x = std::isfinite(frame.x) ? frame.x : 0.0;
    frame.y = std::isfinite(frame.y) ? frame.y : 0.0;
    frame.width = usableSize(frame.width);
    frame.height = usableSize(frame.height);
    return frame;
}

// An item held whole answers its layer's rectangle, or none when it has no layer. A placed part
// answers its frame, which may be empty.
std::optional<QRectF> PatternPreview::entryRect(std::size_t position) const {
    const auto [layer, index] = entryAt(position);
    const auto& list = entriesOf(layer);
    if (list.wholeItem(index) != nullptr) {
        const auto* whole = layerForPatternItem(static_cast<int>(layer), static_cast<int>(index));
        return whole != nullptr ? std::optional<QRectF>(layerRect(*whole)) : std::nullopt;
    }
    const VeltranePatterns::DrawingRect frame = placedPartFrame(list, index);
    return QRectF(frame.x, frame.y, frame.width, frame.height);
}

// Stamping is tried first and only adds to target.stamped. When it gives nothing, the part is
// painted as a layer from stamps_. That layer is recorded in target.painted and goes through the
// sequence in a full paint, or through the painter in a redraw.
void PatternPreview::paintPlacedPart(PlacedPartTarget& target, std::size_t layer, std::size_t index,
                                     std::size_t position) {
    const auto& list = entriesOf(layer);
    const auto placed = list.placedPart(index);
    const VeltranePatterns::DrawingRect frame = placedPartFrame(list, index);
    const DisplayState state = placedPartState(position);
    if (const auto changed =
            stamps_.stamp(target.pixels, target.clip, *placed->shape, placed->part, frame, state)) {
        target.stamped |= *changed;
        return;
    }
    PatternItemLayer& part = stamps_.layerOf(*placed->shape, placed->part, frame, state);
    target.painted.add(layerRect(part));
    if (target.sequence != nullptr) {
        // No place among the layers' segments: a part is no layer of its own.
        target.sequence->paint(part, std::numeric_limits<std::size_t>::max());
    } else {
        paintLayer(*target.painter, part);
    }
}

} // namespace Dotfield
