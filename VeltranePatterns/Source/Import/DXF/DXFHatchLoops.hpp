#pragma once
// One boundary loop of a hatch as the path it runs, after mirroring: its edges
// joined head to tail in the order recorded, each turned the way that joins
// the whole loop by its ends, whichever way the file wrote it and whatever
// edge the loop starts at.

#include <cstddef>
#include <limits>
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
    // Along an ellipse arc or a spline: the points strictly between `from`
    // and `to`, in the edge's direction, each chord within hatchArcChordSag
    // of the curve. None for a line or an arc.
    std::vector<Coordinate> inner{};
};

class HatchLoopPath {
  public:
    // The path of the mirrored line, arc, ellipse and spline edges of one
    // loop; edges of other kinds take no part. The arcs are referred to, not
    // copied: the list must outlive the path. Ellipses and splines are
    // followed in points, at most mostCurvePoints of them together: past
    // that, or where one cannot be followed, the path is too large.
    explicit HatchLoopPath(const std::vector<DXFEntity>& mirroredEdges,
                           std::size_t mostCurvePoints = std::numeric_limits<std::size_t>::max());

    const std::vector<HatchLoopEdge>& edges() const { return edges_; }
    bool empty() const { return edges_.empty(); }
    bool tooLarge() const { return tooLarge_; }
    // Whether the path has an ellipse or spline edge.
    bool hasCurves() const { return hasCurves_; }

    // Where an edge does not end where the next one starts (one between them
    // could not be read, or the file leaves a gap), the path keeps both ends
    // and runs straight from the one to the other.
    //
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
    // Whether the edge's end lies apart from the next edge's start.
    bool endsApart(std::size_t edge) const;

    std::vector<HatchLoopEdge> edges_;
    double gapTolerance_ = 0.0;
    bool tooLarge_ = false;
    bool hasCurves_ = false;
};

} // namespace VeltranePatterns
