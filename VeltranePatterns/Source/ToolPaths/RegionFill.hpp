#pragma once
// Filling a large filled region (a photoplot's copper pour) with few convex
// pieces. Pieces are cut off the outline greedily, each as long a run of
// consecutive vertices as stays convex and holds no other vertex, so a pour of
// tens of thousands of vertices gives pieces of many vertices each instead of
// nearly one per vertex. The pieces tile the region exactly: together they
// cover its area once. Outlines this cannot tile (crossing themselves, winding
// round more than once, or too costly to cut this way) are swept into convex
// pieces of the region they enclose by the even-odd rule instead
// (EvenOddRegion), so the pieces always tile that region.

#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"

namespace VeltranePatterns {

// The most vertices one piece takes, so that the tool path of each stays cheap.
inline constexpr std::size_t maximumRegionPieceVertices = 512;

// The convex pieces of the outline, each in the outline's own direction; none
// for an outline of fewer than 3 places or with a coordinate that is not
// finite, and none for a region the sweep refuses (see fillRegion).
std::vector<std::vector<Coordinate>> convexPiecesOfRegion(const std::vector<Coordinate>& outline);

struct RegionPieces {
    std::vector<std::vector<Coordinate>> pieces;
    // Set when the outline has places enough for an area but gives no
    // pieces: a coordinate or an area that is no finite number, or a region
    // the sweep could not tile.
    bool refused = false;
};

// The pieces of convexPiecesOfRegion, with whether the region was refused.
RegionPieces regionPieces(const std::vector<Coordinate>& outline);

struct FilledRegion {
    // One Polygon per piece, each without its collinear points.
    std::vector<PatternItemPtr> polygons;
    // Set when the outline has places enough for an area but gives no
    // pieces: a coordinate or an area that is no finite number, or a region
    // the sweep could not tile. An import says so in its notes.
    bool refused = false;
};

// Takes the outline by value: a caller that moves it in spares the fill a
// copy of a large outline.
FilledRegion fillRegion(std::vector<Coordinate> outline);

// One Polygon per piece, each without its collinear points.
std::vector<PatternItemPtr> regionFillPolygons(const std::vector<Coordinate>& outline);

} // namespace VeltranePatterns
