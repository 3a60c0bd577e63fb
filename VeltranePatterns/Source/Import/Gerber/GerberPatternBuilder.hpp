#pragma once
// Collects what a Gerber parser reports into the pieces of a pattern: the
// length unit the file declares last, the items of each drawing command, mirrored
// about the x axis, and the box those items cover.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Limits.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberDrawingCommand.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberMacroOutlineParts.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberPolygonArena.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberRepeatedBlock.hpp"
#include "VeltranePatterns/Source/Import/LeftOutItems.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/Source/Items/Fill.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"
#include "VeltranePatterns/Source/Items/PatternItemBlocks.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/Pattern/PatternItemList.hpp"
#include "VeltranePatterns/Source/ToolPaths/OrderedRegionFills.hpp"
#include "Zovudidova/Units.hpp"

namespace VeltranePatterns {

// One way the copies of a repeated block's arc are made (the builder's own).
struct GerberArcVariant;

// The shapes of the commands that gave no item, for the import's notes.
struct GerberUnprintedShapes {
    // Regions whose outlines enclose an area that could not be filled.
    std::size_t refusedRegions = 0;
    // Outlines of macro flashes (outline and polygon primitives) that gave no
    // piece that can be printed, one per flash.
    std::size_t macroOutlines = 0;
    // Regions and outlines of macro flashes that enclose no area (their
    // corners all on one line, or too near one another for an area between
    // them to be a number), one per flash: they gave no item.
    std::size_t outlinesWithoutArea = 0;
    // Flashes of rectangles and obrounds without area (a side of 0): they
    // cover nothing and gave no item.
    std::size_t padsWithoutArea = 0;
    // Commands whose coordinates or sizes lie beyond the range of numbers (a
    // step and repeat or an arc's centre offsets can take them there): no box
    // can be measured around them.
    std::size_t beyondRange = 0;
};

// The box of a command's items, each item's box taken once; none for no items.
struct GerberItemsBox {
    // False when an item's box lies beyond the range of numbers.
    bool finite = true;
    std::optional<Limits> box;
};

// The kinds of item a command's stroke or flash becomes, made in blocks, and
// the polygons of flashed pads, made in chunks: a photoplot may give hundreds
// of thousands of them.
class GerberItemBlocks : public PatternItemBlocks<Line, Arc, ArcFill, Fill, Point> {
  public:
    GerberPolygonArena polygons;
};

class GerberPatternBuilder {
  public:
    // An aperture other than a macro as bytes: its kind and its numbers.
    using ApertureName = std::array<char, 32>;

    // A unit declaration; the last one wins. Numbers are never converted.
    void lengthUnitChanged(Zovudidova::DistanceUnit unit) { lengthUnit_ = unit; }
    // One drawing command, mirrored and turned into its items appended to the
    // items: one for a line, an arc or a flash of a circle, a rectangle or a
    // polygon; three for an obround's flash (one if it is round); one per
    // primitive part of a macro flash and one per convex part of a region.
    // Regions are filled on worker threads meanwhile, and the items of macro
    // flashes are made only when the builder finishes, once the parser has
    // counted what all of them would cost (a file that asks too much is
    // refused before any is made): their items, and what they add to the box
    // and to the counts of shapes not printed, are there once the builder
    // finishes.
    void addDrawingCommand(GerberDrawingCommand command);
    // A step and repeat's block with its copies, in its place among the
    // commands: each copy's commands as addDrawingCommand takes them, moved
    // by the copy's offset; but each run of lines in the block is one shape
    // of those lines, placed at every copy where each of its lines is, bit
    // for bit, the line the command moved there gives (the others' lines are
    // made as the commands come).
    void addRepeatedBlock(const GerberRepeatedBlock& block);
    // Waits for the regions' fills, makes the macro flashes' items and puts
    // them all in their commands' places; the results below are whole after this.
    void finish();

    // Millimetres until the file declares a unit.
    Zovudidova::DistanceUnit lengthUnit() const { return lengthUnit_; }
    // The items in the order of the commands, once the builder finishes:
    // each flash of a macro whose parts stand where it is flashed is its
    // macro's shape placed there.
    const PatternItemList& items() const { return list_; }
    // Hands the items over, leaving the builder without any.
    PatternItemList takeItems() { return std::exchange(list_, {}); }
    // The box covering the whole extent of every item (a flashed pad's shape,
    // not just its centre); six zeros when there is no item.
    Limits limits() const { return limits_.value_or(Limits{}); }
    // The regions whose outlines enclose an area that could not be filled:
    // they gave no item.
    std::size_t refusedRegions() const { return unprinted_.refusedRegions; }
    // The outlines of macro flashes that gave no item though they enclose an
    // area, one per flash.
    std::size_t unprintedMacroOutlines() const { return unprinted_.macroOutlines; }
    // The regions and outlines of macro flashes that enclose no area.
    std::size_t outlinesWithoutArea() const { return unprinted_.outlinesWithoutArea; }
    // The flashes of rectangles and obrounds that gave no item as they have no area.
    std::size_t padsWithoutArea() const { return unprinted_.padsWithoutArea; }
    // The commands that gave no item because they lie beyond the range of numbers.
    std::size_t commandsBeyondRange() const { return unprinted_.beyondRange; }
    // The commands that gave no item because an item they would make is
    // unsound (ItemSoundness): a pad too large for its angles, say.
    const LeftOutItems& unsoundItems() const { return unsound_; }

  private:
    // Counts a command left out because an item it would make is unsound.
    void leaveOut(const UnsoundPatternItem& unsound);

