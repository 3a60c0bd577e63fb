#pragma once
// Serpentine positions of items by the x and y of their end points, so that a
// chain finds the items touching its current point with one hashed lookup.
// Keys compare exactly (0.0 and -0.0 are the same key); z plays no part.
//
// Flat: the distinct points in one open-addressed table of indices, and the
// positions of all points in one array, each point's run in ascending order.
// A board of a million end points takes a few arrays instead of a node and a
// list of its own per point.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

class EndpointIndex {
  public:
    // Positions 0 to count - 1, each where startOf(p) gives and, when it has
    // one, where endOf(p) gives; every point must have x and y that are
    // numbers. Fewer than 2^31 positions. Only points a lookup can find are
    // kept: lookups are made only at the start or end of a position that has
    // an end, so a position without an end is entered only where its start
    // is such a point.
    EndpointIndex(std::size_t count, const std::function<Coordinate(std::size_t)>& startOf,
                  const std::function<std::optional<Coordinate>(std::size_t)>& endOf);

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
    static constexpr std::uint32_t none = UINT32_MAX;

    static Key keyOf(const Coordinate& point);
    static std::uint64_t hashOf(const Key& key);
    // The number of the key, entered as a new one when it is not there yet.
    std::uint32_t enter(const Key& key);
    // The number of the key, or none.
    std::uint32_t find(const Key& key) const;

    // The distinct keys, by number.
    std::vector<Key> keys_;
    // Open addressing: a key's number, or none for an empty slot; a power of two long.
    std::vector<std::uint32_t> slots_;
    // Key k's positions are positions_[runs_[k] .. runs_[k + 1]), ascending; those
    // before cursors_[k], and any removed one, are skipped on the next lookup.
    std::vector<std::uint32_t> runs_;
    std::vector<std::uint32_t> cursors_;
    std::vector<std::uint32_t> positions_;
    std::vector<bool> removed_;
};

} // namespace VeltranePatterns
