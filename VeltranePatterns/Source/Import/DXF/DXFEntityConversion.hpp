#pragma once
// The pattern items of one mirrored DXF entity: lines, arcs (bulge arcs of
// light-weight polylines included), points and convex polygons. Ellipses and
// splines cannot be printed and give nothing; the import counts them, solids
// whose outlines enclose no area, and solids whose outlines give no piece that
// can be printed.

#include <string>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFEntity.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"
#include "VeltranePatterns/Source/ToolPaths/ConvexPolygons.hpp"

namespace VeltranePatterns {

struct DXFEntityItems {
    std::string layerName;
    std::vector<PatternItemPtr> items;
    // Set for a solid whose outline encloses no area, which gives no item.
    bool enclosesNoArea = false;
};

DXFEntityItems patternItemsForEntity(const DXFEntity& mirroredEntity);

} // namespace VeltranePatterns