    // A macro flash kept for finish(), mirrored: its place, among the list's
    // places from the start (a million flashes kept their places and shapes
    // beside the list's places, 40 bytes each, grown by doubling), and its
    // macro's shapes, one of macroFlashShapes_.
    struct MacroFlash {
        std::uint32_t place;
        std::uint32_t shapes;
    };
    // Commands whose items finish() makes or collects: how many items came
    // before them, how many such commands in a row, and whether they are
    // regions (the next of the fills), macro flashes (the next of the macro
    // flashes), or other flashes or copies of a repeated run of strokes (the
    // next of the list's placements, an aperture's shape or a run's placed
    // at the flash or the copy's offset, mirrored). A repeated block's copies
    // are a few such rows, not one for each copy.
    enum class DeferredKind : std::uint8_t { region, macroFlash, apertureFlash, lineRunCopy };
    struct Deferred {
        std::size_t place;
        std::uint32_t count;
        DeferredKind kind;
    };
    void defer(DeferredKind kind);

    void include(const Limits& box);
    // A copy of an arc of a repeated block placed as one of the arc's shapes
    // (made the first time a copy needs it): the shape and the box of the
    // copy's curve; nullopt where the copy's arc must be made as its command
    // makes it.
    struct PlacedArc {
        std::uint32_t shape;
        Limits box;
    };
    std::optional<PlacedArc> placedArcCopy(const GerberDrawingCommand::Arc& arc,
                                           std::vector<GerberArcVariant>& variants, const Coordinate& offset,
                                           const Coordinate& place);
    // Appends a macro flash to the list: its macro's shape placed at it, or
    // its items made where a part does not stand there.
    void appendMacroFlash(PatternItemList::Builder& list, const MacroFlash& flash,
                          std::vector<PatternItemPtr>& scratch);
    // Places a flash of an aperture other than a macro in the list being
    // made, its place among the items taken in finish(), where its items are
    // kinds a shared shape holds (or counts it beyond range where its box is
    // not finite); false for any other command.
    bool deferApertureFlash(const GerberDrawingCommand& command);
    // The number in the list of one of the shapes (an aperture's or a run's),
    // added to the list when first placed; inLists keeps each one's number.
    std::uint32_t shapeInList(const std::vector<SharedShapePtr>& shapes, std::vector<std::uint32_t>& inLists,
                              std::uint32_t shape);
    // Measures the items from the first on; drops them and counts the command
    // beyond range when a box is not a number, includes their box otherwise.
    void includeItemsFrom(std::vector<PatternItemPtr>& items, std::size_t first);
    // The same with the items' box already measured.
    void include(std::vector<PatternItemPtr>& items, std::size_t first, const GerberItemsBox& made);

    Zovudidova::DistanceUnit lengthUnit_ = Zovudidova::DistanceUnit::millimeters;
    GerberItemBlocks blocks_;
    std::vector<PatternItemPtr> items_;
    std::optional<Limits> limits_;
    GerberUnprintedShapes unprinted_;
    LeftOutItems unsound_;
    GerberMacroOutlineParts macroParts_;
    OrderedRegionFills fills_;
    // The regions given to the fills and the macro flashes, in command order.
    std::vector<Deferred> deferred_;
    std::size_t regionsFilling_ = 0;
    std::vector<MacroFlash> macroFlashes_;
    std::vector<std::shared_ptr<const GerberApertureTemplate::MacroShapes>> macroFlashShapes_;
    std::unordered_map<const GerberApertureTemplate::MacroShapes*, std::uint32_t> macroFlashShapeNumbers_;
    // The shape in the list of each macro flashed so far.
    std::unordered_map<const GerberApertureTemplate::MacroShapes*, std::uint32_t> macroShapes_;
    // The shape of each aperture other than a macro flashed so far (named by
    // its kind and its numbers' bits), about the origin, or null where its
    // items are of a kind a shared shape does not hold.
    std::vector<SharedShapePtr> apertureShapes_;
    std::vector<std::uint32_t> apertureShapesInList_;
    struct ApertureNameHash {
        std::size_t operator()(const ApertureName& name) const {
            return std::hash<std::string_view>()(std::string_view(name.data(), name.size()));
        }
    };
    std::unordered_map<ApertureName, std::uint32_t, ApertureNameHash> apertureShapeNumbers_;
    // The shapes of the runs of strokes of repeated blocks.
    std::vector<SharedShapePtr> lineRunShapes_;
    std::vector<std::uint32_t> lineRunShapesInList_;
    // The list being made: the placements of flashes and copies as they
    // come, held once, in their final form; finish() adds the items and
    // entries in command order.
    PatternItemList::Builder placed_;
    PatternItemList list_;
};

// Appends the items a mirrored command becomes: a line for a line and an arc
// for an arc (their widths are not printed); for a flash, a ring fill for a
// circle, a rectangular fill for a rectangle, a rectangular fill between two
// half-disc fills for an obround, a polygon for a regular polygon (a point for
// one of no size or of a vertex count that cannot be printed), and for a macro
// a disc fill per circle and convex polygons per outline; convex polygons for
// a region. Holes other than a circle's are not printed. A region that could
// not be filled, and a macro's outline that gives no piece, give no item and
// are counted in unprinted, when given. Items of the kinds of GerberItemBlocks,
// and the polygons of flashes, are made in the blocks given; the convex parts of macro outlines are kept
// in macroParts for the next flash of the same macro, when given.
void appendPatternItemsFromGerberCommand(GerberItemBlocks& blocks, const GerberDrawingCommand& command,
                                         std::vector<PatternItemPtr>& items,
                                         GerberUnprintedShapes* unprinted = nullptr,
                                         GerberMacroOutlineParts* macroParts = nullptr);

} // namespace VeltranePatterns
