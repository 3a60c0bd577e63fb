#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VeltranePatterns {

double largestArcStepWithinSag(double radius, double sag) {
    if (radius <= sag) {
        return std::numbers::pi;
    }
    return 2.0 * std::acos(1.0 - sag / radius);
}

std::size_t arcChordCount(double sweepRadians, double radius, double sag, std::size_t mostChords) {
    const double turn = std::fabs(sweepRadians);
    const double size = std::fabs(radius);
    const double most = static_cast<double>(std::max<std::size_t>(mostChords, 1));
    if (!std::isfinite(turn) || !std::isfinite(size) || !(turn > 0.0) || !(size > 0.0) || !(sag > 0.0)) {
        return 1;
    }
    const double count = std::ceil(turn / largestArcStepWithinSag(size, sag));
    // Also catches a step that rounds to 0 for a radius far above the sag.
    return static_cast<std::size_t>(std::clamp(std::isfinite(count) ? count : most, 1.0, most));
}

} // namespace VeltranePatterns
