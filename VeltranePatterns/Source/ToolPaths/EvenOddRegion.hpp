#pragma once
// The region an outline encloses by the even-odd rule (a point is inside when
// a ray from it crosses the outline an odd number of times), resolved into
// loops that neither cross nor touch, and cut into convex pieces by a sweep.
// This serves any outline: one that crosses itself, winds round more than
// once, or runs along itself (cut-in lines) included.

#include <cstddef>
#include <memory>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

class EvenOddRegion {
  public:
    // The outline's coordinates must be finite.
    explicit EvenOddRegion(const std::vector<Coordinate>& outline);
    ~EvenOddRegion();
    EvenOddRegion(const EvenOddRegion&) = delete;
    EvenOddRegion& operator=(const EvenOddRegion&) = delete;

    // The region's area, positive.
    double area() const;

    // Convex pieces that tile the region: each a run of the loops' vertices
    // between two horizontal cuts, of at most the given number of vertices,
    // counter-clockwise (y up) when counterClockwise is set, else clockwise.
    // Cost about n log n in the loops' vertices. All pieces take the z of the
    // outline's first point. None when the sweep meets loops that touch in a
    // way it cannot resolve, or when the pieces' areas do not add up to the
    // region's: such a region is refused rather than printed wrongly.
    std::vector<std::vector<Coordinate>> convexPieces(std::size_t mostVertices, bool counterClockwise) const;

  private:
    struct Loops;
    std::unique_ptr<Loops> loops_;
};

} // namespace VeltranePatterns
