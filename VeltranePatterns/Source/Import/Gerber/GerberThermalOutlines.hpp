#pragma once
// A thermal relief of an aperture macro: a ring cut into four by a cross of
// gaps, each quarter an outline of straight edges along the gaps and arcs of
// the two circles, the arcs followed by chords as the arcs of regions are.

#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

// The four quarters of the thermal about the centre, in the macro's axes and
// not yet turned by its rotation: the ring between the inner and the outer
// diameter less the two bands of the gap's width along the axes through the
// centre (a gap of 0 leaves the whole ring, in four quarters). Each arc is
// followed by chords that stray at most the sag from it and enclose exactly
// the area it does. An inner circle that does not reach past the corner where
// the gaps meet leaves that corner on the quarter. The numbers must be
// finite, with 0 <= inner < outer and 0 <= gap and the gap narrower than
// outer / sqrt(2), so that each quarter has an area.
std::vector<std::vector<Coordinate>> thermalOutlines(const Coordinate& center, double outerDiameter,
                                                     double innerDiameter, double gap, double sag);

} // namespace VeltranePatterns
