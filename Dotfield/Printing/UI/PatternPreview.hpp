#pragma once
// The pattern shown to scale in its document's window: one display layer per
// drawable item held whole, one list of layers per solution layer, y growing
// downwards. The parts of shared shapes placed at many places (the pads of a
// photoplot) have no layer each: they are painted from stamps of their
// shape's parts (PlacedPartStamps) at frames worked out from the list as
// they are painted, and their display state follows from the print progress
// alone, so a layer of a million parts keeps nothing per part.
// Behind the items the view paints the print progress (a grey background with
// a white box and dashed guides around the printing item), red bands where
// the positioner cannot reach from where it stands, and the origin cross.
//
// Items are painted from a cache made once per layout (scale, size, feature
// width, visibility); a progress step redraws only the places of the items
// whose state changed.
//
// Print progress arrives as indices in the pattern's own item lists, which
// hold pauses and placed parts too; the layer lists hold drawable items held
// whole only, so every index is mapped before it selects a layer.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include "Dotfield/Printing/Document/PatternPreviewTarget.hpp"
#include "Dotfield/Printing/UI/PreviewItemLayers.hpp"
#include "Dotfield/Printing/UI/PreviewLayerIndex.hpp"
#include "Dotfield/Printing/UI/PreviewLayerPixels.hpp"
#include "VeltranePatterns/Source/Drawing/PatternItemLayer.hpp"
#include "VeltranePatterns/Source/Drawing/PatternItemLayerSegments.hpp"
#include "VeltranePatterns/Source/Drawing/PlacedPartStamps.hpp"

namespace VeltranePatterns {
class PatternItemLayerSequence;
} // namespace VeltranePatterns

namespace Dotfield {

class PatternPreview : public QWidget, public PatternPreviewTarget {
    Q_OBJECT

  public:
    using Coordinate = VeltranePatterns::Coordinate;
    using PatternItemLayer = VeltranePatterns::PatternItemLayer;

    explicit PatternPreview(QWidget* parent = nullptr);
    ~PatternPreview() override;

    // ---- Fields -------------------------------------------------------------------------

    std::map<std::string, QColor> layerColorMap;

    std::set<std::string> disabledLayers() const override { return disabledLayers_; }
    QPointF lowerLeft() const { return lowerLeft_; }
    QPointF upperRight() const { return upperRight_; }
    void setLowerLeft(PreviewPoint point) override;
    void setUpperRight(PreviewPoint point) override;
    std::optional<Coordinate> startingLocation() const { return startingLocation_; }
    void setStartingLocation(std::optional<Coordinate> location) override { startingLocation_ = location; }
    const Coordinate& origin() const { return origin_; }
    void setOrigin(const Coordinate& origin) override { origin_ = origin; }
    void setMinimumLimitsForRobot(std::optional<Coordinate> limits) override {
        minimumLimitsForRobot_ = limits;
    }
    void setMaximumLimitsForRobot(std::optional<Coordinate> limits) override {
        maximumLimitsForRobot_ = limits;
    }
    const std::vector<PreviewItemLayers>& patternItemLayers() const { return patternItemLayers_; }
    const std::shared_ptr<const VeltranePatterns::Pattern>& pattern() const { return pattern_; }
    void setPattern(std::shared_ptr<const VeltranePatterns::Pattern> pattern) override {
        pattern_ = std::move(pattern);
    }
    double featureWidth() const { return featureWidth_; }
    void setFeatureWidth(double featureWidth) override { featureWidth_ = featureWidth; }
    double scalingFromUnitsToMicrons() const { return scalingFromUnitsToMicrons_; }
    void setScalingFromUnitsToMicrons(double scaling) override { scalingFromUnitsToMicrons_ = scaling; }
    const PatternItemLayer* previouslySelectedLayer() const { return previouslySelectedLayer_; }
    int currentlyPrintingLayer() const { return currentlyPrintingLayer_; }
    void setCurrentlyPrintingLayer(int layer) { currentlyPrintingLayer_ = layer; }
    int currentlyPrintingItemInLayer() const { return currentlyPrintingItemInLayer_; }
    // Marks the item printing; set the layer first.
    void setCurrentlyPrintingItemInLayer(int item);
    QColor backgroundColor() const { return QColor::fromRgbF(0.92F, 0.92F, 0.92F, 1.0F); }

    // ---- Operations -----------------------------------------------------------------------

