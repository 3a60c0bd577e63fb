#pragma once
// Points and edges of an outline on an integer grid, where its crossings are
// found and split exactly.

#include <cstdint>
#include <utility>

namespace VeltranePatterns {

using GridInteger = std::int64_t;

// A point of the integer grid that outlines are resolved on.
struct GridPoint {
    GridInteger x = 0;
    GridInteger y = 0;

    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

using GridSegment = std::pair<GridPoint, GridPoint>;

} // namespace VeltranePatterns
