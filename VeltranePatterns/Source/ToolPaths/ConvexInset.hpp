#pragma once
// The exact inward offsets of a convex outline, which the polygon tool path
// walks ring by ring: each ring is the set of points at least the inset
// distance inside the ring before it, so an edge that shrinks away as the
// rings move in drops out instead of turning the ring inside out.

#include <cstddef>
#include <optional>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

struct ConvexRing {
    // Vertex j starts edge j; the ring closes from the last vertex to the first.
    std::vector<Coordinate> vertices;
    // Unit direction of edge j in x and y (z 0).
    std::vector<Coordinate> directions;
    // +1 for a ring running counter-clockwise (y up), -1 for clockwise.
    double sense = 1.0;

    bool empty() const { return vertices.empty(); }
    std::size_t size() const { return vertices.size(); }
};

// The largest distance in x or y of a point from the first one: the size
// that the rings' tolerances are reckoned from.
double outlineExtent(const std::vector<Coordinate>& points);

// The outline as a ring: without repeated points and without corners that go
// straight on (their sine 1e-6 or less), starting at the first vertex kept.
// Nothing for an outline that is not convex, turns round more than once, has
// fewer than three corners or a coordinate that is not finite.
std::optional<ConvexRing> convexRingOf(const std::vector<Coordinate>& points);

// The points of the ring at least the distance inside it, as a ring of the
// same sense whose edges lie on the ring's edge lines moved in by the
// distance, in the ring's order, starting at the first edge that is left. A
// ring that shrinks to a point or a segment is kept (within the tolerance,
// a length); an empty ring when nothing is left.
ConvexRing insetConvexRing(const ConvexRing& ring, double distance, double tolerance);

} // namespace VeltranePatterns
