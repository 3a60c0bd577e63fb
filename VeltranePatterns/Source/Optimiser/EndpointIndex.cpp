#include "VeltranePatterns/Source/Optimiser/EndpointIndex.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace VeltranePatterns {

EndpointIndex::EndpointIndex(std::size_t count, StartOf startOf, EndOf endOf)
    : startOf_(std::move(startOf)), endOf_(std::move(endOf)), removed_(count, false) {
    std::size_t withEnds = 0;
    for (std::size_t p = 0; p < count; ++p) {
        withEnds += endOf_(p) ? 1 : 0;
    }
    // At most two keys per position with an end; the table is kept at most half full.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(4 * withEnds, 16)), none);
    // Room for every key at once: grown by doubling, the keys would be
    // copied and the old room left over each time.
    keys_.reserve(2 * withEnds);
    tags_.reserve(2 * withEnds);
    for (std::size_t p = 0; p < count; ++p) {
        if (const std::optional<Coordinate> end = endOf_(p)) {
            const auto named = static_cast<std::uint32_t>(p << 1);
            enter(keyOf(startOf_(p)), named);
            enter(keyOf(*end), named | 1U);
        }
    }
    // The keys' runs: counted, summed into where each begins, and filled in
    // ascending position, so each run comes out ascending; the cursors serve
    // as the fill marks and are set back after. Each position's keys are
    // found again rather than kept, for room.
    runs_.assign(keys_.size() + 1, 0);
    for (std::size_t p = 0; p < count; ++p) {
        const auto [start, end] = keysOf(p);
        for (const std::uint32_t key : {start, end}) {
            if (key != none) {
                ++runs_[key + 1];
            }
        }
    }
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        runs_[k + 1] += runs_[k];
    }
    cursors_.assign(runs_.begin(), runs_.end() - 1);
    positions_.resize(runs_.back());
    for (std::size_t p = 0; p < count; ++p) {
        const auto [start, end] = keysOf(p);
        for (const std::uint32_t key : {start, end}) {
            if (key != none) {
                positions_[cursors_[key]++] = static_cast<std::uint32_t>(p);
            }
        }
    }
    cursors_.assign(runs_.begin(), runs_.end() - 1);
}

std::pair<std::uint32_t, std::uint32_t> EndpointIndex::keysOf(std::size_t position) const {
    const std::uint32_t start = find(keyOf(startOf_(position)));
    const std::optional<Coordinate> end = endOf_(position);
    if (!end) {
        return {start, none};
    }
    const std::uint32_t endKey = find(keyOf(*end));
    return {start, endKey != start ? endKey : none};
}

// Adding 0.0 turns -0.0 into 0.0, so that both hash alike.
EndpointIndex::Key EndpointIndex::keyOf(const Coordinate& point) {
    return {point.y + 0.0, point.x + 0.0};
}

EndpointIndex::Key EndpointIndex::keyNamedBy(std::uint32_t point) const {
    const std::size_t position = point >> 1;
    return keyOf((point & 1U) != 0 ? *endOf_(position) : startOf_(position));
}

std::uint64_t EndpointIndex::hashOf(const Key& key) {
    std::uint64_t h = std::bit_cast<std::uint64_t>(key.y) * 0x9e3779b97f4a7c15ULL;
    h ^= std::bit_cast<std::uint64_t>(key.x) + 0x7f4a7c159e3779b9ULL + (h << 6) + (h >> 2);
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 31);
}

bool EndpointIndex::isKey(std::uint32_t number, const Key& key, std::uint64_t hash) const {
    return tags_[number] == tagOf(hash) && keyNamedBy(keys_[number]) == key;
}

std::uint32_t EndpointIndex::enter(const Key& key, std::uint32_t point) {
    const std::uint64_t hash = hashOf(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t number = slots_[slot];
        if (number == none) {
            slots_[slot] = static_cast<std::uint32_t>(keys_.size());
            keys_.push_back(point);
            tags_.push_back(tagOf(hash));
            return slots_[slot];
        }
        if (isKey(number, key, hash)) {
            return number;
        }
    }
}

std::uint32_t EndpointIndex::find(const Key& key) const {
    const std::uint64_t hash = hashOf(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t number = slots_[slot];
        if (number == none || isKey(number, key, hash)) {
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
