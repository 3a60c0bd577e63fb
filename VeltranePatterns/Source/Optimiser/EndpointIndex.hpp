#pragma once
// Serpentine positions of items by the x and y of their end points, so that a
// chain finds the items touching its current point with one hashed lookup.
// Keys compare exactly (0.0 and -0.0 are the same key); z plays no part.
//
// Flat and lean: only points where two positions or more lie, one of them
// with an end, the distinct ones in one open-addressed table of numbers
// beside their x and y, and the positions at all points in one array, each
// point's run in ascending order. Built by sorting points by a short hash,
// reading the items in the order they lie in memory: a layer of a million
// pads takes about 40 bytes per shared point, and while it is built up to a
// megabyte to count the points at each short hash's top bits, and eight
// bytes per point among others of those bits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns {

class EndpointIndex {
  public:
    using StartOf = std::function<Coordinate(std::size_t)>;
    using EndOf = std::function<std::optional<Coordinate>(std::size_t)>;
    static constexpr std::uint32_t noPosition = UINT32_MAX;

    // The positions' points in the order in which they lie in memory, where
    // that is not the positions' own, so that building the index reads
    // them one after another instead of missing the cache at nearly every
    // point: item k is position positionOf[k] (noPosition where it is none,
    // every position once; fewer than 2^31 items) and lies where startOf(k)
    // and endOf(k) give, the same points as the position's.
    struct Reading {
        std::vector<std::uint32_t> positionOf;
        StartOf startOf;
        EndOf endOf;
    };

    // Positions 0 to count - 1, each where startOf(p) gives and, when it has
    // one, where endOf(p) gives; every point must have x and y that are
    // numbers, and both must give the same point every time they are asked.
    // Fewer than 2^31 positions. Only points a lookup can find are kept:
    // lookups are made only at the start or end of a position that has an
    // end and has been taken out, so a position without an end is entered
    // only where its start is such a point, and a point is entered only
    // where another position lies too. The functions are used while the
    // index is built, not kept. The positions' points are read as reading
    // says, or through the functions in ascending order where it is not
    // given; what the index finds does not hang on that order.
    EndpointIndex(std::size_t count, StartOf startOf, EndOf endOf,
                  std::optional<Reading> reading = std::nullopt);

    // Whether the position has an end.
    bool hasEnd(std::size_t position) const { return ended_[position]; }
    // Whether a point of the position is entered: where none is, no other
    // position lies at its start or its end, and lookups there find nothing.
    bool isEntered(std::size_t position) const { return entered_[position]; }

    // Takes the position out of every entry it was added to.
    void removeEndpoints(std::size_t itemIndex);

    // The smallest position still entered at the point's x and y: the
    // point must be the start or end of a position with an end that has been
    // taken out.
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
    // The top thirty-two bits of a key's hash: equal keys, equal short hashes.
    static std::uint32_t shortHashOf(const Key& key) { return static_cast<std::uint32_t>(hashOf(key) >> 32); }
    // Enters key number, of that hash, into the table: a key not there yet.
    void insert(std::uint32_t number, std::uint64_t hash);
    // The number of the key, or none.
    std::uint32_t find(const Key& key) const;

    // The distinct keys entered, by number: a lookup compares its key with
    // them, not with the items, which it would read again out of order.
    std::vector<Key> keys_;
    // Open addressing: a key's number, or none for an empty slot; a power of two long.
    std::vector<std::uint32_t> slots_;
    // Key k's positions are positions_[runs_[k] .. runs_[k + 1]), ascending; those
    // before cursors_[k], and any removed one, are skipped on the next lookup.
    std::vector<std::uint32_t> runs_;
    std::vector<std::uint32_t> cursors_;
    std::vector<std::uint32_t> positions_;
    std::vector<bool> removed_;
    std::vector<bool> ended_;
    std::vector<bool> entered_;
};

} // namespace VeltranePatterns
