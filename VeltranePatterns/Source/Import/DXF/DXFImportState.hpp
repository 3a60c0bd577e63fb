#pragma once
// What a DXF import collects while the parser reports: the items of each layer
// name in order of first use, and the bounds of everything filed.
//
// A drawing of a hundred thousand entities gives a few hundred thousand small
// items, and what they take is most of what the import holds: lines, arcs,
// points and pie slices are therefore made side by side in blocks
// (itemBlocks) instead of one allocation each.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Limits.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFNames.hpp"
#include "VeltranePatterns/Source/Import/LeftOutItems.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"
#include "VeltranePatterns/Source/Items/PatternItemBlocks.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"

namespace VeltranePatterns {

// The most vertices the hatches of one import take together, in the rings
// their loops are followed in and the pieces they are cut into: some
// hundreds of megabytes and seconds (8,000 concentric circles of a few
// millimetres, filled ring by ring, take about a million in rings and two in
// pieces). Past them a hatch is left out and told, so that no file of
// hatches (thousands of circles, loops over one another) takes time and
// memory without bound.
inline constexpr std::size_t mostImportHatchVertices = 4'000'000;

// The most vertices the rings of one hatch take: cutting them into pieces
// costs the region sweep some 200 bytes a vertex, so a hatch whose rings pass
// this is left out before they are made.
inline constexpr std::size_t mostHatchRingVertices = 1'500'000;

// The kinds of item a DXF import makes in blocks; polygons, which hand
// themselves back, are made one by one.
using DXFItemBlocks = PatternItemBlocks<Line, Arc, ArcFill, Point>;

class DXFImportState {
  public:
    struct Layer {
        std::string name;
        std::vector<PatternItemPtr> items;
    };

    // Moves the items to the end of the layer the drawing names so, leaving
    // the list empty with its room for the next entity's; a new name becomes
    // the last layer, also when no item comes with it, under the name
    // layerNames gives it.
    void file(const std::string& layerName, std::vector<PatternItemPtr>& items);
    // Where the import makes its lines, arcs, pie slices and points.
    DXFItemBlocks& itemBlocks() { return itemBlocks_; }
    // What was changed in the drawing's layer names to make them names a
    // pattern keeps, one line per name.
    std::vector<std::string> layerNameNotes() const { return layerNames_.notes(); }

    // Widens the bounds by the box.
    void widen(const Limits& box);

    // False for a box with a bound that is not a finite number: whatever has it
    // must not reach the pattern's limits or the positioner.
    static bool isFinite(const Limits& box);

    // Notes an ellipse or a spline that gave no item, for the summary.
    void noteEllipseNotImported() { ++ellipsesNotImported_; }
    void noteSplinesNotImported(std::size_t count) { splinesNotImported_ += count; }
    // Notes records of a kind that cannot be printed, by the kind's names for one and for many.
    void noteNotImported(std::size_t count, std::string one, std::string many);
    // Notes a hatched area whose outline could not be cut into pieces that fill it.
    void noteHatchAreaNotFilled() { ++hatchAreasNotFilled_; }
    // Notes a solid whose outline gave no piece that can be printed.
    void noteSolidNotFilled() { ++solidsNotFilled_; }
    // Notes a solid or hatched area left out because its outline encloses no area.
    void noteOutlineWithoutArea() { ++outlinesWithoutArea_; }
    // The number of the next hatch, counted from 1 in the order read, for
    // the notes that name one.
    std::size_t nextHatchNumber() { return ++hatchesRead_; }
    // What is left of the vertices the hatches of one import may take: the
    // rings their loops are followed in and the pieces they are cut into.
    std::size_t hatchVerticesLeft() const { return hatchVerticesLeft_; }
    void takeHatchVertices(std::size_t count) { hatchVerticesLeft_ -= std::min(count, hatchVerticesLeft_); }
    // Notes a hatch left out because filling it would take more than an
    // import allows; the note names the first by its number, its layer and
    // its loops, and counts the others.
    void noteHatchTooLarge(std::size_t number, const std::string& layerName, std::size_t loops);
    // Notes an entity left out because a bound of its box lies beyond the
    // range of numbers (see isFinite).
    void noteBeyondRange() { ++entitiesBeyondRange_; }
    // Notes an entity or hatch left out because an item it would make is
    // unsound: one with a value that is no finite number reaches beyond the
    // range of numbers, as noteBeyondRange tells it.
    void noteUnsoundItem(const UnsoundPatternItem& unsound) {
        if (unsound.rule() == ItemRule::finiteNumber) {
            noteBeyondRange();
        } else {
            unsoundItems_.note(unsound);
        }
    }
    // One line per kind of entity that gave no item, with its count
    // ("56 ellipses were not imported"); none when every entity was imported.
    std::vector<std::string> summaryLines() const;

    // What the operator is told about the reading, one line per kind of
    // thing left out or unreadable, in the order printed.
    std::vector<std::string> notes;
    // Why nothing could be read, when values that are no numbers explain it:
    // "values that are not DXF numbers, first on line 18: \"0,5\"".
    std::optional<std::string> unreadableNumbers;

    // Whether the file had the section structure of a DXF in text form.
    bool isTextDXF = false;
    // The drawing unit the header gives ($INSUNITS), when it gives one.
    std::optional<std::int64_t> drawingUnits;
    // The number of items filed in every layer together.
    std::size_t itemCount() const;

    const std::vector<Layer>& layers() const { return layers_; }
    // The layers, moved out; the state holds none afterwards.
    std::vector<Layer> takeLayers();
    // The bounds so far; 0 on every axis that nothing has widened.
    Limits bounds() const;

  private:
    std::vector<Layer> layers_;
    DXFItemBlocks itemBlocks_;
    // By the name the drawing gives.
    std::unordered_map<std::string, std::size_t> layerIndex_;
    DXFNames layerNames_{"layer"};
    std::optional<Limits> bounds_;
    struct LeftOut {
        std::size_t count;
        std::string one;
        std::string many;
    };
    std::size_t ellipsesNotImported_ = 0;
    std::size_t splinesNotImported_ = 0;
    std::size_t hatchAreasNotFilled_ = 0;
    std::size_t solidsNotFilled_ = 0;
    std::size_t outlinesWithoutArea_ = 0;
    std::size_t entitiesBeyondRange_ = 0;
    LeftOutItems unsoundItems_;
    std::size_t hatchesRead_ = 0;
    std::size_t hatchVerticesLeft_ = mostImportHatchVertices;
    std::size_t hatchesTooLarge_ = 0;
    std::string firstHatchTooLarge_;
    std::vector<LeftOut> otherKindsNotImported_;
};

// The name of a DXF drawing unit code ($INSUNITS): "inches" for 1 and so on.
std::string dxfUnitName(std::int64_t code);

} // namespace VeltranePatterns
