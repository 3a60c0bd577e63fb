#include "Dotfield/Printing/UI/PatternPreview.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QTransform>

#include "Dotfield/Printing/UI/PaintingThread.hpp"
#include "Dotfield/Printing/UI/PreviewLayerPixels.hpp"
#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"
#include "VeltranePatterns/Source/Drawing/PatternItemLayerSequence.hpp"

namespace Dotfield {

using VeltranePatterns::DisplayState;

namespace {

// The zones the positioner cannot reach: red, light enough that the grid and
// the items there still show.
const QColor outOfReachColour(220, 0, 0, 90);

// Makes the pixels of the area of a 32-bit premultiplied image transparent,
// as fill(Qt::transparent) does.
void clearPixels(QImage& image, const QRect& area) {
    const QRect pixels = area & image.rect();
    if (pixels.isEmpty()) {
        return;
    }
    const auto bytes = static_cast<std::size_t>(pixels.width()) * 4;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        std::memset(image.scanLine(y) + static_cast<std::size_t>(pixels.left()) * 4, 0, bytes);
    }
}

} // namespace

QRectF PatternPreview::layerRect(const PatternItemLayer& layer) {
    return {layer.pos(), layer.bounds().size()};
}

void PatternPreview::paintLayer(QPainter& painter, PatternItemLayer& layer) {
    painter.save();
    painter.translate(layer.pos());
    layer.paint(&painter);
    painter.restore();
}

struct PatternPreview::ShownDrawables {
    std::shared_ptr<const VeltranePatterns::Pattern> pattern;
    std::vector<VeltranePatterns::DrawableItem> items;
};

