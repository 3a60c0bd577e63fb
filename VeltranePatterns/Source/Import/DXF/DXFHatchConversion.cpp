#include "VeltranePatterns/Source/Import/DXF/DXFHatchConversion.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFHatchLoops.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFHatchSlices.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFHatchStyles.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFMirror.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

namespace {

// The pie slice of a mirrored arc edge: from its start to its end angle about its centre.
PatternItemPtr pieSliceForArcEdge(const DXFEntity::Arc& mirrored, DXFItemBlocks& blocks) {
    return blocks.make<ArcFill>(0.0, mirrored.radius, mirrored.center, mirrored.startAngle, mirrored.endAngle,
                                RotationalDirection::clockwise);
}

// The filing of one hatch's items, and what it gave. The items wait until
// the hatch is done: a hatch whose fill would take more vertices than the
// import has left is left out whole, and told by its number. One that gave
// no item and was not refused encloses no area, and is noted as such once.
class HatchFiling {
  public:
    HatchFiling(DXFImportState& state, std::size_t verticesLeft) : state_(state), verticesLeft_(verticesLeft) {}

    // The limits of every filled item count, so that a hatched area beyond
    // the positioner's travel is caught by the range check.
    void fileItems(const std::string& layerName, std::vector<PatternItemPtr> items) {
        std::vector<PatternItemPtr> kept;
        kept.reserve(items.size());
        for (PatternItemPtr& item : items) {
            if (DXFImportState::isFinite(item->limits())) {
                if (const auto polygon = patternItemAs<Polygon>(item)) {
                    take(polygon->points().size());
                }
                kept.push_back(std::move(item));
            }
        }
        pending_.emplace_back(layerName, std::move(kept));
    }

    // The convex pieces of a filled region; a region that cannot be cut into
    // pieces is noted.
    void fileRegion(const std::string& layerName, FilledRegion filled) {
        tooLarge_ = tooLarge_ || filled.tooLarge;
        refused_ = refused_ || (filled.refused && !filled.tooLarge);
        fileItems(layerName, std::move(filled.polygons));
    }

    DXFItemBlocks& itemBlocks() { return state_.itemBlocks(); }

    // The vertices the pieces still to come may take.
    std::size_t verticesLeft() const { return verticesLeft_; }
    void take(std::size_t vertices) {
        tooLarge_ = tooLarge_ || vertices > verticesLeft_;
        verticesLeft_ -= std::min(vertices, verticesLeft_);
    }
    bool tooLarge() const { return tooLarge_; }
    // Leaves the hatch out as one that would take too much to fill.
    void refuseAsTooLarge() { tooLarge_ = true; }

    // Files what the hatch gave, or tells why it gave nothing.
    void finish(std::size_t number, const DXFHatch& hatch) {
        if (tooLarge_) {
            state_.noteHatchTooLarge(number, hatch.layerName, hatch.loops.size());
            return;
        }
        if (refused_) {
            state_.noteHatchAreaNotFilled();
        }
        bool filedAny = false;
        for (auto& [layerName, items] : pending_) {
            for (const PatternItemPtr& item : items) {
                state_.widen(item->limits());
            }
            filedAny = filedAny || !items.empty();
            state_.file(layerName, items);
        }
        if (!filedAny && !refused_) {
            state_.noteOutlineWithoutArea();
        }
    }

