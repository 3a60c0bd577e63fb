#pragma once
// Hatched areas as filled items. The hatch's style decides which of its loops
// fill and by which rule (DXFHatchStyles); loops whose boxes overlap are
// filled together. A loop alone that these fill exactly, with no two pieces
// on one place (slicesFillLoopExactly: a circle, a rounded corner, a slot),
// becomes a pie-slice ArcFill per arc and convex Polygons for its outline, in
// which each arc leaves a notch to its centre that its slice fills; every
// other area becomes convex Polygons of the region its loops enclose, arcs
// followed in chords that keep their area.

#include "VeltranePatterns/Source/Import/DXF/DXFImportState.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFRecords.hpp"

namespace VeltranePatterns {

// Files the items of every filled area of the hatch, in the order of the loops
// bounding them: the ArcFills under their edges' layers, then the polygons
// under the hatch's layer. A hatch whose rings and pieces would pass what is
// left of the import's bound on hatch vertices (mostImportHatchVertices),
// whose loops cross too often, or whose nesting would take too much work,
// files nothing and is told by its number, layer and loops.
void fileHatchItems(const DXFHatch& hatch, DXFImportState& state);

} // namespace VeltranePatterns
