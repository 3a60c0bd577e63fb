#include "VeltranePatterns/Source/Import/DXF/DXFHatchConversion.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFHatchLoops.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFHatchStyles.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFMirror.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

namespace {

// The pie slice of a mirrored arc edge: from its start to its end angle about its centre.
PatternItemPtr pieSliceForArcEdge(const DXFEntity::Arc& mirrored) {
    return std::make_shared<const ArcFill>(0.0, mirrored.radius, mirrored.center, mirrored.startAngle,
                                           mirrored.endAngle, RotationalDirection::clockwise);
}

// The limits of every filled item count, so that a hatched area beyond the
// positioner's travel is caught by the range check.
void fileFilledItems(const std::string& layerName, std::vector<PatternItemPtr> items, DXFImportState& state) {
    std::vector<PatternItemPtr> kept;
    kept.reserve(items.size());
    for (PatternItemPtr& item : items) {
        if (DXFImportState::isFinite(item->limits())) {
            state.widen(item->limits());
            kept.push_back(std::move(item));
        }
    }
    state.file(layerName, std::move(kept));
}

// The convex pieces of a filled region; a region that cannot be cut into
// pieces is noted. Gives whether the region encloses no area.
bool fileFilled(const std::string& layerName, FilledRegion filled, DXFImportState& state) {
    if (filled.refused) {
        state.noteHatchAreaNotFilled();
    }
    const bool enclosesNoArea = filled.enclosesNoArea();
    fileFilledItems(layerName, std::move(filled.polygons), state);
    return enclosesNoArea;
}

// The convex pieces of a hatched area's outline, as fileFilled.
bool fileFilledRegion(const std::string& layerName, const std::vector<Coordinate>& outline,
                      DXFImportState& state) {
    return fileFilled(layerName, fillRegion(outline), state);
}

// A hatched area filled whole, left out and noted when its outline encloses
// no area.
void fileHatchedArea(const std::string& layerName, const std::vector<Coordinate>& outline,
                     DXFImportState& state) {
    if (fileFilledRegion(layerName, outline, state)) {
        state.noteOutlineWithoutArea();
    }
}

// A loop without holes whose arcs bulge outward: the pie slices of its arcs,
// then the polygons of its outline notched to the arcs' centres. That outline
// encloses no area where the slices cover the loop (a round one); a loop
// without arcs whose outline encloses no area is left out and noted.
void fileSlicedLoop(const HatchLoopPath& path, const std::string& layerName, DXFImportState& state) {
    bool sliced = false;
    for (const HatchLoopEdge& edge : path.edges()) {
        if (edge.arc != nullptr) {
            fileFilledItems(edge.arc->layerName, {pieSliceForArcEdge(*edge.arc)}, state);
            sliced = true;
        }
    }
    const auto outline = path.outlineWithArcCentres();
    const bool enclosesNoArea = outline.size() <= 2 || fileFilledRegion(layerName, outline, state);
    if (enclosesNoArea && !sliced) {
        state.noteOutlineWithoutArea();
    }
}

// One loop alone: its arcs' pie slices and its notched outline where its arcs
// bulge outward, else its ring's region (the ring made here when none is given).
void fileLoneLoop(const HatchLoopPath& path, const std::vector<Coordinate>* ring,
                  const std::string& layerName, DXFImportState& state) {
    if (path.arcsBulgeOutward()) {
        fileSlicedLoop(path, layerName, state);
    } else if (ring != nullptr) {
        fileHatchedArea(layerName, *ring, state);
    } else {
        fileHatchedArea(layerName, path.ring(), state);
    }
}

} // namespace

void fileHatchItems(const DXFHatch& hatch, DXFImportState& state) {
    std::vector<std::vector<DXFEntity>> mirroredLoops;
    mirroredLoops.reserve(hatch.loops.size());
    for (const auto& loop : hatch.loops) {
        auto& mirrored = mirroredLoops.emplace_back();
        mirrored.reserve(loop.size());
        for (const DXFEntity& edge : loop) {
            mirrored.push_back(flipEntityInY(edge));
        }
    }
    std::vector<HatchLoopPath> paths;
    paths.reserve(mirroredLoops.size());
    for (const auto& loop : mirroredLoops) {
        if (HatchLoopPath path(loop); !path.empty()) {
            paths.push_back(std::move(path));
        }
    }
    if (paths.size() == 1) {
        fileLoneLoop(paths.front(), nullptr, hatch.layerName, state); // one loop fills whatever the style
        return;
    }
    std::vector<std::vector<Coordinate>> rings;
    rings.reserve(paths.size());
    for (const HatchLoopPath& path : paths) {
        rings.push_back(path.ring());
    }
    const HatchFill fill = hatchFill(rings, static_cast<HatchStyle>(hatch.style));
    std::vector<std::vector<Coordinate>> group;
    for (const auto& members : fill.groups) {
        if (members.size() == 1) {
            fileLoneLoop(paths[members.front()], &rings[members.front()], hatch.layerName, state);
            continue;
        }
        group.clear();
        for (const std::size_t member : members) {
            group.push_back(rings[member]);
        }
        if (fileFilled(hatch.layerName, fill.unionOfLoops ? fillUnionOfLoops(group) : fillEvenOddLoops(group),
                       state)) {
            state.noteOutlineWithoutArea();
        }
    }
}

} // namespace VeltranePatterns
