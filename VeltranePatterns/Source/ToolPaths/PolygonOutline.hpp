#pragma once
// Helpers that prepare polygon outlines read from files and that the polygon
// tool path builds on. Lengths and cross products of 0.01 or less count as
// zero.

#include <cstddef>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

struct PolygonVertexTurn {
    Coordinate vertex;
    // (A - P) x (B - P) in x and y, with A the predecessor and B the successor of
    // the vertex P: negative at the convex vertices of a counter-clockwise
    // outline (y up), positive at those of a clockwise one, 0 on a straight line.
    double turn = 0.0;
};

struct PolygonInsetStep {
    // Unit direction of the edge leaving the vertex; zero for an edge of 0.01 or less.
    Coordinate direction;
    // How far short of the next edge's line a walk along this edge stops so as
    // to land on that line shifted inward by the inset distance.
    double stepBack = 0.0;
};

// Corners whose turn has a sine of this or less count as straight: the tool
// path treats their two edges as parallel, and the step table steps back by the
// inset distance itself there.
inline constexpr double parallelEdgeSine = 1e-6;

enum class PolygonWindingType {
    clockwiseConvex,
    counterclockwiseConvex,
    clockwiseConcave,
    counterclockwiseConcave
};

// One entry per vertex, cyclic; empty for an empty outline.
std::vector<PolygonVertexTurn> polygonVertexTurns(const std::vector<Coordinate>& points);

// One entry per vertex for an inset of the given distance; empty for fewer than
// 3 points. The step back is distance / sin(angle at the next vertex), so that
// rings stay one inset apart also at the slight corners of a tessellated curve
// and at sharp tips; it is the distance itself at a straight corner.
std::vector<PolygonInsetStep> insetPolygonOutline(const std::vector<Coordinate>& points, double distance);

// Of all vertices but the given one and its two neighbours, the one nearest to
// it in 3-D (the lowest index on equal distances); the vertex itself when there
// is no other.
std::size_t nearestNonAdjacentVertex(std::size_t vertexIndex, const std::vector<Coordinate>& points);

PolygonWindingType polygonWindingType(const std::vector<Coordinate>& points);

// The area the outline encloses in x and y: positive when it runs
// counter-clockwise (y up), negative when clockwise.
double signedArea(const std::vector<Coordinate>& points);

// The convex parts of an outline, cutting along the diagonal from the first
// minority-turn vertex to its nearest non-adjacent vertex, first part first. A
// convex outline is its own single part; fewer than 3 points give no parts, a
// mixed-turn triangle is dropped, and an outline with a coordinate that is not
// finite gives no parts.
std::vector<std::vector<Coordinate>> splitPolygonIntoConvexParts(const std::vector<Coordinate>& points);

// How far, relative to the larger side of an outline's box, dropping vertices
// may move the outline: a micron or less on anything a positioner reaches,
// whatever the unit, and the same choice for the same shape in any unit.
inline constexpr double relativeCollinearTolerance = 1e-7;

// The share of an outline's area that dropping its collinear points may take
// off or add, in all, beyond what rounding makes of an area of nothing.
inline constexpr double droppedAreaShare = 1e-10;

// The outline without the vertices that dropping moves it by no more than the
// tolerance (relativeCollinearTolerance of the larger side of its box): each
// run of dropped vertices lies within the tolerance of the chord that replaces
// it, in x, y and z, so a finely divided curve keeps its vertices and its
// area, while points on a straight edge and repeated points go. The runs
// dropped change the outline's area by droppedAreaShare of it at most, so a
// thin outline keeps its area too. The lowest
// vertex in x (then y) always stays. Outlines of fewer than 3 points are
// returned unchanged; one whose vertices all lie at one place gives none.
std::vector<Coordinate> removeCollinearPolygonPoints(const std::vector<Coordinate>& points);
// The same, handing back the outline itself when it loses no vertex.
std::vector<Coordinate> removeCollinearPolygonPoints(std::vector<Coordinate>&& points);
// Whether removeCollinearPolygonPoints keeps every vertex of the outline,
// found without building the outline it gives.
bool keepsEveryPolygonPoint(const std::vector<Coordinate>& points);

// The outline without the vertices where it does not turn, exactly: repeated
// places, points on the straight line through their neighbours, and the tips
// of spikes that run out and back along one line. None of them encloses
// anything, and dropping one can leave a neighbour that does not turn either,
// which goes in turn. Nothing is left of an outline without area (fewer than
// three places, all on one line, or so near one another that no turn between
// them is a number other than 0).
std::vector<Coordinate> withoutFlatCorners(const std::vector<Coordinate>& points);
// The same, handing back the outline itself when it has no flat corner.
std::vector<Coordinate> withoutFlatCorners(std::vector<Coordinate>&& points);
// Whether the outline has a vertex where it does not turn, exactly, as
// withoutFlatCorners finds them.
bool hasFlatCorner(const std::vector<Coordinate>& points);

// Whether the area the outline encloses is no more than rounding its points
// to doubles could make of none: points that lie on one line before rounding
// (or at one place), however many. It bounds the triangles from the first
// point to each edge, which cover whatever the outline encloses, by the
// rounding of their cross products and of coordinates of the outline's
// size. An outline with a coordinate that is no finite number has an area
// beyond rounding (others refuse it).
bool areaWithinRounding(const std::vector<Coordinate>& points);

// Whether the outline lies along one line, too thin for a path inside it:
// its area is within rounding, or fewer than three vertices are left once
// its flat corners (withoutFlatCorners) go and then every vertex that lies
// within the collinear tolerance of the chord replacing it, whatever the
// area between them.
bool liesAlongALine(const std::vector<Coordinate>& points);

} // namespace VeltranePatterns