    // Points per pattern unit; widens a flat extent to a square one first.
    double calculatedScaleFactor();
    QPointF calculatedOriginOffsetWithScaleFactor(double scaleFactor) const;
    void rebuildPatternItemLayers() override;
    void layoutItemLayers();
    void highlightCurrentlyPrintingItem();
    void simulatePrintingUpToLayer(int layer, int item) override;
    void setCurrentlyPrinting(int layer, int item) override {
        setCurrentlyPrintingLayer(layer);
        setCurrentlyPrintingItemInLayer(item);
    }
    void hideLayer(const std::string& solutionName) override;
    void showLayer(const std::string& solutionName) override;
    void updateDisplay() override;
    void setNeedsDisplay() override { update(); }

    // The item layer of an item of the pattern (indices in its lists), or none
    // for a pause, a placed part or an index out of range.
    PatternItemLayer* layerForPatternItem(int layer, int item) const;

    // Which sides of the pattern leave the positioner's reach from the
    // starting location, the pattern's origin placed there: the zones painted
    // red. None without the travel limits or a starting location.
    struct OutOfReach {
        bool beyondMaximumX = false;
        bool belowMinimumX = false;
        bool belowMinimumY = false;
        bool beyondMaximumY = false;
        bool any() const { return beyondMaximumX || belowMinimumX || belowMinimumY || beyondMaximumY; }
    };
    OutOfReach outOfReach() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Above this many state changes a step redraws the whole cache.
    static constexpr std::size_t largestPartialRedraw = 64;
    // Where the layer lies in the view.
    static QRectF layerRect(const PatternItemLayer& layer);
    // Paints the layer at its position through the painter, as the layer paints itself.
    static void paintLayer(QPainter& painter, PatternItemLayer& layer);

    double featureWidthInUnits() const { return featureWidth_ / scalingFromUnitsToMicrons_; }
    // The number of drawable items before the pattern item (item index in the
    // pattern's list), i.e. its index in the layer list when it draws.
    int drawableItemsBefore(int layer, int item) const;
    void paintBackground(QPainter& painter, double scale, QPointF offset);
    void paintOutOfReachZones(QPainter& painter, double scale, QPointF offset) const;
    // The key to the zones' colour, painted with them.
    void paintOutOfReachLegend(QPainter& painter) const;
    void setLayersHidden(const std::string& solutionName, bool hidden);
    // The cache is painted afresh at the next paint; the index of where the
    // layers lie is kept unless the layers moved (invalidateLayerIndex).
    void invalidateItemCache();
    void invalidateLayerIndex();
    // The layers in drawing order, the pixels they may paint and what each
    // draws; the grid of where they lie.
    void ensureLayerIndex();
    void ensureLayerGrid();
    void ensureItemCache();
    // Paints every visible layer and placed part into the cleared cache;
    // answers the pixels the placed parts may have painted.
    QRect paintEveryLayer();
    // Marks the places whose items' states changed for redrawing in the
    // cache at the next paint.
    void redrawAreas(const std::vector<QRectF>& areas);
    void redrawPendingLayers();
    void setLayerState(PatternItemLayer& layer, VeltranePatterns::DisplayState state,
                       std::vector<QRectF>& changed);

    // Where the print progress stands among the entries of every solution
    // layer, one after another: the placed parts before it are shown
    // printed, the one at it selected when it marks an entry.
    struct EntryProgress {
        std::size_t position = 0;
        bool selects = false;
    };
    EntryProgress entryProgress() const;
    VeltranePatterns::DisplayState placedPartState(std::size_t position) const;
    // Adds the places of the placed parts whose states differ between the
    // progress shown and the progress now; false when they are too many to
    // redraw one by one.
    bool gatherPlacedPartChanges(std::vector<QRectF>& changed);
    // The solution layer and index in its list of an entry position.
    std::pair<std::size_t, std::size_t> entryAt(std::size_t position) const;
    const VeltranePatterns::PatternItemList& entriesOf(std::size_t layer) const;
    // The frame of a placed part where the layers are laid out now.
    VeltranePatterns::DrawingRect placedPartFrame(const VeltranePatterns::PatternItemList& list,
                                                  std::size_t index) const;
    // The rectangle of the entry at the position, none when it does not draw.
    std::optional<QRectF> entryRect(std::size_t position) const;
    // Where a placed part is painted: through the sequence of a full paint of the
    // cache, or through the painter of a redraw, clipped.
    struct PlacedPartTarget {
        PlacedPartTarget(QImage& image, const QRect& clip,
                         VeltranePatterns::PatternItemLayerSequence* sequence, QPainter* painter)
            : pixels(image), clip(clip), sequence(sequence), painter(painter) {}

