#pragma once
// Where the edges of an outline on an integer grid cross: every edge split at
// each place where another crosses it (inside both), that place rounded to
// the nearest grid point. Rounding can leave edges that cross again close by;
// splitting the result once more resolves those.

#include <vector>

#include "VeltranePatterns/Source/ToolPaths/GridSegment.hpp"

namespace VeltranePatterns {

// Coordinates must lie within 2^40 of 0, so that each crossing is found
// exactly. The crossings are found by a sweep (CrossingSweep): cost about
// (n + k) log n for n edges crossing k times.
std::vector<GridSegment> splitAtCrossings(const std::vector<GridSegment>& segments);

} // namespace VeltranePatterns
