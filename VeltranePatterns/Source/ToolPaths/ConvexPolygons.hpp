#pragma once
// Filled outlines read from drawings and photoplots as printable items.

#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

// One polygon per part, each without its collinear points; the parts' points
// become the polygons'.
std::vector<PatternItemPtr> polygonsOfParts(std::vector<std::vector<Coordinate>>&& parts);

// The convex parts of an outline: those of splitPolygonIntoConvexParts when
// they tile it, else the region's pieces (regionPieces). A cut to the nearest
// vertex can run outside the outline (across a narrow slot, or between the
// points of a star) and so cut off a piece of the outside as a part, which
// would be printed; the region's pieces tile a simple outline exactly. An
// outline whose signed area is 0 can still enclose an area (a bow tie, whose
// two loops cancel), so it is never taken as having nothing to tile. Parts
// are never given for an outline the region's pieces refuse: then refused is
// set and there are none, so that the outline is left out whole.
RegionPieces convexPartsOfOutline(const std::vector<Coordinate>& outline);

// One convex polygon per part of the outline (convexPartsOfOutline), each
// without its collinear points, with whether the outline was refused.
FilledRegion convexPolygonsForOutline(const std::vector<Coordinate>& outline);

} // namespace VeltranePatterns
