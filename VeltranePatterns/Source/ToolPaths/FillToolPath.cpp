#include "VeltranePatterns/Source/ToolPaths/FillToolPath.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

#include "VeltranePatterns/Source/ToolPaths/ToolPathLimits.hpp"

namespace VeltranePatterns {

namespace {

// Caps a value at the far edge when the far edge lies above the start, floors
// it there otherwise, so that the last step stops on the far edge.
double clampTowards(double value, double start, double farEdge) {
    if (farEdge > start) {
        return value < farEdge ? value : farEdge;
    }
    return value > farEdge ? value : farEdge;
}

// Each pass adds two points and the end adds at most two more.
constexpr double maximumPasses = static_cast<double>((maximumToolPathPoints - 2) / 2);

// The spacing of the fill's passes and how many it takes; nothing when the
// spacing, a coordinate or a dimension is not usable.
struct FillPasses {
    double spacing;
    double count;
};

std::optional<FillPasses> fillPasses(const Fill& fill, double featureWidth, double scaleFactor) {
    const double spacing = featureWidth * 0.5 / scaleFactor;
    const FillDimensions& dimensions = fill.dimensions();
    if (!(spacing > 0.0) || !std::isfinite(spacing) || !isFinite(fill.startingCoordinate()) ||
        !isFinite(fill.farCorner()) || !std::isfinite(dimensions.width) ||
        !std::isfinite(dimensions.height)) {
        return std::nullopt;
    }
    const bool horizontal = fill.fillType() == Fill::FillType::horizontal;
    return FillPasses{spacing,
                      std::ceil(std::fabs(horizontal ? dimensions.height : dimensions.width) / spacing)};
}

} // namespace

bool fillToolPathExceedsLimit(const Fill& fill, double featureWidth, double scaleFactor) {
    const std::optional<FillPasses> passes = fillPasses(fill, featureWidth, scaleFactor);
    return passes && !(passes->count <= maximumPasses);
}

std::vector<Coordinate> calculateFillDrawingCoordinates(const Fill& fill, double featureWidth,
                                                        double scaleFactor) {
    const std::optional<FillPasses> planned = fillPasses(fill, featureWidth, scaleFactor);
    if (!planned || !(planned->count <= maximumPasses)) {
        return {};
    }
    const double spacing = planned->spacing;
    const Coordinate start = fill.startingCoordinate();
    const Coordinate farCorner = fill.farCorner();
    const FillDimensions& dimensions = fill.dimensions();

    const bool horizontal = fill.fillType() == Fill::FillType::horizontal;
    const double sweepX = horizontal ? dimensions.width : 0.0;
    const double sweepY = horizontal ? 0.0 : dimensions.height;
    const double stepX = horizontal ? 0.0 : (dimensions.width > 0.0 ? spacing : -spacing);
    const double stepY = horizontal ? (dimensions.height > 0.0 ? spacing : -spacing) : 0.0;
    const auto passes = static_cast<std::uint64_t>(planned->count);

    std::vector<Coordinate> path;
    path.reserve(static_cast<std::size_t>(passes) * 2 + 2);
    double cx = start.x;
    double cy = start.y;
    double sense = 1.0;
    for (std::uint64_t pass = 0; pass < passes; ++pass) {
        const double px = cx + sense * sweepX;
        const double py = cy + sense * sweepY;
        path.emplace_back(px, py, start.z);
        cx = clampTowards(px + stepX, start.x, farCorner.x);
        cy = clampTowards(py + stepY, start.y, farCorner.y);
        path.emplace_back(cx, cy, start.z);
        sense = -sense;
    }

    // When the last step has landed on the far corner, sweep the last row out to
    // the starting side and back so that the path still ends at the far corner.
    if (distance({cx, cy, start.z}, farCorner) <= 1.0) {
        path.emplace_back(cx - sweepX, cy - sweepY, start.z);
    }
    path.push_back(farCorner);
    return path;
}

} // namespace VeltranePatterns
