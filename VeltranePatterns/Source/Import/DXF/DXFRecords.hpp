#pragma once
// The records of a DXF drawing besides its entities: sections, layer table
// records, block definitions and hatches.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFEntity.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFOptions.hpp"

namespace VeltranePatterns {

// A section of the file by the name of its code-2 group, or "-Corrupt-".
struct DXFSection {
    std::string name;
};

// One record of the LAYER table: its name and every other group of the record,
// keyed by group code (a repeated code keeps its last value).
struct DXFLayer {
    std::string name;
    std::map<std::int64_t, std::string> properties;
};

// A hatched region: one list of edge entities (lines, arcs, ellipse arcs and
// splines) per boundary loop.
struct DXFHatch {
    std::string layerName;
    bool solid = false;
    DXFHatchOptions boundaryPathType;
    std::vector<std::vector<DXFEntity>> loops;
    // Boundary edges that give no entity: edges whose values are missing or
    // describe no curve (a spline whose knots do not fit its control points).
    // The loops run straight across the gaps they leave.
    std::size_t edgesNotRead = 0;
    // The hatch style (group 75): 0 fills the nesting levels of the loops
    // alternately, 1 only the outermost areas, 2 the outermost loops whole.
    std::int64_t style = 0;
    // Spline edges of a degree above the highest followed, which give no
    // entity either and are told apart, and the degree of the first.
    std::size_t splineEdgesAboveDegree = 0;
    std::int64_t firstDegreeAbove = 0;

    // The hatch placed as a block reference places it: every edge placed.
    DXFHatch correctForOffset(const Coordinate& offset, const ScaleFactors& scale, const Angle& rotation) const;
};

// What placing one copy of a block costs, worked out once, when the block is
// built, so that a reference is weighed before anything is placed.
struct DXFBlockCost {
    // The entities placed, an entity with a list of positions counting once
    // per position and a hatch once per loop; at least 1, so that even an
    // empty block costs something per copy.
    std::size_t entities = 1;
    // The points its hatches' boundaries are followed in at the block's own
    // size: those of straight edges, which any scale leaves alike, and those
    // of curved ones, whose chords grow in number as the square root of the
    // scale.
    std::size_t straightHatchPoints = 0;
    double curvedHatchPoints = 0.0;
    std::size_t curvedHatchEdges = 0;

    // The points its hatches take placed at the scale (the magnitude of x's).
    std::size_t hatchPoints(double scale) const;
};

// A block definition: its name and its entities in file order, references to
// other blocks placed in them, and its hatches (those of the blocks it refers
// to included), which reach a drawing only through a reference to the block.
struct DXFBlock {
    std::string name;
    std::vector<DXFEntity> entities;
    std::vector<DXFHatch> hatches;
    DXFBlockCost cost{};
};

} // namespace VeltranePatterns
