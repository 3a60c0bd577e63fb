#pragma once
// Exact predicates on grid coordinates (within 2^40 of 0): products of two
// coordinate differences fit 128 bits; products of two 128-bit numbers are
// compared in 256.

#include "VeltranePatterns/Source/ToolPaths/GridSegment.hpp"

namespace VeltranePatterns {

__extension__ using GridWideInteger = __int128;

// The sign of (b - a) x (c - a): 1 when c lies left of the line from a to b,
// -1 right of it, 0 on it.
inline int gridOrientation(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    const GridWideInteger cross = static_cast<GridWideInteger>(b.x - a.x) * (c.y - a.y) -
                                  static_cast<GridWideInteger>(b.y - a.y) * (c.x - a.x);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// The sign of a * b - c * d, exactly, for any 128-bit a, b, c, d.
int productDifferenceSign(GridWideInteger a, GridWideInteger b, GridWideInteger c, GridWideInteger d);

// Whether the two segments cross at a place inside both: neither touches the
// other nor runs along it.
inline bool crossProperly(const GridSegment& s, const GridSegment& t) {
    return gridOrientation(s.first, s.second, t.first) * gridOrientation(s.first, s.second, t.second) < 0 &&
           gridOrientation(t.first, t.second, s.first) * gridOrientation(t.first, t.second, s.second) < 0;
}

} // namespace VeltranePatterns