PatternPreview::PatternPreview(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PatternPreview::~PatternPreview() = default;

void PatternPreview::setLowerLeft(PreviewPoint point) {
    lowerLeft_ = {point.x, point.y};
}

void PatternPreview::setUpperRight(PreviewPoint point) {
    upperRight_ = {point.x, point.y};
}

// ---- Scale ----------------------------------------------------------------------------------

double PatternPreview::calculatedScaleFactor() {
    const QPointF ll = lowerLeft_;
    QPointF ur = upperRight_;
    if (std::abs(ll.x() - ur.x()) < 0.01) {
        ur.setX(ur.x() + std::abs(ll.y() - ur.y()));
        upperRight_ = ur;
    }
    if (std::abs(ll.y() - ur.y()) < 0.01) {
        ur.setY(ur.y() + std::abs(ll.x() - ur.x()));
        upperRight_ = ur;
    }
    const double width = std::abs(ll.x() - ur.x());
    const double height = std::abs(ll.y() - ur.y());
    if (!(width > 0.01) || !(height > 0.01)) {
        return 0.0;
    }
    const double fwu = featureWidthInUnits();
    return std::min(static_cast<double>(this->height()) / (fwu + std::abs(ur.y() - std::max(ll.y(), 0.0))),
                    static_cast<double>(this->width()) / (fwu + std::abs(ur.x() - std::min(ll.x(), 0.0))));
}

QPointF PatternPreview::calculatedOriginOffsetWithScaleFactor(double scaleFactor) const {
    const double fwu = featureWidthInUnits();
    return {(fwu / 2.0 - std::min(lowerLeft_.x(), 0.0) - origin_.x) * scaleFactor,
            (fwu / 2.0 - std::min(upperRight_.y(), 0.0) - origin_.y) * scaleFactor};
}

// ---- Item layers -------------------------------------------------------------------------

void PatternPreview::rebuildPatternItemLayers() {
    const double scale = calculatedScaleFactor();
    const QPointF offset = calculatedOriginOffsetWithScaleFactor(scale);
    previouslySelectedLayer_ = nullptr;
    // The arrays of the layers shown so far are kept for the layers to come:
    // the print order brings the same items again.
    std::vector<PreviewItemLayers::Room> room;
    room.reserve(patternItemLayers_.size());
    for (auto& list : patternItemLayers_) {
        room.push_back(list.takeRoom());
    }
    patternItemLayers_.clear();
    drawableItemsBefore_.clear();
    layerNames_.clear();
    layerHidden_.clear();
    layerHasPlacedParts_.clear();
    entryStart_.assign(1, 0);
    // The shapes of the pattern shown before may be gone.
    stamps_.forgetShapes();
    shownPattern_ = pattern_;
    layerSegmentsValid_ = false;
    layerOrderValid_ = false;
    invalidateLayerIndex();
    if (!pattern_) {
        // The views held the pattern shown before.
        drawables_.reset();
        shownProgress_ = {};
        return;
    }
    const double fwu = featureWidthInUnits();
    laidOutWith_ = LayerLayout{scale, offset.x(), offset.y(), fwu};
    const auto drawsWhole = [](const VeltranePatterns::PatternItemPtr* item) {
        return item != nullptr && *item && VeltranePatterns::isDrawable((*item)->kind());
    };
    // The drawable views of the items held whole in one array, made to its
    // full size first so that none moves: each layer shares it, where a view
    // of its own cost an allocation and some 50 bytes per item. A view
    // refers to its item without owning it (its count of owners is neither
    // raised nor lowered, which would write to every item): the array holds
    // the pattern, whose lists hold the items, for as long as any layer
    // holds the array. No layer holds it any more but those just let go of,
    // which lets its room be made use of again.
    //
    // The arrays are sized by the entries held whole, which the lists tell
    // without reading the items: a pause among them takes room it does not
    // use, and every item is read once, as its layer is made.
    std::vector<std::size_t> wholeCounts;
    wholeCounts.reserve(pattern_->solutionLayers().size());
    std::size_t wholeCount = 0;
    for (const auto& solutionLayer : pattern_->solutionLayers()) {
        const auto& list = solutionLayer.patternItems();
        std::size_t whole = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            whole += list.wholeItem(i) != nullptr ? 1 : 0;
        }
        wholeCounts.push_back(whole);
        wholeCount += whole;
    }
    if (!drawables_ || drawables_.use_count() > 1) {
        drawables_ = std::make_shared<ShownDrawables>();
    }
    const std::shared_ptr<ShownDrawables> drawables = drawables_;
    drawables->items.clear();
    if (drawables->items.capacity() / 2 > wholeCount) {
        drawables->items = {};
    }
    drawables->pattern = pattern_;
    drawables->items.reserve(wholeCount);
    patternItemLayers_.reserve(pattern_->solutionLayers().size());
    for (const auto& solutionLayer : pattern_->solutionLayers()) {
        const auto& list = solutionLayer.patternItems();
        const int layerIndex = static_cast<int>(patternItemLayers_.size());
        const bool hidden = disabledLayers_.contains(solutionLayer.solutionName());
        const std::size_t whole = wholeCounts[patternItemLayers_.size()];
        const bool anyWhole = whole > 0;
        const bool anyPlaced = whole < list.size();
        PreviewItemLayers layers(patternItemLayers_.size() < room.size()
                                     ? std::move(room[patternItemLayers_.size()])
                                     : PreviewItemLayers::Room(),
                                 whole);
        std::vector<int> before;
        if (anyWhole) {
            before.reserve(list.size() + 1);
            before.push_back(0);
            for (std::size_t i = 0; i < list.size(); ++i) {
                const VeltranePatterns::PatternItemPtr* item = list.wholeItem(i);
                if (drawsWhole(item)) {
                    // Not owned: see ShownDrawables.
                    const VeltranePatterns::PatternItemPtr viewed(VeltranePatterns::PatternItemPtr(),
                                                                  item->get());
                    const VeltranePatterns::DrawablePatternItemPtr drawable(
                        drawables, &drawables->items.emplace_back(viewed));
                    // The box measured once: for a polygon that reads every vertex.
                    const VeltranePatterns::DrawingRect frame = VeltranePatterns::frameOfLimits(
                        (*item)->limits(), scale, fwu, {offset.x(), offset.y()});
                    PatternItemLayer& layer = layers.emplace_back(drawable, fwu, scale, frame);
                    // Items the current progress has passed are shown printed.
                    const int itemIndex = static_cast<int>(i);
                    const bool printed =
                        layerIndex < currentlyPrintingLayer_ ||
                        (layerIndex == currentlyPrintingLayer_ && itemIndex < currentlyPrintingItemInLayer_);
                    if (printed) {
                        layer.setState(DisplayState::printed);
                    }
                    layer.setVisible(!hidden);
                }
                before.push_back(static_cast<int>(layers.size()));
            }
        }
        patternItemLayers_.emplace_back(std::move(layers));
        drawableItemsBefore_.push_back(std::move(before));
        layerNames_.push_back(solutionLayer.solutionName());
        layerHidden_.push_back(hidden ? 1 : 0);
        layerHasPlacedParts_.push_back(anyPlaced ? 1 : 0);
        entryStart_.push_back(entryStart_.back() + list.size());
    }
    if (auto* current = layerForPatternItem(currentlyPrintingLayer_, currentlyPrintingItemInLayer_)) {
        current->setState(DisplayState::selected);
        previouslySelectedLayer_ = current;
    }
    // The placed parts are painted in the states the progress gives them now.
    shownProgress_ = entryProgress();
    update();
}

