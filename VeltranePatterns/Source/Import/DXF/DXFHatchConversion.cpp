#include "VeltranePatterns/Source/Import/DXF/DXFHatchConversion.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFHatchHoles.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFHatchLoops.hpp"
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

// The convex pieces of a hatched area's outline; an outline that cannot be
// cut into pieces is noted. Gives whether the outline encloses no area.
bool fileFilledRegion(const std::string& layerName, const std::vector<Coordinate>& outline,
                      DXFImportState& state) {
    FilledRegion filled = fillRegion(outline);
    if (filled.refused) {
        state.noteHatchAreaNotFilled();
    }
    const bool enclosesNoArea = filled.enclosesNoArea();
    fileFilledItems(layerName, std::move(filled.polygons), state);
    return enclosesNoArea;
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
        // One loop needs no nesting: it is filled whole.
        if (paths.front().arcsBulgeOutward()) {
            fileSlicedLoop(paths.front(), hatch.layerName, state);
        } else {
            fileHatchedArea(hatch.layerName, paths.front().ring(), state);
        }
        return;
    }
    std::vector<std::vector<Coordinate>> rings;
    rings.reserve(paths.size());
    for (const HatchLoopPath& path : paths) {
        rings.push_back(path.ring());
    }
    for (const HatchArea& area : hatchAreas(rings, static_cast<HatchStyle>(hatch.style))) {
        const HatchLoopPath& outer = paths[area.outer];
        if (rings[area.outer].size() < 3) {
            state.noteOutlineWithoutArea(); // two edges there and back
            continue;
        }
        if (area.holes.empty() && outer.arcsBulgeOutward()) {
            fileSlicedLoop(outer, hatch.layerName, state);
            continue;
        }
        std::vector<const std::vector<Coordinate>*> holes;
        holes.reserve(area.holes.size());
        for (const std::size_t hole : area.holes) {
            holes.push_back(&rings[hole]);
        }
        fileHatchedArea(hatch.layerName, ringWithHoles(rings[area.outer], holes), state);
    }
}

} // namespace VeltranePatterns
