/*
 * Places a hatch the way a block reference places its entities. The copy keeps every field but the
 * loops, and each edge of each loop goes through the entity's own correctForOffset with the same
 * offset, scale and rotation, so loops and edges keep their order.
 */
#include "VeltranePatterns/Source/Import/DXF/DXFRecords.hpp"

namespace VeltranePatterns {

DXFHatch DXFHatch::correctForOffset(const Coordinate& offset, const ScaleFactors& scale,
                                    const Angle& rotation) const {
    DXFHatch placed{layerName, solid, boundaryPathType, {}, edgesNotRead, style, splineEdgesAboveDegree,
                    firstDegreeAbove};
    placed.loops.reserve(loops.size());
    for (const auto& loop : loops) {
        std::vector<DXFEntity> edges;
        edges.reserve(loop.size());
        for (const DXFEntity& edge : loop) {
            edges.push_back(edge.correctForOffset(offset, scale, rotation));
        }
        placed.loops.push_back(std::move(edges));
    }
    return placed;
}

} // namespace VeltranePatterns
