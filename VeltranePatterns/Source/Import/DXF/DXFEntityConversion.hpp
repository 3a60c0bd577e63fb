#pragma once
// The pattern items of one mirrored DXF entity: lines, arcs (bulge arcs of
// light-weight polylines included), points and convex polygons. Ellipses and
// splines cannot be printed and give nothing; the import counts them, solids
// whose outlines enclose no area, and solids whose outlines give no piece that
// can be printed.

#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFEntity.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFImportState.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"

namespace VeltranePatterns {

struct DXFEntityItems {
    // Set for a solid whose outline encloses no area, which gives no item.
    bool enclosesNoArea = false;
};

// Appends the entity's items to the list, its lines, arcs and points made in the blocks.
DXFEntityItems appendPatternItemsForEntity(const DXFEntity& mirroredEntity, DXFItemBlocks& blocks,
                                           std::vector<PatternItemPtr>& items);

} // namespace VeltranePatterns
