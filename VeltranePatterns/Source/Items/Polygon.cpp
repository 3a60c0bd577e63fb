/*
 * Builds a polygon from its vertices after checking that each is finite, and leaves the length of
 * the tool path to the polygon tool-path code. The motion holds only velocity and acceleration;
 * surface sensing is kept in the polygon's own field, and scaling passes both on.
 */
#include "VeltranePatterns/Source/Items/Polygon.hpp"

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"

#include "VeltranePatterns/Source/ToolPaths/PolygonToolPath.hpp"
#include "VeltranePatterns/Source/ToolPaths/ToolPathLength.hpp"

namespace VeltranePatterns {

Polygon::Polygon(std::vector<Coordinate> points, std::optional<double> velocity,
                 std::optional<double> acceleration, bool surfaceSensing)
    : points_(std::move(points)), motion_(velocity, acceleration), surfaceSensing_(surfaceSensing) {
    requireFinite(itemKind, points_);
}

Coordinate Polygon::startingCoordinate() const {
    return points_.empty() ? Coordinate::zero : points_.front();
}

double Polygon::itemLengthForFeatureWidth(double featureWidth, double scaleFactor) const {
    return toolPathLength(startingCoordinate(),
                          calculatePolygonDrawingCoordinates(*this, featureWidth, scaleFactor));
}

Limits Polygon::limits() const {
    return VeltranePatterns::limits(points_);
}

PatternItemPtr Polygon::reversed() const {
    // Items live in shared pointers; a copy serves one that lives elsewhere.
    if (PatternItemPtr self = weak_from_this().lock()) {
        return self;
    }
    return std::make_shared<const Polygon>(*this);
}

PatternItemPtr Polygon::scaledBy(double factor) const {
    std::vector<Coordinate> scaled;
    // The reserve makes one allocation for any number of vertices. An empty polygon scales to an
    // empty one, whose start stays (0, 0, 0).
    scaled.reserve(points_.size());
    for (const Coordinate& p : points_) {
        scaled.push_back(p * factor);
    }
    return std::make_shared<const Polygon>(std::move(scaled), velocity(), acceleration(), surfaceSensing_);
}

} // namespace VeltranePatterns