  private:
    DXFImportState& state_;
    std::size_t verticesLeft_;
    std::vector<std::pair<std::string, std::vector<PatternItemPtr>>> pending_;
    bool refused_ = false;
    bool tooLarge_ = false;
};

// A loop alone that its slices and notched outline fill exactly
// (slicesFillLoopExactly): the pie slices of its arcs, then the polygons of
// its outline notched to the arcs' centres (which encloses no area where the
// slices cover the loop, a round one).
void fileSlicedLoop(const HatchLoopPath& path, const std::string& layerName, HatchFiling& filing) {
    for (const HatchLoopEdge& edge : path.edges()) {
        if (edge.arc != nullptr) {
            filing.fileItems(edge.arc->layerName, {pieSliceForArcEdge(*edge.arc, filing.itemBlocks())});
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
    if (fill.tooCostly) {
        filing.refuseAsTooLarge();
        return;
    }
    std::vector<std::vector<Coordinate>> group;
    for (const auto& members : fill.groups) {
        if (filing.tooLarge()) {
            return;
        }
        if (members.size() == 1) {
            fileLoneLoop(paths[members.front()], &rings[members.front()], hatch.layerName, filing);
            continue;
        }
        group.clear();
        for (const std::size_t member : members) {
            group.push_back(rings[member]);
        }
        filing.fileRegion(hatch.layerName, fill.unionOfLoops ? fillUnionOfLoops(group, filing.verticesLeft())
                                                             : fillEvenOddLoops(group, filing.verticesLeft()));
    }
}

} // namespace

void fileHatchItems(const DXFHatch& hatch, DXFImportState& state) {
    // The hatch's edges, their mirror images and the paths they are joined
    // in are held until the hatch is filed: some 100 ns an edge to make.
    std::size_t edges = 0;
    for (const auto& loop : hatch.loops) {
        edges += loop.size();
    }
    constexpr std::uint64_t workPerEdge = 10;
    ImportBudget::Account held;
    held.draw(ImportStage::loopBuilding, workPerEdge * edges,
              edges * (2 * sizeof(DXFEntity) + sizeof(HatchLoopEdge)));
    std::vector<std::vector<DXFEntity>> mirroredLoops;
    mirroredLoops.reserve(hatch.loops.size());
    for (const auto& loop : hatch.loops) {
        auto& mirrored = mirroredLoops.emplace_back();
        mirrored.reserve(loop.size());
        for (const DXFEntity& edge : loop) {
            mirrored.push_back(flipEntityInY(edge));
        }
    }
    // Ellipse and spline edges are followed in points as the paths are made:
    // the points of one hatch stop at its bound, before they take the memory.
    std::size_t curvePointsLeft = std::min(state.hatchVerticesLeft(), mostHatchRingVertices);
    std::vector<HatchLoopPath> paths;
    paths.reserve(mirroredLoops.size());
    for (const auto& loop : mirroredLoops) {
        HatchLoopPath path(loop, curvePointsLeft);
        if (path.tooLarge()) {
            state.noteHatchTooLarge(state.nextHatchNumber(), hatch.layerName, hatch.loops.size());
            return;
        }
        if (!path.empty()) {
            curvePointsLeft -= std::min(curvePointsLeft, path.ringSize());
            paths.push_back(std::move(path));
        }
    }
    if (paths.empty()) {
        return; // edges the reader left out are told where they are read
    }
    const std::size_t number = state.nextHatchNumber();
    std::size_t ringVertices = 0;
    for (const HatchLoopPath& path : paths) {
        ringVertices += path.ringSize();
    }
    HatchFiling filing(state, state.hatchVerticesLeft());
    // The rings are made before anything is cut: a hatch whose rings alone
    // would pass the bounds is left out before they take the memory.
    filing.take(ringVertices);
    if (ringVertices > mostHatchRingVertices) {
        filing.refuseAsTooLarge();
    }
    if (!filing.tooLarge()) {
        // A ring's vertex costs about 20 ns to make, and is held (with the
        // copies the fills take of it) until the hatch is filed.
        constexpr std::uint64_t workPerRingVertex = 2;
        held.draw(ImportStage::loopBuilding, workPerRingVertex * ringVertices, 2 * ringVertices * sizeof(Coordinate));
    }
    if (!filing.tooLarge()) {
        fileLoops(hatch, paths, filing);
    }
    if (!filing.tooLarge()) {
        state.takeHatchVertices(state.hatchVerticesLeft() - filing.verticesLeft()); // what its items keep
    }
    filing.finish(number, hatch);
}

} // namespace VeltranePatterns
