#pragma once
// Filled outlines read from drawings and photoplots as printable items.

#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

// One polygon per convex part of the parts, as stableConvexParts gives them
// (a part that comes as it is, or without its spikes and collinear points,
// takes one polygon), so that every polygon is strictly convex and reads back
// from a pattern file as itself. Parts without area give none. Refused when a
// part's own pieces are refused: then there are none.
FilledRegion polygonsOfParts(std::vector<std::vector<Coordinate>>&& parts);

// The convex parts of an outline: those of splitPolygonIntoConvexParts when
// they tile its even-odd region, else the region's pieces (regionPieces).
// Parts that tile the outline's signed area tile the region only when the
// outline's edges do not cross and it winds round no place twice: a sweep
// checks that for an outline of more than one part. A cut to the nearest
// vertex can run outside the outline (across a narrow slot, or between the
// points of a star) and so cut off a piece of the outside as a part, which
// would be printed; the region's pieces tile a simple outline exactly. An
// outline whose signed area is 0 can still enclose an area (a bow tie, whose
// two loops cancel), so it is never taken as having nothing to tile. Parts
// are never given for an outline the region's pieces refuse: then refused is
// set and there are none, so that the outline is left out whole.
RegionPieces convexPartsOfOutline(const std::vector<Coordinate>& outline);

// The convex parts of an outline that read back as themselves: the parts of
// convexPartsOfOutline without their collinear points, each part that a
// further reading would cut or thin again (a spike whose tip lies on a
// straight line, a vertex left on a straight edge once its neighbour is gone)
// read again until it stands. Vertices where the outline does not turn
// (repeated places, points on a straight edge, the tips of spikes that run out
// and back along one line) are dropped first: they enclose nothing. Every part
// has three or more vertices, turns one way at every vertex, strictly, and
// reads back as itself: a part still reshaped after 32 readings is cut into
// the triangles of its fan, each of which does. No
// parts for an outline without area (fewer than three places, all on one
// line, or coordinates too near 0 for any area to be a number); refused when
// convexPartsOfOutline refuses the outline or one of its parts, and then none.
RegionPieces stableConvexParts(const std::vector<Coordinate>& outline);

// Whether stableConvexParts gives the outline back unchanged as its one
// part: a check that costs a few walks round the outline and no copy of it.
bool standsWhole(const std::vector<Coordinate>& outline);

// One convex polygon per part of the outline (stableConvexParts), with
// whether the outline was refused.
FilledRegion convexPolygonsForOutline(const std::vector<Coordinate>& outline);

} // namespace VeltranePatterns
