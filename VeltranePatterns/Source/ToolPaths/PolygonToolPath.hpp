#pragma once

#include <vector>

#include "VeltranePatterns/Source/Items/Polygon.hpp"

namespace VeltranePatterns {

// The inward spiral that covers a polygon: rings a ring spacing of
// featureWidth * 0.5 / scaleFactor apart, starting at the polygon's second
// point. The path is traced from the polygon's first point, its
// startingCoordinate: the way from there to the path's first point is part of
// the track, as printing draws it (the printer stands at the starting
// coordinate when the item begins) and as the item's length counts it. A
// user of the path that leaves that first leg out leaves a sharp first corner
// bare. A convex outline's rings are its exact insets, each walked whole
// (entered from the closing edge of the ring before where the corner is a
// right angle or sharper), so no spot inside lies farther than a spacing from
// that track and no path point lies outside the outline. Empty for fewer than
// 3 points, for an outline that lies along a line (liesAlongALine), for a ring spacing that is zero, negative or not finite, for
// coordinates that are not finite, and for a path that would need more than
// maximumToolPathPoints points or maximumPolygonPasses passes.
std::vector<Coordinate> calculatePolygonDrawingCoordinates(const Polygon& polygon, double featureWidth,
                                                           double scaleFactor);

// The same path, and whether it is empty for needing more points or passes
// than the caps allow (as against an outline or spacing that gives no path).
struct PolygonToolPath {
    std::vector<Coordinate> points;
    bool exceedsLimit = false;
};
PolygonToolPath polygonToolPath(const Polygon& polygon, double featureWidth, double scaleFactor);

} // namespace VeltranePatterns