void PatternPreview::layoutItemLayers() {
    const double scale = calculatedScaleFactor();
    const QPointF offset = calculatedOriginOffsetWithScaleFactor(scale);
    const double fwu = featureWidthInUnits();
    // The preview is refreshed after every edit of the document, most of
    // which move nothing (a new starting item): the layers stay, and so does
    // everything painted and learnt from them.
    const LayerLayout layout{scale, offset.x(), offset.y(), fwu};
    if (laidOutWith_ == layout) {
        return;
    }
    // What the layers' items draw is kept apart from where the layers lie and
    // their scale: it stays, and only the pens are learnt again at a new scale.
    // The layers keep their drawing order; where they lie is gathered as they
    // are placed, while each is at hand.
    PreviewLayerPixels extent;
    for (const auto& list : patternItemLayers_) {
        // The layers some way ahead are fetched while this one is placed.
        constexpr std::size_t fetchedAhead = 16;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (k + fetchedAhead < list.size()) {
                list[k + fetchedAhead]->prefetchForPainting();
            }
            PatternItemLayer& layer = *list[k];
            layer.setFeatureWidth(fwu);
            layer.setScaleFactor(scale);
            layer.setFrame(layer.patternItem()->frame(scale, fwu, {offset.x(), offset.y()}));
            extent.add(layerRect(layer));
        }
    }
    layerExtent_ = extent;
    laidOutWith_ = layout;
    invalidateLayerIndex();
}

int PatternPreview::drawableItemsBefore(int layer, int item) const {
    if (layer < 0 || layer >= static_cast<int>(drawableItemsBefore_.size()) || item < 0) {
        return 0;
    }
    const auto& before = drawableItemsBefore_[static_cast<std::size_t>(layer)];
    if (before.empty()) {
        return 0;
    }
    return before[std::min(static_cast<std::size_t>(item), before.size() - 1)];
}

PatternPreview::PatternItemLayer* PatternPreview::layerForPatternItem(int layer, int item) const {
    if (layer < 0 || layer >= static_cast<int>(drawableItemsBefore_.size()) || item < 0) {
        return nullptr;
    }
    const auto& before = drawableItemsBefore_[static_cast<std::size_t>(layer)];
    if (static_cast<std::size_t>(item) + 1 >= before.size()) {
        return nullptr;
    }
    const int index = before[static_cast<std::size_t>(item)];
    if (before[static_cast<std::size_t>(item) + 1] == index) {
        return nullptr; // a pause
    }
    return patternItemLayers_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(index)];
}

// ---- Progress -------------------------------------------------------------------------------

void PatternPreview::setLayerState(PatternItemLayer& layer, DisplayState state,
                                   std::vector<QRectF>& changed) {
    if (layer.state() != state) {
        layer.setState(state);
        changed.push_back(layerRect(layer));
    }
}

void PatternPreview::setCurrentlyPrintingItemInLayer(int item) {
    currentlyPrintingItemInLayer_ = item;
    highlightCurrentlyPrintingItem();
}

