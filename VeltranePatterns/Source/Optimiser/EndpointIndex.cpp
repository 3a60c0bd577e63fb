#include "VeltranePatterns/Source/Optimiser/EndpointIndex.hpp"

#include <bit>
#include <limits>
#include <stdexcept>

namespace VeltranePatterns {

EndpointIndex::EndpointIndex(const std::vector<Coordinate>& starts,
                             const std::vector<std::optional<Coordinate>>& ends)
    : removed_(starts.size(), false) {
    if (ends.size() != starts.size()) {
        throw std::invalid_argument("An endpoint index needs an end, or none, for every start");
    }
    if (starts.size() >= std::numeric_limits<std::uint32_t>::max() / 4) {
        throw std::length_error("Too many items to order");
    }
    // At most half the slots in use keeps the probe sequences short.
    std::size_t capacity = 16;
    while (capacity < 4 * starts.size()) {
        capacity *= 2;
    }
    table_.assign(capacity, noPoint);
    mask_ = capacity - 1;
    points_.reserve(2 * starts.size());

    // Counts the positions at each point first, then lays them out one point
    // after another, each point's in ascending order. An item whose end is
    // its start is entered there once.
    std::vector<std::uint32_t> pointOfStart(starts.size());
    std::vector<std::uint32_t> pointOfEnd(starts.size(), noPoint);
    const auto count = [&](const Key& key) {
        std::uint32_t& slot = table_[slotFor(key)];
        if (slot == noPoint) {
            slot = static_cast<std::uint32_t>(points_.size());
            points_.push_back({key});
        }
        ++points_[slot].end;
        return slot;
    };
    for (std::size_t p = 0; p < starts.size(); ++p) {
        const Key start = keyOf(starts[p]);
        pointOfStart[p] = count(start);
        if (ends[p]) {
            const Key end = keyOf(*ends[p]);
            if (!(end == start)) {
                pointOfEnd[p] = count(end);
            }
        }
    }
    std::uint32_t next = 0;
    for (Point& point : points_) {
        const std::uint32_t size = point.end;
        point.first = next;
        point.cursor = next;
        point.end = next;
        next += size;
    }
    positions_.resize(next);
    for (std::size_t p = 0; p < starts.size(); ++p) {
        const auto position = static_cast<std::uint32_t>(p);
        positions_[points_[pointOfStart[p]].end++] = position;
        if (pointOfEnd[p] != noPoint) {
            positions_[points_[pointOfEnd[p]].end++] = position;
        }
    }
}

// Adding 0.0 turns -0.0 into 0.0, so that both hash alike.
EndpointIndex::Key EndpointIndex::keyOf(const Coordinate& point) {
    return {point.y + 0.0, point.x + 0.0};
}

std::size_t EndpointIndex::hashOf(const Key& key) {
    // The bits of both numbers, mixed so that nearby points spread over the table.
    std::uint64_t h = std::bit_cast<std::uint64_t>(key.y) * 0x9e3779b97f4a7c15ULL;
    h ^= std::bit_cast<std::uint64_t>(key.x) + 0x7f4a7c159e3779b9ULL + (h << 6) + (h >> 2);
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

std::size_t EndpointIndex::slotFor(const Key& key) const {
    std::size_t s = hashOf(key) & mask_;
    while (table_[s] != noPoint && !(points_[table_[s]].key == key)) {
        s = (s + 1) & mask_;
    }
    return s;
}

void EndpointIndex::removeEndpoints(std::size_t itemIndex) {
    removed_[itemIndex] = true;
}

std::optional<std::size_t> EndpointIndex::firstItemIndex(const Coordinate& point) {
    const std::uint32_t found = table_[slotFor(keyOf(point))];
    if (found == noPoint) {
        return std::nullopt;
    }
    Point& entry = points_[found];
    while (entry.cursor < entry.end && removed_[positions_[entry.cursor]]) {
        ++entry.cursor;
    }
    if (entry.cursor == entry.end) {
        return std::nullopt;
    }
    return positions_[entry.cursor];
}

} // namespace VeltranePatterns
