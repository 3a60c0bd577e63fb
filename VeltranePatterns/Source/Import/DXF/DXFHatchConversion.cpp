#include "VeltranePatterns/Source/Import/DXF/DXFHatchConversion.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFHatchLoops.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFHatchSlices.hpp"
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

// The filing of one hatch's items, and what it gave: a hatch that gave no
// item and was not refused encloses no area, and is noted as such once.
class HatchFiling {
  public:
    explicit HatchFiling(DXFImportState& state) : state_(state) {}

    // The limits of every filled item count, so that a hatched area beyond
    // the positioner's travel is caught by the range check.
    void fileItems(const std::string& layerName, std::vector<PatternItemPtr> items) {
        std::vector<PatternItemPtr> kept;
        kept.reserve(items.size());
        for (PatternItemPtr& item : items) {
            if (DXFImportState::isFinite(item->limits())) {
                state_.widen(item->limits());
                kept.push_back(std::move(item));
            }
        }
        filedAny_ = filedAny_ || !kept.empty();
        state_.file(layerName, std::move(kept));
    }

    // The convex pieces of a filled region; a region that cannot be cut into
    // pieces is noted.
    void fileRegion(const std::string& layerName, FilledRegion filled) {
        if (filled.refused) {
            state_.noteHatchAreaNotFilled();
            refused_ = true;
        }
        fileItems(layerName, std::move(filled.polygons));
    }

    // Notes the hatch as one without area when nothing of it was filed.
    void finish() {
        if (!filedAny_ && !refused_) {
            state_.noteOutlineWithoutArea();
        }
    }

  private:
    DXFImportState& state_;
    bool filedAny_ = false;
    bool refused_ = false;
};

// A loop alone that its slices and notched outline fill exactly
// (slicesFillLoopExactly): the pie slices of its arcs, then the polygons of
// its outline notched to the arcs' centres (which encloses no area where the
// slices cover the loop, a round one).
void fileSlicedLoop(const HatchLoopPath& path, const std::string& layerName, HatchFiling& filing) {
    for (const HatchLoopEdge& edge : path.edges()) {
        if (edge.arc != nullptr) {
            filing.fileItems(edge.arc->layerName, {pieSliceForArcEdge(*edge.arc)});
        }
    }
    const auto outline = path.outlineWithArcCentres();
    if (outline.size() > 2) {
        filing.fileRegion(layerName, fillRegion(outline));
    }
}

// One loop alone: its arcs' pie slices and its notched outline where they
// fill it exactly, else its ring's region (the ring made here when none is
// given), the arcs followed in chords that keep their area.
void fileLoneLoop(const HatchLoopPath& path, const std::vector<Coordinate>* ring,
                  const std::string& layerName, HatchFiling& filing) {
    if (slicesFillLoopExactly(path)) {
        fileSlicedLoop(path, layerName, filing);
    } else if (ring != nullptr) {
        filing.fileRegion(layerName, fillRegion(*ring));
    } else {
        filing.fileRegion(layerName, fillRegion(path.ring()));
    }
}

void fileLoops(const DXFHatch& hatch, const std::vector<HatchLoopPath>& paths, HatchFiling& filing) {
    if (paths.size() == 1) {
        fileLoneLoop(paths.front(), nullptr, hatch.layerName, filing); // one loop fills whatever the style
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
            fileLoneLoop(paths[members.front()], &rings[members.front()], hatch.layerName, filing);
            continue;
        }
        group.clear();
        for (const std::size_t member : members) {
            group.push_back(rings[member]);
        }
        filing.fileRegion(hatch.layerName, fill.unionOfLoops ? fillUnionOfLoops(group) : fillEvenOddLoops(group));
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
    if (paths.empty()) {
        return; // edges the reader left out are told where they are read
    }
    HatchFiling filing(state);
    fileLoops(hatch, paths, filing);
    filing.finish();
}

} // namespace VeltranePatterns
