#pragma once
// Which edges of an outline on an integer grid cross: a sweep from left to
// right keeps the edges it meets in their order from bottom to top and looks
// only at edges that come next to each other there, as edges must just before
// they cross. Cost about (n + k) log n for n edges that cross k times, however
// long or close together the edges are. Exact for coordinates within 2^40 of
// 0, with edges that touch, meet at a vertex, run along each other, are
// vertical or have no length.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "VeltranePatterns/Source/ToolPaths/GridSegment.hpp"

namespace VeltranePatterns {

// Every pair of segments that cross at a place inside both (not those that
// only touch or run along each other), as their indices, the smaller first,
// each pair once, in no particular order. Nothing once more than
// mostCrossings pairs are found: segments that cross each other without
// bound (thousands of nearly coincident loops) would take as long and as
// much memory as their crossings' number, the square of theirs.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>>
crossingPairs(const std::vector<GridSegment>& segments, std::size_t mostCrossings);

} // namespace VeltranePatterns
