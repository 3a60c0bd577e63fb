#pragma once
// One boundary loop of a hatch as the path it runs, after mirroring: its edges
// joined head to tail in the order recorded, each turned the way that joins
// the whole loop by its ends, whichever way the file wrote it and whatever
// edge the loop starts at.

#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFEntity.hpp"

namespace VeltranePatterns {

struct HatchLoopEdge {
    Coordinate from;
    Coordinate to;
    // The mirrored arc edge, when this edge is an arc; nothing for a line.
    const DXFEntity::Arc* arc = nullptr;
    // Along an arc: the angle of `from` about the centre and the signed sweep
    // to `to`, in radians; positive turns counter-clockwise.
    double startRadians = 0.0;
    double sweepRadians = 0.0;
};

class HatchLoopPath {
  public:
    // The path of the mirrored line and arc edges of one loop; edges of other
    // kinds take no part. The arcs are referred to, not copied: the list must
    // outlive the path.
    explicit HatchLoopPath(const std::vector<DXFEntity>& mirroredEdges);

    const std::vector<HatchLoopEdge>& edges() const { return edges_; }
    bool empty() const { return edges_.empty(); }

    // The corners of the path, with each arc's centre after its start: filled
    // with the arcs' pie slices, this covers a loop whose arcs bulge outward
    // where slicesFillLoopExactly says so.
    std::vector<Coordinate> outlineWithArcCentres() const;
    // The path as a ring of straight edges, arcs followed in chords within
    // hatchArcChordSag of them that enclose their areas (outlineArcChords);
    // not closed explicitly.
    std::vector<Coordinate> ring() const;
    // The number of points ring() gives, worked out without making them.
    std::size_t ringSize() const;

  private:
    std::vector<HatchLoopEdge> edges_;
};

} // namespace VeltranePatterns