void PatternPreview::highlightCurrentlyPrintingItem() {
    std::vector<QRectF> changed;
    if (previouslySelectedLayer_) {
        setLayerState(*previouslySelectedLayer_, DisplayState::printed, changed);
    }
    if (auto* current = layerForPatternItem(currentlyPrintingLayer_, currentlyPrintingItemInLayer_)) {
        previouslySelectedLayer_ = current;
        setLayerState(*current, DisplayState::selected, changed);
    }
    if (gatherPlacedPartChanges(changed)) {
        redrawAreas(changed);
    } else {
        invalidateItemCache();
    }
    // The background follows the printing item.
    update();
}

void PatternPreview::simulatePrintingUpToLayer(int layer, int item) {
    if (layer < 0 || layer >= static_cast<int>(patternItemLayers_.size())) {
        return;
    }
    previouslySelectedLayer_ = nullptr;
    std::vector<QRectF> changed;
    const int firstUnprinted = drawableItemsBefore(layer, item);
    for (int l = 0; l <= layer; ++l) {
        const auto& list = patternItemLayers_[static_cast<std::size_t>(l)];
        for (std::size_t i = 0; i < list.size(); ++i) {
            const bool printed = l < layer || static_cast<int>(i) < firstUnprinted;
            setLayerState(*list[i], printed ? DisplayState::printed : DisplayState::normal, changed);
        }
    }
    currentlyPrintingLayer_ = layer;
    redrawAreas(changed);
    // Also gathers what changed for the placed parts.
    setCurrentlyPrintingItemInLayer(item);
}

// ---- Solution layers ----------------------------------------------------------------------

void PatternPreview::setLayersHidden(const std::string& solutionName, bool hidden) {
    if (!pattern_) {
        return;
    }
    const auto& solutionLayers = pattern_->solutionLayers();
    const bool known = std::any_of(solutionLayers.begin(), solutionLayers.end(),
                                   [&](const auto& layer) { return layer.solutionName() == solutionName; });
    if (!known) {
        return;
    }
    // Printing and export drop every layer of the name, so every one is hidden.
    for (std::size_t l = 0; l < layerNames_.size(); ++l) {
        if (layerNames_[l] == solutionName) {
            for (const auto& layer : patternItemLayers_[l]) {
                layer->setVisible(!hidden);
            }
            layerHidden_[l] = hidden ? 1 : 0;
        }
    }
    if (hidden) {
        disabledLayers_.insert(solutionName);
    } else {
        disabledLayers_.erase(solutionName);
    }
    invalidateItemCache();
}

void PatternPreview::hideLayer(const std::string& solutionName) {
    setLayersHidden(solutionName, true);
}

void PatternPreview::showLayer(const std::string& solutionName) {
    setLayersHidden(solutionName, false);
}

void PatternPreview::updateDisplay() {
    layoutItemLayers();
    update();
}

// ---- Item cache -------------------------------------------------------------------------

void PatternPreview::invalidateItemCache() {
    itemCacheValid_ = false;
    pendingRedraws_.clear();
    update();
}

void PatternPreview::invalidateLayerIndex() {
    layerIndexValid_ = false;
    layerGridValid_ = false;
    invalidateItemCache();
}

void PatternPreview::ensureLayerIndex() {
    if (layerIndexValid_ && layerIndexSize_ == itemCache_.size()) {
        return;
    }
    if (!layerOrderValid_) {
        layerCount_ = 0;
        PreviewLayerPixels extent;
        for (const auto& list : patternItemLayers_) {
            layerCount_ += list.size();
            for (const auto& layer : list) {
                extent.add(layerRect(*layer));
            }
        }
        layerExtent_ = extent;
        layerOrderValid_ = true;
    }
    layerPixels_ = layerExtent_.within(itemCache_.size());
    if (!layerSegmentsValid_) {
        layerSegments_.reset(layerCount_);
        layerSegmentsValid_ = true;
    }
    layerIndexSize_ = itemCache_.size();
    layerIndexValid_ = true;
    // The grid is needed only to redraw around a few entries: made then.
    layerGridValid_ = false;
}

