#pragma once
// Device coordinates the drawing places by hand: finite and within a range
// where adding a position to them loses nothing that shows. Anything beyond
// is left to the painter's own transform and clipping.

#include <cmath>

namespace VeltranePatterns {

constexpr double largestPlainCoordinate = 1e9;

inline bool isPlainCoordinate(double value) {
    return std::isfinite(value) && std::fabs(value) < largestPlainCoordinate;
}

} // namespace VeltranePatterns
