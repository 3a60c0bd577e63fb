#include "VeltranePatterns/Source/Optimiser/EndpointIndex.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace VeltranePatterns {

namespace {

// Sorts the values ascending in place: each moved to the bucket of its top
// eleven bits below the greatest's highest (in cycles, with no second
// array as large as the values), then each bucket, a few thousand values
// that lie in the cache, on its own.
void sortByTopBitsThenWithin(std::vector<std::uint64_t>& values) {
    const std::uint64_t greatest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    const int shift = std::max(static_cast<int>(std::bit_width(greatest)) - 11, 0);
    constexpr std::size_t buckets = std::size_t{1} << 11;
    std::vector<std::size_t> starts(buckets + 1, 0);
    for (const std::uint64_t value : values) {
        ++starts[(value >> shift) + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        starts[b + 1] += starts[b];
    }
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t b = 0; b < buckets; ++b) {
        while (next[b] < starts[b + 1]) {
            std::uint64_t value = values[next[b]];
            for (std::size_t d = value >> shift; d != b; d = value >> shift) {
                std::swap(value, values[next[d]++]);
            }
            values[next[b]++] = value;
        }
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        std::sort(values.begin() + static_cast<std::ptrdiff_t>(starts[b]),
                  values.begin() + static_cast<std::ptrdiff_t>(starts[b + 1]));
    }
}

// How many points there are at each of the short hashes' top bits, counted
// up to two: a point whose count stays one lies alone at its short hash, and
// no lookup can find it. Two bits a count, four counts for each position up
// to a table of a megabyte, which stays in the cache as it is read in the
// points' order (a larger one missed the cache at nearly every point, which
// took longer than sorting the points it spared): most of the points a
// position has of its own end up alone, and are never written out and
// sorted, at eight bytes a point while the index is built.
class ShortHashCounts {
  public:
    explicit ShortHashCounts(std::size_t positions)
        : shift_(32 - std::min(static_cast<int>(
                                   std::bit_width(std::bit_ceil(std::max<std::size_t>(positions, 32)))) +
                                   1,
                               greatestBits)),
          words_((std::size_t{1} << (32 - shift_)) / 32, 0) {}

    // Counts a point of the short hash.
    void add(std::uint32_t shortHash) {
        const std::size_t bucket = shortHash >> shift_;
        std::uint64_t& word = words_[bucket / 32];
        const int at = static_cast<int>(bucket % 32) * 2;
        const auto before = static_cast<unsigned>((word >> at) & 3U);
        if (before == 0) {
            word |= std::uint64_t{1} << at;
        } else if (before == 1) {
            word += std::uint64_t{1} << at;
            shared_ += 2;
        } else {
            ++shared_;
        }
    }
    // Whether another point counted has the same top bits: false where no
    // other point counted has the same short hash.
    bool isShared(std::uint32_t shortHash) const {
        const std::size_t bucket = shortHash >> shift_;
        return ((words_[bucket / 32] >> (bucket % 32 * 2)) & 3U) > 1;
    }
    // The number of points counted that are shared.
    std::size_t sharedPoints() const { return shared_; }

  private:
    // 2^22 counts, a megabyte.
    static constexpr int greatestBits = 22;
    int shift_;
    std::vector<std::uint64_t> words_;
    std::size_t shared_ = 0;
};

// Calls visit with every position from 0 to count - 1 and the number its
// points are read by, in the reading's order, or each position by its own
// number in ascending order where the reading lists no positions.
template <typename Visit>
void forEachPosition(const EndpointIndex::Reading& reading, std::size_t count, Visit visit) {
    if (reading.positionOf.empty()) {
        for (std::size_t p = 0; p < count; ++p) {
            visit(static_cast<std::uint32_t>(p), p);
        }
        return;
    }
    for (std::size_t k = 0; k < reading.positionOf.size(); ++k) {
        if (const std::uint32_t p = reading.positionOf[k]; p != EndpointIndex::noPosition) {
            visit(p, k);
        }
    }
}

} // namespace

