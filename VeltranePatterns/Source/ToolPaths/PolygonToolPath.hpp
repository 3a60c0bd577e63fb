#pragma once

#include <vector>

#include "VeltranePatterns/Source/Items/Polygon.hpp"

namespace VeltranePatterns {

// The inward spiral that covers a polygon: rings a ring spacing of
// featureWidth * 0.5 / scaleFactor apart, starting at the polygon's second
// point. A convex outline's rings are its exact insets, each walked whole
// (entered from the closing edge of the ring before where the corner is a
// right angle or sharper), so no spot inside lies farther than a spacing from
// the path and no path point lies outside the outline. Empty for fewer than 3
// points, for a ring spacing that is zero, negative or not finite, for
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
