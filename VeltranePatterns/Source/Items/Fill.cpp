/*
 * Builds rectangular fill items from a starting corner and signed extents, and derives the far
 * corner, bounds, length and copies from them. The constructor stores the values and then checks
 * that the corner and all three extents are finite. The length is measured along the drawing
 * coordinates that the fill tool path produces for a feature width and scale. Reversal and scaling
 * build new items through the same checks.
 */
#include "VeltranePatterns/Source/Items/Fill.hpp"

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"

#include "VeltranePatterns/Source/ToolPaths/FillToolPath.hpp"
#include "VeltranePatterns/Source/ToolPaths/ToolPathLength.hpp"

namespace VeltranePatterns {

Fill::Fill(const Coordinate& startingCoordinate, const FillDimensions& dimensions, FillType fillType,
           std::optional<double> velocity, std::optional<double> acceleration, bool surfaceSensing)
    : startingCoordinate_(startingCoordinate), dimensions_(dimensions), motion_(velocity, acceleration),
      fillType_(fillType), surfaceSensing_(surfaceSensing) {
    requireFinite(itemKind, ItemValue::location, startingCoordinate_);
    requireFinite(itemKind, ItemValue::width, dimensions_.width);
    requireFinite(itemKind, ItemValue::height, dimensions_.height);
    requireFinite(itemKind, ItemValue::depth, dimensions_.depth);
}

FillDimensions extentsThroughFarCorner(const Coordinate& corner, const FillDimensions& dimensions) {
    // The corner is added and then taken away again so that the extent matches what floating point
    // gives. For example, corner x 0.1 and width 0.2 give 0.30000000000000004 - 0.1, so the extent
    // becomes 0.20000000000000004.
    return {(corner.x + dimensions.width) - corner.x, (corner.y + dimensions.height) - corner.y,
            (corner.z + dimensions.depth) - corner.z};
}

Coordinate Fill::farCorner() const {
    return {startingCoordinate_.x + dimensions_.width, startingCoordinate_.y + dimensions_.height,
            startingCoordinate_.z};
}

double Fill::itemLengthForFeatureWidth(double featureWidth, double scaleFactor) const {
    // The path is measured from the starting corner through each drawing coordinate in turn.
    return toolPathLength(startingCoordinate_,
                          calculateFillDrawingCoordinates(*this, featureWidth, scaleFactor));
}

Limits Fill::limits() const {
    const Coordinate& s = startingCoordinate_;
    const Coordinate e = farCorner();
    // Each bound is the lesser or greater of the two corners, so negative extents still give
    // ordered limits. For example, start x 5 with width -2 gives x from 3 to 5.
    return {
        s.x < e.x ? s.x : e.x, s.x < e.x ? e.x : s.x, s.y < e.y ? s.y : e.y, s.y < e.y ? e.y : s.y, s.z, s.z};
}

PatternItemPtr Fill::reversed() const {
    // Starting at the far corner with negated width and height covers the same rectangle, and its
    // far corner is the original start. The depth keeps its sign.
    return std::make_shared<const Fill>(
        farCorner(), FillDimensions{-dimensions_.width, -dimensions_.height, dimensions_.depth}, fillType_,
        velocity(), acceleration(), surfaceSensing_);
}

PatternItemPtr Fill::scaledBy(double factor) const {
    // The depth scales with the other extents even though no other operation reads it.
    return std::make_shared<const Fill>(
        startingCoordinate_ * factor,
        FillDimensions{dimensions_.width * factor, dimensions_.height * factor, dimensions_.depth * factor},
        fillType_, velocity(), acceleration(), surfaceSensing_);
}

} // namespace VeltranePatterns
