#pragma once
// Serpentine positions of items by the x and y of their end points, so that a
// chain finds the items touching its current point with one hashed lookup.
// Keys compare exactly (0.0 and -0.0 are the same key); z plays no part.
//
// The index is made once from every item's end points: one open-addressing
// table of the distinct points, a list of them and one array of the positions at each, so
// that a pattern of many items costs a few allocations, not several per point.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

class EndpointIndex {
  public:
    // Position p has its start at starts[p] and, when it has one, its end at
    // ends[p]; the two lists are as long as each other, and every point in
    // them must have x and y that are numbers.
    EndpointIndex(const std::vector<Coordinate>& starts, const std::vector<std::optional<Coordinate>>& ends);

    // Takes the position out of every entry it was added to.
    void removeEndpoints(std::size_t itemIndex);

    // The smallest position still entered at the point's x and y.
    std::optional<std::size_t> firstItemIndex(const Coordinate& point);

  private:
    struct Key {
        double y;
        double x;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // A distinct point: its positions are positions_[first, end), ascending;
    // those before cursor, and any removed one, are skipped on the next lookup.
    struct Point {
        Key key{};
        std::uint32_t first = 0;
        std::uint32_t cursor = 0;
        std::uint32_t end = 0;
    };
    static constexpr std::uint32_t noPoint = 0xffffffffU;

    static Key keyOf(const Coordinate& point);
    static std::size_t hashOf(const Key& key);
    // The table slot of the key: the one naming its point, or the free one
    // where it belongs.
    std::size_t slotFor(const Key& key) const;

    // Open addressing: each slot names a point, or none.
    std::vector<std::uint32_t> table_;
    std::size_t mask_ = 0;
    std::vector<Point> points_;
    std::vector<std::uint32_t> positions_;
    std::vector<bool> removed_;
};

} // namespace VeltranePatterns