        VeltranePatterns::PlacedPartStamps::Target pixels;
        QRect clip;
        VeltranePatterns::PatternItemLayerSequence* sequence;
        QPainter* painter;
        // The pixels the stamps may have changed, and where the parts painted
        // as layers lie.
        QRect stamped;
        PreviewLayerPixels painted;
    };
    // Paints the placed part at the position onto the cache through the
    // sequence (the painter's layers), or within the clip through the painter.
    void paintPlacedPart(PlacedPartTarget& target, std::size_t layer, std::size_t index,
                         std::size_t position);

    // What the layers' frames were last made from, compared exactly.
    struct LayerLayout {
        double scale = 0.0;
        double offsetX = 0.0;
        double offsetY = 0.0;
        double featureWidthInUnits = 0.0;
        bool operator==(const LayerLayout&) const = default;
    };

    std::set<std::string> disabledLayers_;
    QPointF lowerLeft_;
    QPointF upperRight_;
    std::optional<Coordinate> startingLocation_;
    Coordinate origin_;
    std::optional<Coordinate> minimumLimitsForRobot_;
    std::optional<Coordinate> maximumLimitsForRobot_;
    std::vector<PreviewItemLayers> patternItemLayers_;
    // The drawable views of the items the layers show, which the layers share.
    struct ShownDrawables;
    std::shared_ptr<ShownDrawables> drawables_;
    std::optional<LayerLayout> laidOutWith_;
    // Per solution layer, the number of layers before each pattern item;
    // one entry more than the layer has items, or none when no item of the
    // layer is held whole.
    std::vector<std::vector<int>> drawableItemsBefore_;
    std::vector<std::string> layerNames_;
    // Per solution layer, whether it is hidden and whether it has placed parts.
    std::vector<char> layerHidden_;
    std::vector<char> layerHasPlacedParts_;
    // The position of each solution layer's first entry among all entries,
    // and one past the last (no entries before a pattern is shown).
    std::vector<std::size_t> entryStart_ = std::vector<std::size_t>(1, 0);
    // The pattern the layers were built from: its lists hold the placed
    // parts, read as they are painted, whatever pattern is set meanwhile.
    std::shared_ptr<const VeltranePatterns::Pattern> shownPattern_;
    // The progress the placed parts were last shown at.
    EntryProgress shownProgress_;
    VeltranePatterns::PlacedPartStamps stamps_;
    std::shared_ptr<const VeltranePatterns::Pattern> pattern_;
    double featureWidth_ = 50.0;
    double scalingFromUnitsToMicrons_ = 1.0;
    PatternItemLayer* previouslySelectedLayer_ = nullptr;
    int currentlyPrintingLayer_ = -1;
    int currentlyPrintingItemInLayer_ = -1;
    std::optional<double> previouslyCalculatedScaleFactor_;

    QImage itemCache_;
    // The cache's pixels that items may have been painted on since it was
    // last cleared; every other pixel is transparent.
    QRect paintedPixels_;
    bool itemCacheValid_ = false;
    // How many layers there are and the extent of where they lie, kept until
    // the layers are rebuilt; a layout gathers the extent anew.
    std::size_t layerCount_ = 0;
    PreviewLayerPixels layerExtent_;
    bool layerOrderValid_ = false;
    // The grid of where the entries lie (their positions among all
    // entries), kept across repaints of the cache until the layers are
    // rebuilt or laid out again.
    PreviewLayerIndex layerIndex_;
    // What the full paints found each layer's item draws, apart from its
    // place and scale: kept while the layers move and change scale or feature
    // width, forgotten when they are rebuilt.
    VeltranePatterns::PatternItemLayerSegments layerSegments_;
    bool layerSegmentsValid_ = false;
    bool layerIndexValid_ = false;
    bool layerGridValid_ = false;
    QSize layerIndexSize_;
    // The cache's pixels the layers may paint, kept with the index.
    QRect layerPixels_;
    std::vector<QRectF> pendingRedraws_;
};

} // namespace Dotfield
