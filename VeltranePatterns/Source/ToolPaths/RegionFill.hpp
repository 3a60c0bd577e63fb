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
#include "VeltranePatterns/Source/ToolPaths/EvenOddRegion.hpp"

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
    // One strictly convex Polygon per piece (polygonsOfParts).
    std::vector<PatternItemPtr> polygons;
    // Set when the outline has places enough for an area but gives no
    // pieces: a coordinate or an area that is no finite number, or a region
    // the sweep could not tile. An import says so in its notes.
    bool refused = false;

    // An outline that was not refused and still gives no polygon encloses no
    // area (all its places on one line, or too near one another for an area
    // between them to be a number): an import leaves it out and says so.
    bool enclosesNoArea() const { return !refused && polygons.empty(); }
    // Set, with refused, when the pieces would have more vertices than the
    // fill was allowed, or the loops cross one another too often.
    bool tooLarge = false;
};

// Takes the outline by value: a caller that moves it in spares the fill a
// copy of a large outline.
FilledRegion fillRegion(std::vector<Coordinate> outline);

// The polygons of fillRegion.
std::vector<PatternItemPtr> regionFillPolygons(const std::vector<Coordinate>& outline);

// The region several loops enclose together by the even-odd rule (a place is
// inside when it lies inside an odd number of them), as counter-clockwise
// convex Polygons; refused as fillRegion refuses.
FilledRegion fillEvenOddLoops(const std::vector<std::vector<Coordinate>>& loops,
                              std::size_t mostPieceVertices = unboundedPieceVertices);

// The union of the regions the loops enclose, each by the even-odd rule on
// its own, as counter-clockwise convex Polygons; refused as fillRegion refuses.
FilledRegion fillUnionOfLoops(const std::vector<std::vector<Coordinate>>& loops,
                              std::size_t mostPieceVertices = unboundedPieceVertices);

} // namespace VeltranePatterns
