#include "VeltranePatterns/Source/Import/Gerber/GerberPatternBuilder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <span>

#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/Source/Items/Fill.hpp"
#include "VeltranePatterns/Source/Items/Line.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/Items/RotationalDirection.hpp"
#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"
#include "Zovudidova/Quantity.hpp"

namespace VeltranePatterns {

namespace {

constexpr double gerberPi = 3.141592653589793;

// A rectangle of the given size centred on the location, its passes along the
// longer side; a square is filled vertically. None for a rectangle without
// area (a side of 0, or too fine for its place to keep): it would cover
// nothing, so it is neither printed nor drawn, and a pattern file would not
// keep it.
PatternItemPtr centredRectangleFill(GerberItemBlocks& blocks, const Coordinate& location, double width,
                                    double height) {
    const Coordinate corner{location.x - width * 0.5, location.y - height * 0.5, location.z};
    const auto fillType = width > height ? Fill::FillType::horizontal : Fill::FillType::vertical;
    const FillDimensions extents = extentsThroughFarCorner(corner, {width, height, 0.0});
    if (extents.width == 0.0 || extents.height == 0.0) {
        return nullptr;
    }
    return blocks.make<Fill>(corner, extents, fillType);
}

// Whether the item is a fill whose extents, moved to the place, give no area
// there: the far corner there rounds onto the corner along a side.
bool fillWithoutAreaAt(const PatternItem& item, const Coordinate& place) {
    if (item.kind() != PatternItemKind::fill) {
        return false;
    }
    const auto& fill = static_cast<const Fill&>(item);
    const FillDimensions extents =
        extentsThroughFarCorner(SharedShape::moved(fill.startingCoordinate(), place), fill.dimensions());
    return extents.width == 0.0 || extents.height == 0.0;
}

// Appends the item, if there is one.
void appendItem(PatternItemPtr item, std::vector<PatternItemPtr>& items) {
    if (item) {
        items.push_back(std::move(item));
    }
}

// The part of a disc between the two angles in degrees, clockwise items
// running toward increasing angles.
PatternItemPtr discSector(GerberItemBlocks& blocks, const Coordinate& center, double insideRadius,
                          double outsideRadius, double fromDegrees, double toDegrees) {
    return blocks.make<ArcFill>(insideRadius, outsideRadius, center, Zovudidova::degrees(fromDegrees),
                                Zovudidova::degrees(toDegrees), RotationalDirection::clockwise);
}

// An obround: the rectangle between the centres of its round ends and a half
// disc on each of those ends; a round one is a disc. One without width or
// height has no area and gives nothing; a rectangle between the ends too
// short to keep is left to the half discs, which meet there.
void appendObround(GerberItemBlocks& blocks, const Coordinate& location, double width, double height,
                   std::vector<PatternItemPtr>& items) {
    const double radius = std::min(width, height) * 0.5;
    if (!(radius > 0.0)) {
        appendItem(centredRectangleFill(blocks, location, width, height), items);
        return;
    }
    if (width == height) {
        items.push_back(discSector(blocks, location, 0.0, radius, 0.0, 360.0));
        return;
    }
    if (width > height) {
        const double half = (width - height) * 0.5;
        items.push_back(
            discSector(blocks, {location.x - half, location.y, location.z}, 0.0, radius, 90.0, 270.0));
        appendItem(centredRectangleFill(blocks, location, width - height, height), items);
        items.push_back(
            discSector(blocks, {location.x + half, location.y, location.z}, 0.0, radius, 270.0, 450.0));
        return;
    }
    const double half = (height - width) * 0.5;
    items.push_back(
        discSector(blocks, {location.x, location.y - half, location.z}, 0.0, radius, 180.0, 360.0));
    appendItem(centredRectangleFill(blocks, location, width, height - width), items);
    items.push_back(discSector(blocks, {location.x, location.y + half, location.z}, 0.0, radius, 0.0, 180.0));
}

// A regular polygon about the location of the mirrored flash: its vertices at
// the rotation and the equal steps after it in the file's axes, mirrored like
// the flash. A polygon of no size, or of a vertex count that cannot be printed
// (which the parser notes), is a point.
PatternItemPtr regularPolygon(GerberItemBlocks& blocks, const Coordinate& location,
                              const GerberApertureTemplate::Polygon& polygon) {
    const double radius = polygon.outerDiameter * 0.5;
    if (!polygon.hasPrintableVertexCount() || !(radius > 0.0)) {
        return blocks.make<Point>(location, Zovudidova::milliseconds(0.0));
    }
    const auto count = static_cast<std::size_t>(polygon.numberOfVertices);
    std::vector<Coordinate> points(count);
    const double first = polygon.rotationInDegrees * gerberPi / 180.0;
    for (std::size_t k = 0; k < count; ++k) {
        const double angle = first + 2.0 * gerberPi * static_cast<double>(k) / static_cast<double>(count);
        points[k] = {location.x + radius * std::cos(angle), location.y - radius * std::sin(angle),
                     location.z};
    }
    return blocks.polygons.make(std::move(points));
}

bool hasFiniteBounds(const Limits& box) {
    return std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
           std::isfinite(box.maxY) && std::isfinite(box.minZ) && std::isfinite(box.maxZ);
}

// Widens the box so that it holds the other one, whichever way round the other's
// bounds lie on each axis.
void widen(Limits& limits, const Limits& other) {
    limits.minX = std::min({limits.minX, other.minX, other.maxX});
    limits.maxX = std::max({limits.maxX, other.minX, other.maxX});
    limits.minY = std::min({limits.minY, other.minY, other.maxY});
    limits.maxY = std::max({limits.maxY, other.minY, other.maxY});
    limits.minZ = std::min({limits.minZ, other.minZ, other.maxZ});
    limits.maxZ = std::max({limits.maxZ, other.minZ, other.maxZ});
}

using ItemsBox = GerberItemsBox;

// Widens the items' box by one more item's box.
void addBox(ItemsBox& result, const Limits& box) {
    if (!result.finite) {
        return;
    }
    if (!hasFiniteBounds(box)) {
        result = {false, std::nullopt};
        return;
    }
    if (!result.box) {
        result.box = box;
    }
    widen(*result.box, box);
}

// A macro part's box at the origin moved to a flash: rounding keeps the
// order of the sums, so it is the box of the part's points moved.
Limits boxMovedTo(const Limits& at, const Coordinate& location) {
    return {location.x + at.minX, location.x + at.maxX, location.y + at.minY,
            location.y + at.maxY, location.z,           location.z};
}

ItemsBox boxOfItems(std::span<const PatternItemPtr> items) {
    ItemsBox result;
    for (const PatternItemPtr& item : items) {
        addBox(result, item->limits());
    }
    return result;
}

// The pieces of a macro flash's outlines: the parts of each outline about the
// macro's origin, each moved to the flash and read again, so that every piece
// stands as a strictly convex polygon at its own place too. Each piece's box
// widens the box: a part that stands where it is moved to has its box at the
// origin moved with it.
void appendMacroOutlineItems(GerberItemBlocks& blocks, const GerberMacroParts& parts,
                             const Coordinate& location, std::vector<PatternItemPtr>& items,
                             GerberUnprintedShapes* unprinted, ItemsBox& box) {
    for (std::size_t o = 0; o < parts.outlines.size(); ++o) {
        const RegionPieces& outline = parts.outlines[o];
        bool refused = outline.refused;
        std::size_t made = 0;
        for (std::size_t k = 0; k < outline.pieces.size(); ++k) {
            const std::vector<Coordinate>& part = outline.pieces[k];
            std::vector<Coordinate> placed;
            placed.reserve(part.size());
            for (const Coordinate& p : part) {
                placed.push_back({location.x + p.x, location.y + p.y, location.z});
            }
            // Nearly always the part stands where it is moved to, as it stood
            // at the origin; only rounding can make it read otherwise.
            if (standsWhole(placed)) {
                items.push_back(blocks.polygons.make(std::move(placed)));
                ++made;
                addBox(box, boxMovedTo(parts.boxes[o][k], location));
                continue;
            }
            FilledRegion pieces = convexPolygonsForOutline(placed);
            refused = refused || pieces.refused;
            made += pieces.polygons.size();
            for (PatternItemPtr& piece : pieces.polygons) {
                addBox(box, piece->limits());
                items.push_back(std::move(piece));
            }
        }
        if (made == 0 && unprinted != nullptr) {
            ++(refused ? unprinted->macroOutlines : unprinted->outlinesWithoutArea);
        }
    }
}

// A disc fill per circle of the macro and convex polygons per outline, about
// the mirrored flash's location; the box of the items made, as boxOfItems
// measures it.
ItemsBox appendMacroFlashItems(GerberItemBlocks& blocks, const Coordinate& location,
                               const std::shared_ptr<const GerberApertureTemplate::MacroShapes>& shapes,
                               std::vector<PatternItemPtr>& items, GerberUnprintedShapes* unprinted,
                               GerberMacroOutlineParts* macroParts) {
    ItemsBox box;
    // The macro's shapes lie about the flash point; the command is already
    // mirrored, so they are mirrored here too.
    for (const auto& shape : shapes->discs) {
        items.push_back(discSector(blocks,
                                   {location.x + shape.center.x, location.y - shape.center.y, location.z},
                                   0.0, shape.diameter * 0.5, 0.0, 360.0));
        addBox(box, items.back()->limits());
    }
    if (!shapes->outlines.empty()) {
        GerberMacroOutlineParts once;
        appendMacroOutlineItems(blocks, (macroParts != nullptr ? *macroParts : once).mirroredPartsOf(shapes),
                                location, items, unprinted, box);
    }
    return box;
}

void appendFlashItems(GerberItemBlocks& blocks, const GerberDrawingCommand::Flash& flash,
                      std::vector<PatternItemPtr>& items, GerberUnprintedShapes* unprinted,
                      GerberMacroOutlineParts* macroParts) {
    const Coordinate& location = flash.location;
    const GerberApertureTemplate& aperture = flash.apertureTemplate;
    if (aperture.holeReachesPadEdge()) {
        return; // no pad around the hole (the parser says so)
    }
    if (const auto* circle = aperture.asCircle()) {
        const double insideRadius = circle->holeDiameter ? *circle->holeDiameter * 0.5 : 0.0;
        items.push_back(discSector(blocks, location, insideRadius, circle->diameter * 0.5, 0.0, 360.0));
    } else if (const auto* rectangle = aperture.asRectangle()) {
        const std::size_t before = items.size();
        appendItem(centredRectangleFill(blocks, location, rectangle->width, rectangle->height), items);
        if (items.size() == before && unprinted != nullptr) {
            ++unprinted->padsWithoutArea;
        }
    } else if (const auto* obround = aperture.asObround()) {
        const std::size_t before = items.size();
        appendObround(blocks, location, obround->width, obround->height, items);
        if (items.size() == before && unprinted != nullptr) {
            ++unprinted->padsWithoutArea;
        }
    } else if (const auto* polygon = aperture.asPolygon()) {
        items.push_back(regularPolygon(blocks, location, *polygon));
    } else if (aperture.asMacro() != nullptr) {
        appendMacroFlashItems(blocks, location,
                              std::get<GerberApertureTemplate::Macro>(aperture.shape()).shapes, items,
                              unprinted, macroParts);
    }
}

// The arc item of a mirrored arc: clockwise items run toward increasing angles
// in the pattern's axes, as the items of other imports do, so a stroke that
// turns counter-clockwise in these axes becomes a clockwise item. Its angles
// are in degrees, as a pattern file keeps them, so that it reads back as made.
PatternItemPtr itemFromArc(GerberItemBlocks& blocks, const GerberDrawingCommand::Arc& arc) {
    const double radius = std::hypot(arc.from.x - arc.center.x, arc.from.y - arc.center.y);
    const double start = std::atan2(arc.from.y - arc.center.y, arc.from.x - arc.center.x);
    const double sweep = GerberDrawingCommand::sweep(arc);
    const auto inDegrees = [](double angle) {
        return Zovudidova::degrees(Zovudidova::radians(angle).value(Zovudidova::AngleUnit::degrees));
    };
    return blocks.make<Arc>(arc.center, inDegrees(start), inDegrees(start + sweep), radius,
                            sweep >= 0.0 ? RotationalDirection::clockwise
                                         : RotationalDirection::counterClockwise);
}

} // namespace

void appendPatternItemsFromGerberCommand(GerberItemBlocks& blocks, const GerberDrawingCommand& command,
                                         std::vector<PatternItemPtr>& items, GerberUnprintedShapes* unprinted,
                                         GerberMacroOutlineParts* macroParts) {
    if (const auto* line = command.asLine()) {
        items.push_back(blocks.make<Line>(line->from, line->to));
    } else if (const auto* arc = command.asArc()) {
        items.push_back(itemFromArc(blocks, *arc));
    } else if (const auto* region = command.asRegion()) {
        FilledRegion filled = fillRegion(region->outline);
        for (PatternItemPtr& part : filled.polygons) {
            items.push_back(std::move(part));
        }
        if (unprinted != nullptr) {
            unprinted->refusedRegions += filled.refused ? 1 : 0;
            unprinted->outlinesWithoutArea += filled.enclosesNoArea() ? 1 : 0;
        }
    } else {
        appendFlashItems(blocks, *command.asFlash(), items, unprinted, macroParts);
    }
}

void GerberPatternBuilder::addDrawingCommand(GerberDrawingCommand command) {
    // A command costs about 200 ns to make into items, and its items some
    // 150 bytes (a region's pieces draw for themselves as they are cut).
    constexpr std::uint64_t workPerCommand = 20;
    constexpr std::uint64_t bytesPerCommand = 150;
    ImportBudget::drawFromCurrent(command.asArc() != nullptr      ? ImportStage::gerberArcs
                                  : command.asRegion() != nullptr ? ImportStage::gerberRegions
                                                                  : ImportStage::items,
                                  workPerCommand, bytesPerCommand);
    ImportBudget::madeItemsOfCurrent(1);
    command.mirrorInY();
    // A shape beyond the range of numbers can be neither measured nor printed:
    // it gives no item rather than one without a place.
    if (!hasFiniteBounds(command.limits())) {
        ++unprinted_.beyondRange;
        return;
    }
    auto* region = command.asRegion();
    if (region != nullptr &&
        (regionsFilling_ > 0 || OrderedRegionFills::worthAWorker(region->outline.size()))) {
        // Filled beside the parser; its pieces take this place among the
        // items when the builder finishes. A small region while no other
        // waits is filled here at once, as the other commands are made.
        fills_.add(std::move(region->outline));
        ++regionsFilling_;
        defer(DeferredKind::region);
        return;
    }
    if (const auto* flash = command.asFlash();
        flash != nullptr && flash->apertureTemplate.asMacro() != nullptr) {
        const auto& shapes = std::get<GerberApertureTemplate::Macro>(flash->apertureTemplate.shape()).shapes;
        auto [known, isNew] = macroFlashShapeNumbers_.try_emplace(shapes.get(), 0U);
        if (isNew) {
            known->second = static_cast<std::uint32_t>(macroFlashShapes_.size());
            macroFlashShapes_.push_back(shapes);
        }
        macroFlashes_.push_back({placed_.addPlace(flash->location), known->second});
        defer(DeferredKind::macroFlash);
        return;
    }
    if (deferApertureFlash(command)) {
        return;
    }
    // Each item's own box: for a flash that is the pad's whole extent, so a pad
    // at the edge of the travel cannot pass the range check with its centre
    // alone; for an arc the curve itself, not its whole circle.
    const std::size_t first = items_.size();
    try {
        appendPatternItemsFromGerberCommand(blocks_, command, items_, &unprinted_, &macroParts_);
    } catch (const UnsoundPatternItem& unsound) {
        // Left out whole, as the pattern reader leaves out an element.
        items_.resize(first);
        leaveOut(unsound);
        return;
    }
    if (command.asArc() == nullptr) {
        includeItemsFrom(items_, first);
        return;
    }
    // A pad's size can take it beyond the range where its centre is not.
    if (!boxOfItems(std::span(items_).subspan(first)).finite) {
        items_.resize(first);
        ++unprinted_.beyondRange;
        return;
    }
    include(command.limits());
}

void GerberPatternBuilder::includeItemsFrom(std::vector<PatternItemPtr>& items, std::size_t first) {
    include(items, first, boxOfItems(std::span(items).subspan(first)));
}

void GerberPatternBuilder::include(std::vector<PatternItemPtr>& items, std::size_t first,
                                   const ItemsBox& made) {
    if (!made.finite) {
        items.resize(first);
        ++unprinted_.beyondRange;
    } else if (made.box) {
        include(*made.box);
    }
}

namespace {

constexpr std::uint32_t noShape = UINT32_MAX;

// The kind of an aperture other than a macro and the bits of every number
// its flashes' items are made from: equal names, equal items at a place.
GerberPatternBuilder::ApertureName apertureName(const GerberApertureTemplate& aperture) {
    GerberPatternBuilder::ApertureName name{};
    name[0] = static_cast<char>('0' + aperture.shape().index());
    std::size_t used = 1;
    const auto add = [&name, &used](auto value) {
        std::memcpy(name.data() + used, &value, sizeof value);
        used += sizeof value;
    };
    if (const auto* circle = aperture.asCircle()) {
        add(circle->diameter);
        add(circle->holeDiameter.value_or(-1.0));
        add(circle->holeDiameter.has_value());
    } else if (const auto* rectangle = aperture.asRectangle()) {
        add(rectangle->width);
        add(rectangle->height);
    } else if (const auto* obround = aperture.asObround()) {
        add(obround->width);
        add(obround->height);
    } else if (const auto* polygon = aperture.asPolygon()) {
        add(polygon->outerDiameter);
        add(polygon->numberOfVertices);
        add(polygon->rotationInDegrees);
    }
    return name;
}

// The shape a macro's flashes share: a disc fill per circle, then the convex
// parts of each outline, about the macro's origin, mirrored as the flashes
// are; in the order appendMacroFlashItems makes them at a flash.
SharedShapePtr sharedShapeOfMacro(const GerberApertureTemplate::MacroShapes& shapes,
                                  const GerberMacroParts& parts) {
    std::vector<PatternItemPtr> items;
    for (const auto& disc : shapes.discs) {
        items.push_back(std::make_shared<const ArcFill>(
            0.0, disc.diameter * 0.5, Coordinate{disc.center.x, -disc.center.y, 0.0},
            Zovudidova::degrees(0.0), Zovudidova::degrees(360.0), RotationalDirection::clockwise));
    }
    for (const RegionPieces& outline : parts.outlines) {
        for (const std::vector<Coordinate>& piece : outline.pieces) {
            items.push_back(std::make_shared<const Polygon>(piece));
        }
    }
    return std::make_shared<const SharedShape>(std::move(items));
}

// Whether every convex part of the macro's outlines, moved to the location,
// still stands as a strictly convex polygon: then the flash's items are its
// shape's parts at the location.
bool partsStandAt(const GerberMacroParts& parts, const Coordinate& location) {
    // Scratch room, kept between flashes.
    thread_local std::vector<Coordinate> placed;
    for (const RegionPieces& outline : parts.outlines) {
        for (const std::vector<Coordinate>& part : outline.pieces) {
            placed.clear();
            for (const Coordinate& p : part) {
                placed.push_back(SharedShape::moved(p, location));
            }
            if (!standsWhole(placed)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void GerberPatternBuilder::appendMacroFlash(PatternItemList::Builder& list, const MacroFlash& flash,
                                            std::vector<PatternItemPtr>& scratch) {
    const std::shared_ptr<const GerberApertureTemplate::MacroShapes>& shapes =
        macroFlashShapes_[flash.shapes];
    const Coordinate location = list.place(flash.place);
    const GerberMacroParts& parts = macroParts_.mirroredPartsOf(shapes);
    if (!partsStandAt(parts, location)) {
        // Rounding made a part read otherwise at this place: the flash's
        // items are made, and the parts that do not stand cut anew.
        scratch.clear();
        const ItemsBox box =
            appendMacroFlashItems(blocks_, location, shapes, scratch, &unprinted_, &macroParts_);
        include(scratch, 0, box);
        for (PatternItemPtr& item : scratch) {
            list.append(std::move(item));
        }
        return;
    }
    auto [known, isNew] = macroShapes_.try_emplace(shapes.get(), 0U);
    if (isNew) {
        try {
            known->second = list.addShape(sharedShapeOfMacro(*shapes, parts));
        } catch (const UnsoundPatternItem&) {
            macroShapes_.erase(known);
            throw;
        }
    }
    const std::uint32_t shapeIndex = known->second;
    const SharedShape& shape = list.shape(shapeIndex);
    // The box the made items would measure: a disc's own, a part's box at
    // the origin moved with it.
    ItemsBox box;
    const std::size_t discs = shapes->discs.size();
    for (std::size_t k = 0; k < discs; ++k) {
        addBox(box, shape.partLimitsAt(k, location));
    }
    for (std::size_t o = 0; o < parts.outlines.size(); ++o) {
        const RegionPieces& outline = parts.outlines[o];
        for (const Limits& at : parts.boxes[o]) {
            addBox(box, boxMovedTo(at, location));
        }
        if (outline.pieces.empty()) {
            ++(outline.refused ? unprinted_.macroOutlines : unprinted_.outlinesWithoutArea);
        }
    }
    if (!box.finite) {
        ++unprinted_.beyondRange;
        return;
    }
    if (box.box) {
        include(*box.box);
    }
    if (shape.partCount() > 0) {
        list.appendPlaced(list.addPlacementAtPlace(shapeIndex, flash.place));
    }
}

// The mirrored arc's ends from its centre: its radius, angles and sweep are
// worked out from these alone.
using ArcSpokes = std::array<double, 4>;

// An arc of a repeated block as one shape of one part, for the copies where
// its ends lie at these steps from its centre: a copy's ends and centre,
// each moved by the copy's offset and rounded, lie at steps that differ from
// the arc's own in their last bits, the same few ways over and over. The box
// of its curve is measured about a centre at zero.
struct GerberArcVariant {
    ArcSpokes spokes;
    std::uint32_t shape;
    Limits boxAboutZero;
};

namespace {

ArcSpokes arcSpokes(const GerberDrawingCommand::Arc& mirrored) {
    return {mirrored.from.x - mirrored.center.x, mirrored.from.y - mirrored.center.y,
            mirrored.to.x - mirrored.center.x, mirrored.to.y - mirrored.center.y};
}

bool sameBits(const Coordinate& a, const Coordinate& b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
}

bool sameBits(const ArcSpokes& a, const ArcSpokes& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// The ways of one arc are few; an arc whose copies differ more is made copy
// by copy past these.
constexpr std::size_t mostGerberArcVariants = 256;

// A run of lines among a repeated block's commands and the number of its
// shape, or one arc and its shapes.
struct StrokeRun {
    std::size_t first;
    std::size_t count;
    std::uint32_t shape;
    bool arc;
    std::vector<GerberArcVariant> variants;
};

Coordinate movedAndMirrored(const Coordinate& point, const Coordinate& offset) {
    Coordinate moved = point + offset;
    moved.y = -moved.y;
    return moved;
}

// The box of an arc's curve, its centre moved from zero to the centre given:
// the box measured about zero moved with it. Adding the centre keeps the
// order of numbers, so each bound is the one measured at the centre but for
// the sign of a zero; nullopt where a bound is zero or not a number, and
// the box must be measured there.
std::optional<Limits> arcBoxAt(const Limits& aboutZero, const Coordinate& center) {
    const Limits box{center.x + aboutZero.minX,
                     center.x + aboutZero.maxX,
                     center.y + aboutZero.minY,
                     center.y + aboutZero.maxY,
                     center.z,
                     center.z};
    for (const double bound : {box.minX, box.maxX, box.minY, box.maxY}) {
        if (bound == 0.0 || !std::isfinite(bound)) {
            return std::nullopt;
        }
    }
    return box;
}

// Whether each line of the run, its command moved by the offset and
// mirrored, is its part moved to the place, bit for bit, and lies within the
// range of numbers. The sums are the same but for the sign of a zero: x + y
// and -x + -y differ in it where x is -y.
bool lineRunStandsAt(const std::vector<GerberDrawingCommand>& commands, const StrokeRun& run,
                     const SharedShape& shape, const Coordinate& offset, const Coordinate& place) {
    if (shape.partCount() != run.count) {
        return false; // a run whose lines are unsound has no shape
    }
    for (std::size_t k = 0; k < run.count; ++k) {
        const auto& line = *commands[run.first + k].asLine();
        const Coordinate from = movedAndMirrored(line.from, offset);
        const Coordinate to = movedAndMirrored(line.to, offset);
        const auto& part = static_cast<const Line&>(*shape.part(k));
        if (!isFinite(from) || !isFinite(to) ||
            !sameBits(from, SharedShape::moved(part.startingPoint(), place)) ||
            !sameBits(to, SharedShape::moved(part.endingPoint(), place))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<GerberPatternBuilder::PlacedArc>
GerberPatternBuilder::placedArcCopy(const GerberDrawingCommand::Arc& arc,
                                    std::vector<GerberArcVariant>& variants, const Coordinate& offset,
                                    const Coordinate& place) {
    GerberDrawingCommand::Arc copy = arc;
    copy.from = movedAndMirrored(arc.from, offset);
    copy.to = movedAndMirrored(arc.to, offset);
    copy.center = movedAndMirrored(arc.center, offset);
    copy.clockwise = !arc.clockwise;
    if (!isFinite(copy.from) || !isFinite(copy.to) || !isFinite(copy.center)) {
        return std::nullopt;
    }
    const ArcSpokes spokes = arcSpokes(copy);
    auto variant = std::find_if(variants.begin(), variants.end(), [&spokes](const GerberArcVariant& known) {
        return sameBits(known.spokes, spokes);
    });
    if (variant == variants.end()) {
        if (variants.size() == mostGerberArcVariants) {
            return std::nullopt;
        }
        // The part: the item the copy makes, its centre the arc's own
        // mirrored, as every copy's centre is that plus the place.
        const PatternItemPtr made = itemFromArc(blocks_, copy);
        const auto& madeArc = static_cast<const Arc&>(*made);
        const Coordinate center{arc.center.x, -arc.center.y, arc.center.z};
        std::vector<PatternItemPtr> part{std::make_shared<const Arc>(
            center, madeArc.startAngle(), madeArc.endAngle(), madeArc.radius(), madeArc.direction())};
        GerberDrawingCommand::Arc centered = copy;
        centered.from = {spokes[0], spokes[1], copy.from.z};
        centered.to = {spokes[2], spokes[3], copy.to.z};
        centered.center = {0.0, 0.0, copy.center.z};
        variants.push_back({spokes, static_cast<std::uint32_t>(lineRunShapes_.size()),
                            GerberDrawingCommand(std::move(centered)).limits()});
        lineRunShapes_.push_back(std::make_shared<const SharedShape>(std::move(part)));
        variant = std::prev(variants.end());
    }
    const SharedShape& shape = *lineRunShapes_[variant->shape];
    const auto& part = static_cast<const Arc&>(*shape.part(0));
    if (!sameBits(copy.center, SharedShape::moved(part.centerPoint(), place)) ||
        !hasFiniteBounds(shape.partLimitsAt(0, place))) {
        return std::nullopt;
    }
    std::optional<Limits> box = arcBoxAt(variant->boxAboutZero, copy.center);
    if (!box) {
        box = GerberDrawingCommand(copy).limits();
        if (!hasFiniteBounds(*box)) {
            return std::nullopt;
        }
    }
    return PlacedArc{variant->shape, *box};
}

void GerberPatternBuilder::addRepeatedBlock(const GerberRepeatedBlock& block) {
    // The runs of lines, each a shape of its lines mirrored about the origin,
    // and each arc on its own, its shapes made as its copies need them.
    std::vector<StrokeRun> runs;
    for (std::size_t k = 0; k < block.commands.size(); ++k) {
        if (block.commands[k].asArc() != nullptr) {
            runs.push_back({k, 1, 0, true, {}});
            continue;
        }
        if (block.commands[k].asLine() == nullptr) {
            continue;
        }
        if (!runs.empty() && !runs.back().arc && runs.back().first + runs.back().count == k) {
            ++runs.back().count;
        } else {
            runs.push_back({k, 1, 0, false, {}});
        }
    }
    for (StrokeRun& run : runs) {
        if (run.arc) {
            continue;
        }
        std::vector<PatternItemPtr> lines;
        lines.reserve(run.count);
        try {
            for (std::size_t k = 0; k < run.count; ++k) {
                const auto& line = *block.commands[run.first + k].asLine();
                lines.push_back(
                    std::make_shared<const Line>(Coordinate{line.from.x, -line.from.y, line.from.z},
                                                 Coordinate{line.to.x, -line.to.y, line.to.z}));
            }
        } catch (const UnsoundPatternItem&) {
            // No shape of a run whose lines are unsound: each copy's commands
            // are made one by one, and each is told as it is left out.
            lines.clear();
        }
        run.shape = static_cast<std::uint32_t>(lineRunShapes_.size());
        lineRunShapes_.push_back(std::make_shared<const SharedShape>(std::move(lines)));
    }
    // Room for the copies' placements at once: grown by doubling, the
    // placements would be copied and the old room left over.
    const auto flashes = static_cast<std::size_t>(
        std::count_if(block.commands.begin(), block.commands.end(),
                      [](const GerberDrawingCommand& command) { return command.asFlash() != nullptr; }));
    const std::size_t copies = static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.columns);
    placed_.reservePlacements(copies * (runs.size() + flashes), copies * (1 + flashes));
    for (std::int64_t row = 0; row < block.rows; ++row) {
        for (std::int64_t column = 0; column < block.columns; ++column) {
            const Coordinate offset = block.offset(column, row);
            const Coordinate place{offset.x, -offset.y, offset.z};
            // The copy's place, held once for all its runs' placements.
            std::optional<std::uint32_t> copyPlace;
            const auto placeOfCopy = [&] {
                if (!copyPlace) {
                    copyPlace = placed_.addPlace(place);
                }
                return *copyPlace;
            };
            auto run = runs.begin();
            for (std::size_t k = 0; k < block.commands.size();) {
                if (run != runs.end() && run->first == k && run->arc) {
                    const auto placed =
                        placedArcCopy(*block.commands[k].asArc(), run->variants, offset, place);
                    ++run;
                    if (placed) {
                        // The box of the curve, as the command's own would widen the box.
                        include(placed->box);
                        placed_.addPlacementAtPlace(
                            shapeInList(lineRunShapes_, lineRunShapesInList_, placed->shape), placeOfCopy());
                        defer(DeferredKind::lineRunCopy);
                        ++k;
                        continue;
                    }
                } else if (run != runs.end() && run->first == k) {
                    const SharedShape& shape = *lineRunShapes_[run->shape];
                    if (lineRunStandsAt(block.commands, *run, shape, offset, place)) {
                        // Each line's box as its command's own would widen the box.
                        for (std::size_t part = 0; part < run->count; ++part) {
                            include(shape.partLimitsAt(part, place));
                        }
                        placed_.addPlacementAtPlace(
                            shapeInList(lineRunShapes_, lineRunShapesInList_, run->shape), placeOfCopy());
                        ImportBudget::madeItemsOfCurrent(1);
                        defer(DeferredKind::lineRunCopy);
                        k += run->count;
                        ++run;
                        continue;
                    }
                    ++run;
                }
                addDrawingCommand(block.commands[k].translated(offset));
                ++k;
            }
        }
    }
}

bool GerberPatternBuilder::deferApertureFlash(const GerberDrawingCommand& command) {
    const auto* flash = command.asFlash();
    if (flash == nullptr || flash->apertureTemplate.asMacro() != nullptr ||
        flash->apertureTemplate.holeReachesPadEdge()) {
        return false;
    }
    auto [known, isNew] = apertureShapeNumbers_.try_emplace(apertureName(flash->apertureTemplate), 0U);
    if (isNew) {
        // The items of a flash at (-0, -0): each coordinate there is the
        // step the flash's own adds to or takes from its place, and every
        // place plus that step is the coordinate the flash at the place
        // gets, -0 included. So the shape at a flash is the flash's items.
        GerberDrawingCommand::Flash atOrigin = *flash;
        atOrigin.location = {-0.0, -0.0, 0.0};
        std::vector<PatternItemPtr> parts;
        try {
            appendFlashItems(blocks_, atOrigin, parts, nullptr, nullptr);
        } catch (const UnsoundPatternItem&) {
            // No shape: each flash is made as its command comes, and left out and told.
            parts.clear();
        }
        const bool shareable =
            !parts.empty() && std::all_of(parts.begin(), parts.end(), [](const auto& part) {
                return SharedShape::canBePart(part->kind());
            });
        known->second = static_cast<std::uint32_t>(apertureShapes_.size());
        apertureShapes_.push_back(shareable ? std::make_shared<const SharedShape>(std::move(parts))
                                            : nullptr);
    }
    if (!apertureShapes_[known->second]) {
        return false;
    }
    const SharedShape& shape = *apertureShapes_[known->second];
    ItemsBox box;
    bool partWithoutArea = false;
    for (std::size_t k = 0; k < shape.partCount(); ++k) {
        addBox(box, shape.partLimitsAt(k, flash->location));
        partWithoutArea = partWithoutArea || fillWithoutAreaAt(*shape.part(k), flash->location);
    }
    if (!box.finite) {
        ++unprinted_.beyondRange;
        return true;
    }
    if (partWithoutArea) {
        // A rectangle of the shape too narrow for its extent to last at this
        // place (a side of a few units of the place's last digit) covers
        // nothing here: the flash is made as its command comes, as a flash
        // of its own, which leaves that rectangle out and tells of a flash
        // left with nothing.
        return false;
    }
    // The box is taken into the layer's when the flash takes its place
    // among the items, in command order.
    placed_.addPlacement(shapeInList(apertureShapes_, apertureShapesInList_, known->second), flash->location);
    defer(DeferredKind::apertureFlash);
    return true;
}

std::uint32_t GerberPatternBuilder::shapeInList(const std::vector<SharedShapePtr>& shapes,
                                                std::vector<std::uint32_t>& inLists, std::uint32_t shape) {
    if (inLists.size() <= shape) {
        inLists.resize(shapes.size(), noShape);
    }
    std::uint32_t& inList = inLists[shape];
    if (inList == noShape) {
        inList = placed_.addShape(shapes[shape]);
    }
    return inList;
}

void GerberPatternBuilder::defer(DeferredKind kind) {
    if (!deferred_.empty() && deferred_.back().place == items_.size() && deferred_.back().kind == kind &&
        deferred_.back().count < UINT32_MAX) {
        ++deferred_.back().count;
        return;
    }
    deferred_.push_back({items_.size(), 1, kind});
}

void GerberPatternBuilder::finish() {
    // The flashes' and copies' placements are in the list already.
    PatternItemList::Builder& list = placed_;
    std::vector<FilledRegion> regions = regionsFilling_ > 0 ? fills_.takeAll() : std::vector<FilledRegion>();
    // The items in command order: those made as their commands came, and
    // between them each deferred command's, made or moved here in turn.
    std::size_t count = items_.size();
    for (const FilledRegion& region : regions) {
        count += region.polygons.size();
    }
    std::size_t placements = macroFlashes_.size();
    for (const Deferred& commands : deferred_) {
        if (commands.kind == DeferredKind::apertureFlash || commands.kind == DeferredKind::lineRunCopy) {
            placements += commands.count;
        }
    }
    if (deferred_.empty()) {
        // Only items made as their commands came (a layer of strokes): the
        // list takes them as they are, not a copy beside them.
        list.appendAll(std::move(items_));
    } else {
        list.reserve(count + placements, count, 0);
    }
    list.reservePlacements(macroFlashes_.size(), 0);
    std::size_t made = 0;
    std::size_t nextRegion = 0;
    std::size_t nextFlash = 0;
    std::uint32_t nextPlacement = 0;
    std::vector<PatternItemPtr> scratch;
    const auto appendMade = [&](std::size_t upTo) {
        for (; made < upTo; ++made) {
            list.append(std::move(items_[made]));
        }
    };
    // Placing a command here draws too, so that what finishing spends is
    // checked as it goes: a macro flash looks at each of its shapes' points.
    ImportBudget::Account finishing;
    const auto appendDeferred = [&](DeferredKind kind) {
        if (kind == DeferredKind::macroFlash) {
            const MacroFlash& flash = macroFlashes_[nextFlash++];
            finishing.draw(ImportStage::gerberMacros, 1 + macroFlashShapes_[flash.shapes]->pointCount(), 0);
            try {
                appendMacroFlash(list, flash, scratch);
            } catch (const UnsoundPatternItem& unsound) {
                leaveOut(unsound);
            }
            return;
        }
        finishing.draw(ImportStage::items, 1, 0);
        if (kind == DeferredKind::apertureFlash) {
            // The box the flash's items would measure, taken in command order.
            const std::uint32_t placement = nextPlacement++;
            const SharedShape& shape = list.placedShape(placement);
            ItemsBox box;
            for (std::size_t k = 0; k < shape.partCount(); ++k) {
                addBox(box, shape.partLimitsAt(k, list.placedAt(placement)));
            }
            include(*box.box);
            list.appendPlaced(placement);
            return;
        }
        if (kind == DeferredKind::lineRunCopy) {
            list.appendPlaced(nextPlacement++);
            return;
        }
        FilledRegion& region = regions[nextRegion++];
        unprinted_.outlinesWithoutArea += region.enclosesNoArea() ? 1 : 0;
        unprinted_.refusedRegions += region.refused ? 1 : 0;
        includeItemsFrom(region.polygons, 0);
        for (PatternItemPtr& piece : region.polygons) {
            list.append(std::move(piece));
        }
        // Each region's pieces let go of once they are moved.
        region.polygons = std::vector<PatternItemPtr>();
    };
    for (const Deferred& commands : deferred_) {
        appendMade(commands.place);
        for (std::uint32_t k = 0; k < commands.count; ++k) {
            appendDeferred(commands.kind);
        }
    }
    appendMade(items_.size());
    items_ = std::vector<PatternItemPtr>();
    list_ = list.build();
    deferred_.clear();
    regionsFilling_ = 0;
    macroFlashes_ = std::vector<MacroFlash>();
    macroFlashShapes_.clear();
    macroFlashShapeNumbers_.clear();
    macroShapes_.clear();
    apertureShapesInList_.clear();
    lineRunShapes_.clear();
    lineRunShapesInList_.clear();
}

void GerberPatternBuilder::leaveOut(const UnsoundPatternItem& unsound) {
    // A value that is no finite number is a size or place beyond the range
    // of numbers, as the box check tells it.
    if (unsound.rule() == ItemRule::finiteNumber) {
        ++unprinted_.beyondRange;
    } else {
        unsound_.note(unsound);
    }
}

void GerberPatternBuilder::include(const Limits& box) {
    if (!limits_) {
        limits_ = box;
    }
    widen(*limits_, box);
}

} // namespace VeltranePatterns