void PatternPreview::ensureLayerGrid() {
    ensureLayerIndex();
    if (layerGridValid_) {
        return;
    }
    layerIndex_.rebuild(
        entryStart_.back(), [this](std::size_t position) { return entryRect(position); },
        QSizeF(itemCache_.size()));
    layerGridValid_ = true;
}

void PatternPreview::ensureItemCache() {
    if (itemCacheValid_ && itemCache_.size() == size()) {
        redrawPendingLayers();
        return;
    }
    pendingRedraws_.clear();
    if (itemCache_.size() != size()) {
        itemCache_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        itemCache_.fill(Qt::transparent);
    } else {
        // Only where the items were painted is there anything to clear.
        clearPixels(itemCache_, paintedPixels_);
    }
    ensureLayerIndex();
    if (laidOutWith_) {
        stamps_.reset(laidOutWith_->scale, laidOutWith_->featureWidthInUnits);
    }
    QRect placedPixels;
    runOnPaintingThread([this, &placedPixels] { placedPixels = paintEveryLayer(); });
    paintedPixels_ = layerPixels_ | placedPixels;
    itemCacheValid_ = true;
}

QRect PatternPreview::paintEveryLayer() {
    QPainter painter(&itemCache_);
    VeltranePatterns::PatternItemLayerSequence sequence(painter, layerSegments_);
    PlacedPartTarget target(itemCache_, itemCache_.rect(), &sequence, nullptr);
    // The lists in the order ensureLayerIndex() laid them out. A solution
    // layer's items are shown and hidden together (setLayersHidden), so a
    // hidden list is passed over whole rather than each layer asked: one
    // scattered read less per item of a redraw.
    std::size_t position = 0;
    for (std::size_t l = 0; l < patternItemLayers_.size(); ++l) {
        const auto& list = patternItemLayers_[l];
        if (layerHidden_[l] != 0) {
            position += list.size();
            continue;
        }
        if (layerHasPlacedParts_[l] != 0) {
            // The layers and placed parts in the order of the list.
            const auto& entries = entriesOf(l);
            std::size_t k = 0;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries.wholeItem(i) == nullptr) {
                    paintPlacedPart(target, l, i, entryStart_[l] + i);
                } else if (k < list.size() && drawableItemsBefore_[l][i + 1] != drawableItemsBefore_[l][i]) {
                    sequence.paint(*list[k++], position++);
                }
            }
            continue;
        }
        // The layers some way ahead are fetched while this one is painted.
        constexpr std::size_t fetchedAhead = 16;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (k + fetchedAhead < list.size()) {
                list[k + fetchedAhead]->prefetchForPainting();
            }
            sequence.paint(*list[k], position++);
        }
    }
    return target.stamped | target.painted.within(itemCache_.size());
}

void PatternPreview::redrawAreas(const std::vector<QRectF>& areas) {
    // Print progress can step many times between two frames: the places are
    // redrawn once, when the view paints next.
    if (areas.empty() || !itemCacheValid_) {
        return;
    }
    pendingRedraws_.insert(pendingRedraws_.end(), areas.begin(), areas.end());
    // Past a share of all the entries, painting the cache afresh is cheaper.
    if (pendingRedraws_.size() > std::max(largestPartialRedraw, entryStart_.back() / 8)) {
        invalidateItemCache();
        return;
    }
    update();
}

