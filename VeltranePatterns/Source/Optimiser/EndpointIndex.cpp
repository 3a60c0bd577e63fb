#include "VeltranePatterns/Source/Optimiser/EndpointIndex.hpp"

#include <algorithm>
#include <bit>

namespace VeltranePatterns {

EndpointIndex::EndpointIndex(std::size_t count, const std::function<Coordinate(std::size_t)>& startOf,
                             const std::function<std::optional<Coordinate>(std::size_t)>& endOf)
    : removed_(count, false) {
    // Each position's start key and end key (none without an end, or where it
    // is the start's own: a position is entered once at a point). The points
    // of positions with ends first; then the starts of the others, where a
    // lookup can find them.
    std::vector<std::uint32_t> startKeys(count, none);
    std::vector<std::uint32_t> endKeys(count, none);
    std::vector<bool> hasEnd(count, false);
    std::size_t withEnds = 0;
    for (std::size_t p = 0; p < count; ++p) {
        hasEnd[p] = endOf(p).has_value();
        withEnds += hasEnd[p] ? 1 : 0;
    }
    // At most two keys per position with an end; the table is kept at most half full.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(4 * withEnds, 16)), none);
    for (std::size_t p = 0; p < count; ++p) {
        if (hasEnd[p]) {
            startKeys[p] = enter(keyOf(startOf(p)));
            const std::uint32_t end = enter(keyOf(*endOf(p)));
            endKeys[p] = end != startKeys[p] ? end : none;
        }
    }
    for (std::size_t p = 0; p < count; ++p) {
        if (!hasEnd[p]) {
            startKeys[p] = find(keyOf(startOf(p)));
        }
    }
    runs_.assign(keys_.size() + 1, 0);
    for (std::size_t p = 0; p < count; ++p) {
        if (startKeys[p] != none) {
            ++runs_[startKeys[p] + 1];
        }
        if (endKeys[p] != none) {
            ++runs_[endKeys[p] + 1];
        }
    }
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        runs_[k + 1] += runs_[k];
    }
    cursors_.assign(runs_.begin(), runs_.end() - 1);
    positions_.resize(runs_.back());
    // Filled in ascending position, so each run comes out ascending; the
    // cursors serve as the fill marks and are set back after.
    for (std::size_t p = 0; p < count; ++p) {
        if (startKeys[p] != none) {
            positions_[cursors_[startKeys[p]]++] = static_cast<std::uint32_t>(p);
        }
        if (endKeys[p] != none) {
            positions_[cursors_[endKeys[p]]++] = static_cast<std::uint32_t>(p);
        }
    }
    cursors_.assign(runs_.begin(), runs_.end() - 1);
}

// Adding 0.0 turns -0.0 into 0.0, so that both hash alike.
EndpointIndex::Key EndpointIndex::keyOf(const Coordinate& point) {
    return {point.y + 0.0, point.x + 0.0};
}

std::uint64_t EndpointIndex::hashOf(const Key& key) {
    std::uint64_t h = std::bit_cast<std::uint64_t>(key.y) * 0x9e3779b97f4a7c15ULL;
    h ^= std::bit_cast<std::uint64_t>(key.x) + 0x7f4a7c159e3779b9ULL + (h << 6) + (h >> 2);
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 31);
}

std::uint32_t EndpointIndex::enter(const Key& key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t number = slots_[slot];
        if (number == none) {
            slots_[slot] = static_cast<std::uint32_t>(keys_.size());
            keys_.push_back(key);
            return slots_[slot];
        }
        if (keys_[number] == key) {
            return number;
        }
    }
}

std::uint32_t EndpointIndex::find(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t number = slots_[slot];
        if (number == none || keys_[number] == key) {
            return number;
        }
    }
}

void EndpointIndex::removeEndpoints(std::size_t itemIndex) {
    removed_[itemIndex] = true;
}

std::optional<std::size_t> EndpointIndex::firstItemIndex(const Coordinate& point) {
    const std::uint32_t number = find(keyOf(point));
    if (number == none) {
        return std::nullopt;
    }
    std::uint32_t& cursor = cursors_[number];
    const std::uint32_t end = runs_[number + 1];
    while (cursor < end && removed_[positions_[cursor]]) {
        ++cursor;
    }
    if (cursor == end) {
        return std::nullopt;
    }
    return positions_[cursor];
}

} // namespace VeltranePatterns
