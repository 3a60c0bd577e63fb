#pragma once
// The areas a hatch fills, from the rings of its boundary loops: which rings
// bound filled areas and which bound holes in them, by the nesting of the rings
// and the hatch's style, and a filled ring with its holes as one ring that the
// region fill can take.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

// A filled area: the ring that bounds it and the rings of the holes in it, by
// their index among the hatch's rings.
struct HatchArea {
    std::size_t outer = 0;
    std::vector<std::size_t> holes;
};

// The hatch styles (group 75): the nesting levels alternate between filled and
// empty ("normal"); only the outermost areas are filled, less their holes
// ("outer"); or the outermost rings are filled whole ("ignore").
enum class HatchStyle : std::int64_t { normal = 0, outer = 1, ignore = 2 };

// The filled areas of the rings, in the order of their outer rings. A ring
// lies inside those that hold its first edge's midpoint; rings inside an odd
// number of others bound holes in the innermost ring holding them.
std::vector<HatchArea> hatchAreas(const std::vector<std::vector<Coordinate>>& rings, HatchStyle style);

// The outer ring, counter-clockwise, with each hole (clockwise) joined to it
// by a cut-in that runs from a vertex of the ring to the hole's leftmost
// vertex and back: one ring of the same area that bounds the area less its holes.
std::vector<Coordinate> ringWithHoles(const std::vector<Coordinate>& outer,
                                      const std::vector<const std::vector<Coordinate>*>& holes);

} // namespace VeltranePatterns