void PatternPreview::redrawPendingLayers() {
    if (pendingRedraws_.empty()) {
        return;
    }
    ensureLayerGrid();
    QPainter painter(&itemCache_);
    PlacedPartTarget target(itemCache_, {}, nullptr, &painter);
    for (const QRectF& area : pendingRedraws_) {
        if (area.isEmpty()) {
            continue;
        }
        // The pixels a clip to the area keeps: its edges rounded to the
        // nearest pixel edge.
        const int left = qRound(area.left());
        const int top = qRound(area.top());
        const QRect pixels(left, top, qRound(area.right()) - left, qRound(area.bottom()) - top);
        paintedPixels_ |= (area & QRectF(itemCache_.rect())).toAlignedRect();
        painter.save();
        painter.setClipRect(pixels);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(pixels, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        target.clip = pixels;
        // Every visible entry under the area, in drawing order.
        for (const std::uint32_t position : layerIndex_.candidates(area)) {
            const auto [l, i] = entryAt(position);
            if (layerHidden_[l] != 0) {
                continue;
            }
            const std::optional<QRectF> rect = entryRect(position);
            if (!rect || !rect->intersects(area)) {
                continue;
            }
            if (entriesOf(l).wholeItem(i) == nullptr) {
                paintPlacedPart(target, l, i, position);
            } else {
                paintLayer(painter, *layerForPatternItem(static_cast<int>(l), static_cast<int>(i)));
            }
        }
        painter.restore();
    }
    paintedPixels_ |= target.stamped | target.painted.within(itemCache_.size());
    pendingRedraws_.clear();
}

// ---- Drawing --------------------------------------------------------------------------------

void PatternPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItemLayers();
}

void PatternPreview::paintEvent(QPaintEvent* /*event*/) {
    const double scale = calculatedScaleFactor();
    previouslyCalculatedScaleFactor_ = scale;
    const QPointF offset = calculatedOriginOffsetWithScaleFactor(scale);
    QPainter painter(this);
    paintBackground(painter, scale, offset);
    ensureItemCache();
    // Outside the painted pixels the cache is transparent, and painting a
    // transparent pixel over another leaves it as it was: only the painted
    // ones are composited, when they land on whole device pixels unscaled.
    const QTransform& device = painter.deviceTransform();
    const bool wholePixels = device.type() <= QTransform::TxTranslate &&
                             device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy());
    if (!wholePixels || paintedPixels_ == itemCache_.rect()) {
        painter.drawImage(0, 0, itemCache_);
    } else if (!paintedPixels_.isEmpty()) {
        painter.drawImage(paintedPixels_.topLeft(), itemCache_, paintedPixels_);
    }
}

void PatternPreview::paintBackground(QPainter& painter, double scale, QPointF offset) {
    const QRectF bounds = rect();
    QPen pen(Qt::black, 1.0);
    if (currentlyPrintingLayer_ < 0) {
        painter.fillRect(bounds, Qt::white);
    } else {
        painter.fillRect(bounds, backgroundColor());
        static const std::vector<VeltranePatterns::SolutionLayer> noLayers;
        const auto& solutionLayers = pattern_ ? pattern_->solutionLayers() : noLayers;
        if (currentlyPrintingLayer_ < static_cast<int>(solutionLayers.size())) {
            const auto& items =
                solutionLayers[static_cast<std::size_t>(currentlyPrintingLayer_)].patternItems();
            const auto current = static_cast<std::size_t>(currentlyPrintingItemInLayer_);
            const auto* whole = currentlyPrintingItemInLayer_ >= 0 && current < items.size()
                                    ? items.wholeItem(current)
                                    : nullptr;
            // Read from the list: a placed part is not made to be measured;
            // an empty entry has no box.
            if (currentlyPrintingItemInLayer_ >= 0 && current < items.size() &&
                (whole == nullptr || *whole)) {
                const auto limits = items.limits(current);
                const double left = limits.minX * scale + offset.x() - 20.0;
                const double top = limits.minY * scale + offset.y() - 20.0;
                const double right = limits.maxX * scale + offset.x() + 20.0;
                const double bottom = limits.maxY * scale + offset.y() + 20.0;
                painter.fillRect(QRectF(left, top, (limits.maxX - limits.minX) * scale + 40.0,
                                        (limits.maxY - limits.minY) * scale + 40.0),
                                 Qt::white);
                pen = QPen(QColor::fromRgbF(0.5F, 0.5F, 0.5F), 1.0);
                pen.setDashPattern({10.0, 10.0});
                pen.setDashOffset(0.0);
                painter.setPen(pen);
                painter.drawLine(QPointF(0.0, std::round(top)), QPointF(bounds.width(), std::round(top)));
                painter.drawLine(QPointF(0.0, std::round(bottom)),
                                 QPointF(bounds.width(), std::round(bottom)));
                painter.drawLine(QPointF(std::round(right), 0.0),
                                 QPointF(std::round(right), bounds.height()));
                painter.drawLine(QPointF(std::round(left), 0.0), QPointF(std::round(left), bounds.height()));
                pen.setStyle(Qt::SolidLine);
            }
        }
    }
    paintOutOfReachZones(painter, scale, offset);
    painter.setPen(pen);
    const QPointF centre(origin_.x * scale + offset.x(), origin_.y * scale + offset.y());
    painter.drawLine(centre - QPointF(10.0, 0.0), centre + QPointF(10.0, 0.0));
    painter.drawLine(centre - QPointF(0.0, 10.0), centre + QPointF(0.0, 10.0));
}

