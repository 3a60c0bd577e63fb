#pragma once
// Whether a hatch loop's arcs can be filled as pie slices about their centres,
// with the rest of the loop as the polygon of its corners notched to each
// arc's centre, so that the pieces fill the loop exactly and none covers a
// place another covers.

#include "VeltranePatterns/Source/Import/DXF/DXFHatchLoops.hpp"

namespace VeltranePatterns {

// Loops of more edges than this are followed in chords: telling whether a
// loop runs clear of itself compares every two of its edges.
inline constexpr std::size_t mostSlicedLoopEdges = 64;

// True for a loop without arcs and for one full circle; else for a loop of at most mostSlicedLoopEdges
// edges that runs clear of itself (no two edges meet but neighbours at their
// common end), whose arcs all turn the way the loop runs round (they bulge
// outward), and whose notched outline (outlineWithArcCentres) runs round the
// same way without crossing itself or winding twice round any place, or
// lies along a line. Then the loop's area, counted by how often the loop
// winds round each place (once inside, never outside), is the notched
// outline's plus each slice's, each of them counted the same way and none
// below 0: every place inside lies in one piece only. Any other loop, such
// as one whose arc of less than 180 degrees has its centre outside, a lens,
// or a loop that touches itself, is not filled this way.
bool slicesFillLoopExactly(const HatchLoopPath& path);

} // namespace VeltranePatterns
