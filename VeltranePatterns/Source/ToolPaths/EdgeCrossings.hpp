#pragma once
// Where the edges of an outline on an integer grid cross: every edge split at
// each place where another crosses it (inside both), that place rounded to
// the nearest grid point. Rounding can leave edges that cross again close by;
// splitting the result once more resolves those.

#include <cstdint>
#include <utility>
#include <vector>

namespace VeltranePatterns {

using GridInteger = std::int64_t;

// A point of the integer grid that outlines are resolved on.
struct GridPoint {
    GridInteger x = 0;
    GridInteger y = 0;

    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

using GridSegment = std::pair<GridPoint, GridPoint>;

// Coordinates must lie within 2^40 of 0, so that each crossing is found
// exactly. Edges are bucketed in a uniform grid over their box, so short
// edges cost about their number plus the crossings'. Long edges packed close
// together share their cells with many others, and every pair in a cell is
// looked at: an outline of waves that keep their height as they grow in
// number (so its edges keep their length) costs about the square of its
// edges, whatever the cell size. Only a sweep along the edges would avoid it.
std::vector<GridSegment> splitAtCrossings(const std::vector<GridSegment>& segments);

} // namespace VeltranePatterns