PatternPreview::OutOfReach PatternPreview::outOfReach() const {
    // Without a place to start from there is nothing to measure the reach by.
    if (!minimumLimitsForRobot_ || !maximumLimitsForRobot_ || !startingLocation_) {
        return {};
    }
    const double units = scalingFromUnitsToMicrons_;
    const Coordinate max = *maximumLimitsForRobot_ / units;
    const Coordinate min = *minimumLimitsForRobot_ / units;
    const Coordinate start = *startingLocation_ / units;
    // The view's lower left holds the pattern's least X and greatest Y, its
    // upper right the greatest X and least Y.
    return {.beyondMaximumX = upperRight_.x() + start.x > max.x,
            .belowMinimumX = min.x > lowerLeft_.x() + start.x,
            .belowMinimumY = min.y > upperRight_.y() + start.y,
            .beyondMaximumY = lowerLeft_.y() + start.y > max.y};
}

void PatternPreview::paintOutOfReachZones(QPainter& painter, double scale, QPointF offset) const {
    const OutOfReach out = outOfReach();
    if (!out.any()) {
        return;
    }
    const double units = scalingFromUnitsToMicrons_;
    const Coordinate max = *maximumLimitsForRobot_ / units;
    const Coordinate min = *minimumLimitsForRobot_ / units;
    const Coordinate start = *startingLocation_ / units;
    const QRectF bounds = rect();
    // The band edges are where the travel limits fall in the view once the
    // origin is placed at the starting location.
    if (out.beyondMaximumX) {
        const double x = (origin_.x + max.x - start.x) * scale + offset.x();
        painter.fillRect(QRectF(QPointF(x, 0.0), QPointF(bounds.width(), bounds.height())), outOfReachColour);
    }
    if (out.belowMinimumX) {
        const double x = (origin_.x + min.x - start.x) * scale + offset.x();
        painter.fillRect(QRectF(QPointF(0.0, 0.0), QPointF(x, bounds.height())), outOfReachColour);
    }
    if (out.belowMinimumY) {
        const double y = (origin_.y + min.y - start.y) * scale + offset.y();
        painter.fillRect(QRectF(QPointF(0.0, 0.0), QPointF(bounds.width(), y)), outOfReachColour);
    }
    if (out.beyondMaximumY) {
        const double y = (origin_.y + max.y - start.y) * scale + offset.y();
        painter.fillRect(QRectF(QPointF(0.0, y), QPointF(bounds.width(), bounds.height())), outOfReachColour);
    }
    paintOutOfReachLegend(painter);
}

void PatternPreview::paintOutOfReachLegend(QPainter& painter) const {
    // A swatch of the zones' colour and what it means, in the view's lower
    // left corner on a plate of the background.
    const QString text = QStringLiteral("Out of the positioner's reach from where it stands");
    const QFontMetrics metrics(painter.font());
    const int swatch = metrics.height();
    const QRect plate(6, height() - swatch - 14, swatch + 12 + metrics.horizontalAdvance(text) + 8,
                      swatch + 8);
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1.0));
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRect(plate);
    painter.fillRect(QRect(plate.left() + 4, plate.top() + 4, swatch, swatch), outOfReachColour);
    painter.setPen(Qt::black);
    painter.drawText(QRect(plate.left() + swatch + 12, plate.top() + 4, plate.width(), swatch),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

} // namespace Dotfield