EndpointIndex::EndpointIndex(std::size_t count, StartOf startOf, EndOf endOf, std::optional<Reading> given)
    : removed_(count, false), ended_(count, false), entered_(count, false) {
    runs_.assign(1, 0);
    Reading reading = given ? std::move(*given) : Reading{{}, std::move(startOf), std::move(endOf)};
    given.reset();
    // The points that may be shared, each as the short hash of its key
    // above the point's name (the number it is read by << 1, plus 1 for the
    // end of a position with one; a closed position's start and end are one
    // point), sorted: the points of one key then lie together. The positions
    // are read in the order the items lie in memory (a table looked up point
    // by point in the positions' order missed the cache at nearly every
    // point): once to count the points at each short hash's top bits, once
    // to write out those whose count reaches two. On a layer of pads most
    // points are a pad's own, and are never written out.
    std::vector<std::uint64_t> points;
    {
        // Counted first, also so that the points written out take their
        // room once: grown by doubling, they would take up to twice it.
        ShortHashCounts counts(count);
        forEachPosition(reading, count, [&](std::uint32_t, std::size_t k) {
            const Key start = keyOf(reading.startOf(k));
            counts.add(shortHashOf(start));
            if (const std::optional<Coordinate> end = reading.endOf(k)) {
                if (const Key last = keyOf(*end); !(last == start)) {
                    counts.add(shortHashOf(last));
                }
            }
        });
        points.reserve(counts.sharedPoints());
        forEachPosition(reading, count, [&](std::uint32_t p, std::size_t k) {
            const Key start = keyOf(reading.startOf(k));
            const auto named = static_cast<std::uint64_t>(k) << 1;
            if (const std::uint32_t hash = shortHashOf(start); counts.isShared(hash)) {
                points.push_back(std::uint64_t{hash} << 32 | named);
            }
            if (const std::optional<Coordinate> end = reading.endOf(k)) {
                ended_[p] = true;
                if (const Key last = keyOf(*end); !(last == start)) {
                    if (const std::uint32_t hash = shortHashOf(last); counts.isShared(hash)) {
                        points.push_back(std::uint64_t{hash} << 32 | named | 1U);
                    }
                }
            }
        });
    }
    sortByTopBitsThenWithin(points);
    // Only points a lookup can find are entered: keys where two positions
    // lie or more, one of them with an end (lookups are made only at the
    // points of positions with ends already taken out). So only the points
    // among others of their short hash are kept: on a layer of pads, most
    // points are a pad's own.
    const auto hashAt = [&points](std::size_t k) { return static_cast<std::uint32_t>(points[k] >> 32); };
    const auto runEnd = [&](std::size_t k) {
        std::size_t end = k + 1;
        while (end < points.size() && hashAt(end) == hashAt(k)) {
            ++end;
        }
        return end;
    };
    std::size_t kept = 0;
    for (std::size_t k = 0; k < points.size();) {
        const std::size_t end = runEnd(k);
        if (end - k > 1) {
            kept = static_cast<std::size_t>(std::copy(points.begin() + static_cast<std::ptrdiff_t>(k),
                                                      points.begin() + static_cast<std::ptrdiff_t>(end),
                                                      points.begin() + static_cast<std::ptrdiff_t>(kept)) -
                                            points.begin());
        }
        k = end;
    }
    points.resize(kept);
    points.shrink_to_fit();
    // The kept points' keys and positions, read in the order the items lie
    // in memory too (by name), each put where its point lies among them.
    std::vector<Key> keyOfPoint(points.size());
    std::vector<std::uint32_t> positionOfPoint(points.size());
    {
        std::vector<std::uint64_t> byName(points.size());
        for (std::size_t c = 0; c < points.size(); ++c) {
            byName[c] = (points[c] & 0xFFFF'FFFFU) << 32 | c;
        }
        sortByTopBitsThenWithin(byName);
        for (const std::uint64_t named : byName) {
            const auto name = static_cast<std::uint32_t>(named >> 32);
            const auto c = static_cast<std::uint32_t>(named);
            const std::size_t k = name >> 1;
            keyOfPoint[c] = keyOf((name & 1U) != 0 ? *reading.endOf(k) : reading.startOf(k));
            positionOfPoint[c] =
                reading.positionOf.empty() ? static_cast<std::uint32_t>(k) : reading.positionOf[k];
        }
    }
    reading = Reading{};
    // The table is kept at most half full; a run of equal short hashes of n
    // points holds at most n / 2 keys of two points or more.
    slots_.assign(std::bit_ceil(std::max<std::size_t>(points.size(), 16)), none);
    keys_.reserve(points.size() / 2);
    runs_.reserve(points.size() / 2 + 1);
    positions_.reserve(points.size());
    // A run's points by key (nearly always one key), sorted by key and then
    // by position, so that each key's positions lie together ascending.
    std::vector<std::pair<Key, std::uint32_t>> run;
    for (std::size_t k = 0; k < points.size();) {
        const std::size_t end = runEnd(k);
        run.clear();
        for (std::size_t j = k; j < end; ++j) {
            run.emplace_back(keyOfPoint[j], positionOfPoint[j]);
        }
        std::sort(run.begin(), run.end(), [](const auto& a, const auto& b) {
            return a.first.y < b.first.y ||
                   (a.first.y == b.first.y &&
                    (a.first.x < b.first.x || (a.first.x == b.first.x && a.second < b.second)));
        });
        for (auto first = run.begin(); first != run.end();) {
            const Key& key = first->first;
            const auto last =
                std::find_if(first, run.end(), [&key](const auto& point) { return !(point.first == key); });
            if (last - first > 1 &&
                std::any_of(first, last, [this](const auto& point) { return ended_[point.second]; })) {
                for (auto it = first; it != last; ++it) {
                    positions_.push_back(it->second);
                    entered_[it->second] = true;
                }
                insert(static_cast<std::uint32_t>(keys_.size()), hashOf(key));
                keys_.push_back(key);
                runs_.push_back(static_cast<std::uint32_t>(positions_.size()));
            }
            first = last;
        }
        k = end;
    }
    points = std::vector<std::uint64_t>();
    keys_.shrink_to_fit();
    runs_.shrink_to_fit();
    positions_.shrink_to_fit();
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

void EndpointIndex::insert(std::uint32_t number, std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot] != none) {
        slot = (slot + 1) & mask;
    }
    slots_[slot] = number;
}

std::uint32_t EndpointIndex::find(const Key& key) const {
    const std::uint64_t hash = hashOf(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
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
