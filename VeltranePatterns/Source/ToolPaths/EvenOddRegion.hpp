#pragma once
// The region an outline encloses by the even-odd rule (a point is inside when
// a ray from it crosses the outline an odd number of times), cut into convex
// pieces by a sweep. The sweep takes the outline's own edges as long as no two
// of them cross; edges that touch, meet at a vertex another edge passes
// through, or run along each other (cut-in lines) are fine. An outline whose
// edges cross is first split where they cross (EdgeCrossings), so that no
// two edges cross, and that is swept. This serves any outline: one that crosses
// itself, winds round more than once, or runs along itself included. Several
// loops are swept together the same way, by the even-odd rule or by their
// winding number (FillRule).

#include <cstddef>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

struct EvenOddPieces {
    // Convex pieces that tile the region: each a run of the edges' points
    // between two cuts across the sweep, horizontal (vertical where an
    // outline's edges run mostly up and down side by side and it is swept
    // along x), counter-clockwise (y up) or clockwise as asked, all at the z
    // of the outline's first point.
    std::vector<std::vector<Coordinate>> pieces;
    // The region's area, positive; 0 for a region without area.
    double area = 0.0;
    // Whether the outline's own edges cross (they were split where they do).
    bool crossesItself = false;
    // False when the sweep met edges it could not resolve, or the pieces'
    // areas do not add up to the region's: such a region is refused (no
    // pieces) rather than printed wrongly.
    bool tiled = false;
    // Set (and tiled not) when the pieces would take more vertices than
    // allowed, or the edges cross more often than mostRegionCrossings.
    bool tooLarge = false;
};

// The most places where edges cross that a sweep resolves: each costs the
// sweep time and memory, and thousands of loops over one another cross
// each other as often as the square of their number.
inline constexpr std::size_t mostRegionCrossings = 200'000;

// No bound on the pieces' vertices.
inline constexpr std::size_t unboundedPieceVertices = static_cast<std::size_t>(-1);

// Which places a set of loops encloses, from the winding number there (how
// often the loops wind round it counter-clockwise, less clockwise).
enum class FillRule : bool {
    // An odd winding number: a ray from the place crosses the loops an odd
    // number of times.
    evenOdd,
    // Any winding number but 0: for loops that each wind once
    // counter-clockwise round what they enclose, the union of those.
    nonZero
};

enum class PiecesWanted : bool {
    always,
    // Only for an outline that crosses itself: the caller cuts one that does
    // not in its own way and checks those pieces' areas itself, so for such
    // an outline the sweep finds only whether every span inside the region is
    // closed (tiled) and the region's area, without making pieces or adding
    // up their areas.
    whenCrossing
};

// Cost about n log n in the outline's vertices for an outline whose edges do
// not cross; one that crosses itself costs about that plus its crossings.
// An outline with an x or y that is not finite is refused (not tiled). One
// whose coordinates all lie below about 1e-293 in size encloses no area that a
// double can hold: it is a region without area (tiled, no pieces, area 0).
EvenOddPieces evenOddPieces(const std::vector<Coordinate>& outline, std::size_t mostVertices,
                            bool counterClockwise, PiecesWanted wanted = PiecesWanted::always,
                            std::size_t mostPieceVertices = unboundedPieceVertices);

// The same for the region several closed loops enclose together by the rule,
// each loop closing from its last point to its first; loops may cross,
// touch or run along each other and one another. Pieces are at the z of the
// first loop's first point.
// mostPieceVertices bounds the vertices of all pieces together.
EvenOddPieces regionOfLoops(const std::vector<std::vector<Coordinate>>& loops, FillRule rule,
                            std::size_t mostVertices, bool counterClockwise,
                            PiecesWanted wanted = PiecesWanted::always,
                            std::size_t mostPieceVertices = unboundedPieceVertices);

} // namespace VeltranePatterns
