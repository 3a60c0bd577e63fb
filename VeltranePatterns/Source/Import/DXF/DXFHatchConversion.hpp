#pragma once
// Hatched areas as filled items. The loops of a hatch bound filled areas and
// holes by their nesting and the hatch's style; holes stay empty. A filled
// loop without holes whose arcs all bulge outward becomes a pie-slice ArcFill
// per arc and convex Polygons for its outline, in which each arc leaves a notch
// to its centre that its slice fills; every other area becomes convex Polygons
// of its outline, arcs followed in chords, with its holes cut out.

#include "VeltranePatterns/Source/Import/DXF/DXFImportState.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFRecords.hpp"

namespace VeltranePatterns {

// Files the items of every filled area of the hatch, in the order of the loops
// bounding them: the ArcFills under their edges' layers, then the polygons
// under the hatch's layer.
void fileHatchItems(const DXFHatch& hatch, DXFImportState& state);

} // namespace VeltranePatterns
