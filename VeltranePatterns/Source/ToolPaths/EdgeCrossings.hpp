#pragma once
// Where the edges of an outline on an integer grid cross: every edge split at
// each place where another crosses it (inside both), that place rounded to
// the nearest grid point, and led through every vertex or rounded crossing
// whose square of one grid step (the point within half a step on both axes)
// it passes through. That takes away every crossing the edges had, and
// nearly always leaves none, but not always: a piece led through a rounded
// point can come to cross another piece it did not cross before (on 100,000
// random self-crossing outlines, 7 kept a crossing after one split). A caller
// that needs no two edges to cross checks the pieces and splits them again;
// the region fill does, and on those outlines a second split left none.

#include <cstddef>
#include <optional>
#include <vector>

#include "VeltranePatterns/Source/ToolPaths/GridSegment.hpp"

namespace VeltranePatterns {

// Coordinates must lie within 2^39 of 0 (the search runs on half steps), so that each crossing is found
// exactly. The crossings are found by a sweep (CrossingSweep), and the pieces
// through the rounded crossings checked by another: cost about (n + k) log n
// for n edges crossing k times. Only where that check finds pieces that
// cross are the edges led through the squares, by a sweep over the edges and
// two segments per vertex and crossing.
// Nothing when the segments cross more than mostCrossings times.
std::optional<std::vector<GridSegment>> splitAtCrossings(const std::vector<GridSegment>& segments,
                                                         std::size_t mostCrossings);

// The first step of splitAtCrossings alone: every segment split at each place
// where another crosses it, rounded, without the check of the pieces or the
// leading through squares. For a caller whose own sweep over the pieces finds
// any two that cross (the region fill's, as it cuts its pieces): where it
// finds none, the sweep that checks them here is spared; where it does,
// splitAtCrossings gives the pieces it would have. Cost about (n + k) log n.
// Nothing when the segments cross more than mostCrossings times.
std::optional<std::vector<GridSegment>> splitAtRoundedCrossings(const std::vector<GridSegment>& segments,
                                                                std::size_t mostCrossings);

} // namespace VeltranePatterns
