#include "VeltranePatterns/Source/Optimiser/EndpointIndex.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace VeltranePatterns {

namespace {

// Where the run of each value of a sorted array's top sixteen bits begins,
// so that a value is looked for among the few of its run: a search over the
// whole array missed the cache at nearly every step, once for every point.
std::vector<std::uint32_t> runsByTopBits(const std::vector<std::uint32_t>& sorted) {
    std::vector<std::uint32_t> runs((std::size_t{1} << 16) + 1, 0);
    for (const std::uint32_t value : sorted) {
        ++runs[(value >> 16) + 1];
    }
    for (std::size_t k = 1; k < runs.size(); ++k) {
        runs[k] += runs[k - 1];
    }
    return runs;
}

// A sorted array of values, each looked for among the few of its top
// sixteen bits' run, behind a filter of their low bits (sixteen bits of
// filter a value) that tells most values not among them without a search:
// on a layer of pads most points looked for are no shared point.
class SortedValues {
  public:
    explicit SortedValues(const std::vector<std::uint32_t>& sorted)
        : sorted_(sorted), runs_(runsByTopBits(sorted)) {
        const std::size_t bits =
            std::min(std::bit_ceil(std::max<std::size_t>(16 * sorted.size(), 64)), std::size_t{1} << 32);
        mask_ = bits - 1;
        filter_.assign(bits / 64, 0);
        for (const std::uint32_t value : sorted) {
            const std::size_t bit = value & mask_;
            filter_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        }
    }

    // The place of the value in the array, or the array's size.
    std::size_t placeOf(std::uint32_t value) const {
        const std::size_t bit = value & mask_;
        if (((filter_[bit >> 6] >> (bit & 63)) & 1U) == 0) {
            return sorted_.size();
        }
        const auto first = sorted_.begin() + runs_[value >> 16];
        const auto last = sorted_.begin() + runs_[(value >> 16) + 1];
        const auto at = std::lower_bound(first, last, value);
        return at != last && *at == value ? static_cast<std::size_t>(at - sorted_.begin()) : sorted_.size();
    }

  private:
    const std::vector<std::uint32_t>& sorted_;
    std::vector<std::uint32_t> runs_;
    std::vector<std::uint64_t> filter_;
    std::size_t mask_ = 0;
};

// Calls visit with every position from 0 to count - 1, in the reading
// order, or ascending where none is given.
template <typename Visit>
void forEachPosition(std::size_t count, const std::vector<std::uint32_t>& readOrder, Visit visit) {
    if (readOrder.empty()) {
        for (std::size_t p = 0; p < count; ++p) {
            visit(static_cast<std::uint32_t>(p));
        }
        return;
    }
    for (const std::uint32_t p : readOrder) {
        visit(p);
    }
}

} // namespace

EndpointIndex::EndpointIndex(std::size_t count, StartOf startOf, EndOf endOf,
                             std::vector<std::uint32_t> readOrder)
    : startOf_(std::move(startOf)), endOf_(std::move(endOf)), removed_(count, false) {
    const SharedPoints shared = sharedPoints(count, readOrder);
    if (shared.points == 0) {
        // No point where two positions lie: every lookup finds nothing.
        slots_.assign(16, none);
        runs_.assign(1, 0);
        return;
    }
    const SortedValues sharedHashes(shared.hashes);
    const auto isShared = [&shared, &sharedHashes](const Key& key) {
        return sharedHashes.placeOf(shortHashOf(key)) != shared.hashes.size();
    };
    // The table is kept at most half full.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * shared.points, 16)), none);
    // Room for every key at once: grown by doubling, the keys would be
    // copied and the old room left over each time.
    keys_.reserve(shared.points);
    tags_.reserve(shared.points);
    // The keys' runs: each position's keys as entered (those of positions
    // without ends looked up once every key is in), counted, summed into
    // where each run begins, filled in the reading order and each run then
    // sorted ascending (a run is the few positions at one point); the
    // cursors serve as the fill marks and are set back after.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    found.reserve(shared.points);
    forEachPosition(count, readOrder, [&](std::uint32_t p) {
        const std::optional<Coordinate> end = endOf_(p);
        if (!end) {
            return;
        }
        const auto named = static_cast<std::uint32_t>(p << 1);
        std::uint32_t startKey = none;
        if (const Key start = keyOf(startOf_(p)); isShared(start)) {
            startKey = enter(start, named);
            found.emplace_back(startKey, p);
        }
        if (const Key last = keyOf(*end); isShared(last)) {
            if (const std::uint32_t endKey = enter(last, named | 1U); endKey != startKey) {
                found.emplace_back(endKey, p);
            }
        }
    });
    forEachPosition(count, readOrder, [&](std::uint32_t p) {
        if (endOf_(p)) {
            return;
        }
        if (const std::uint32_t startKey = find(keyOf(startOf_(p))); startKey != none) {
            found.emplace_back(startKey, p);
        }
    });
    runs_.assign(keys_.size() + 1, 0);
    for (const auto& [key, position] : found) {
        ++runs_[key + 1];
    }
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        runs_[k + 1] += runs_[k];
    }
    cursors_.assign(runs_.begin(), runs_.end() - 1);
    positions_.resize(runs_.back());
    for (const auto& [key, position] : found) {
        positions_[cursors_[key]++] = position;
    }
    found = {};
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        const auto first = positions_.begin() + runs_[k];
        const auto last = positions_.begin() + runs_[k + 1];
        if (!std::is_sorted(first, last)) {
            std::sort(first, last);
        }
    }
    cursors_.assign(runs_.begin(), runs_.end() - 1);
}

EndpointIndex::SharedPoints EndpointIndex::sharedPoints(std::size_t count,
                                                        const std::vector<std::uint32_t>& readOrder) const {
    // The short hashes of the ends of positions that have ends, each
    // position's point once (a closed item's start and end are one point),
    // sorted and counted: once, or more than once.
    std::vector<std::uint32_t> hashes;
    forEachPosition(count, readOrder, [&](std::uint32_t p) {
        if (const std::optional<Coordinate> end = endOf_(p)) {
            const Key start = keyOf(startOf_(p));
            const Key last = keyOf(*end);
            hashes.push_back(shortHashOf(start));
            if (!(last == start)) {
                hashes.push_back(shortHashOf(last));
            }
        }
    });
    if (hashes.empty()) {
        return {};
    }
    std::sort(hashes.begin(), hashes.end());
    std::vector<bool> repeated;
    std::vector<std::uint32_t> points;
    std::size_t distinct = 0;
    for (std::size_t k = 0; k < hashes.size(); ++k) {
        if (distinct > 0 && hashes[distinct - 1] == hashes[k]) {
            repeated[distinct - 1] = true;
            ++points[distinct - 1];
        } else {
            hashes[distinct++] = hashes[k];
            repeated.push_back(false);
            points.push_back(1);
        }
    }
    hashes.resize(distinct);
    // A point met once among them is shared where a position without an
    // end starts there.
    const SortedValues known(hashes);
    forEachPosition(count, readOrder, [&](std::uint32_t p) {
        if (!endOf_(p)) {
            const std::size_t at = known.placeOf(shortHashOf(keyOf(startOf_(p))));
            if (at != hashes.size()) {
                repeated[at] = true;
            }
        }
    });
    SharedPoints shared;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < distinct; ++k) {
        if (repeated[k]) {
            hashes[kept++] = hashes[k];
            shared.points += points[k];
        }
    }
    hashes.resize(kept);
    hashes.shrink_to_fit();
    shared.hashes = std::move(hashes);
    return shared;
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
