#include "VeltranePatterns/Source/Optimiser/PrintOrderOptimiser.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "VeltranePatterns/Source/Optimiser/EndpointIndex.hpp"

namespace VeltranePatterns {

namespace {

// An orderable item by its place in the input, with the corner it is ordered
// by: its minimum y, and its minimum x rounded to the nearest float, which
// orders as the exact numbers do where they are not equal (rounding keeps
// the order of numbers). Items whose rounded x are equal are ordered by
// their exact x, read again. Sixteen bytes an item instead of twenty-four:
// the rows are the largest room the print order takes.
struct RowItem {
    double minY;
    float nearMinX;
    std::uint32_t input;
};
static_assert(sizeof(RowItem) == 16);

// The float nearest x, or an infinity beyond the floats' range (where a
// conversion is undefined): never out of the order of the numbers.
float nearestFloat(double x) {
    constexpr double greatest = std::numeric_limits<float>::max();
    if (x > greatest) {
        return std::numeric_limits<float>::infinity();
    }
    if (x < -greatest) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(x);
}

bool hasPlanarNumbers(const Coordinate& c) {
    return !std::isnan(c.x) && !std::isnan(c.y);
}

bool isOrderable(const Limits& limits, const Coordinate& start, const std::optional<Coordinate>& end) {
    if (std::isnan(limits.minX) || std::isnan(limits.minY) || !hasPlanarNumbers(start)) {
        return false;
    }
    return !end || hasPlanarNumbers(*end);
}

// Rows in ascending minimum y, the first by ascending minimum x, the next by
// descending, and so on; equal keys keep the input order. The input places
// of the items in that order. Sorted in place with the input place as the
// last key, which orders equal keys as a stable sort would, without the
// stable sort's buffer as large as the items.
template <typename MinXOf>
std::vector<std::uint32_t> serpentine(std::vector<RowItem> rowItems, MinXOf minXOf) {
    std::sort(rowItems.begin(), rowItems.end(), [](const RowItem& a, const RowItem& b) {
        return a.minY < b.minY || (!(b.minY < a.minY) && a.input < b.input);
    });
    std::vector<std::uint32_t> list;
    list.reserve(rowItems.size());
    std::vector<std::pair<double, std::uint32_t>> exact;
    bool ascending = true;
    for (auto rowStart = rowItems.begin(); rowStart != rowItems.end();) {
        const auto rowEnd = std::find_if(
            rowStart, rowItems.end(), [y = rowStart->minY](const RowItem& item) { return item.minY != y; });
        if (ascending) {
            std::sort(rowStart, rowEnd, [](const RowItem& a, const RowItem& b) {
                return a.nearMinX < b.nearMinX || (!(b.nearMinX < a.nearMinX) && a.input < b.input);
            });
        } else {
            std::sort(rowStart, rowEnd, [](const RowItem& a, const RowItem& b) {
                return a.nearMinX > b.nearMinX || (!(b.nearMinX > a.nearMinX) && a.input < b.input);
            });
        }
        for (auto tieStart = rowStart; tieStart != rowEnd;) {
            const auto tieEnd = std::find_if(tieStart, rowEnd, [x = tieStart->nearMinX](const RowItem& item) {
                return item.nearMinX != x;
            });
            if (tieEnd - tieStart == 1) {
                list.push_back(tieStart->input);
            } else {
                exact.clear();
                for (auto it = tieStart; it != tieEnd; ++it) {
                    exact.emplace_back(minXOf(it->input), it->input);
                }
                if (ascending) {
                    std::sort(exact.begin(), exact.end(), [](const auto& a, const auto& b) {
                        return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
                    });
                } else {
                    std::sort(exact.begin(), exact.end(), [](const auto& a, const auto& b) {
                        return a.first > b.first || (!(b.first > a.first) && a.second < b.second);
                    });
                }
                for (const auto& [x, input] : exact) {
                    list.push_back(input);
                }
            }
            tieStart = tieEnd;
        }
        ascending = !ascending;
        rowStart = rowEnd;
    }
    return list;
}

bool sameCoordinate(const Coordinate& a, const Coordinate& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The serpentine position of each place in the items, or none: the items'
// points read in this order lie one after another in memory.
std::vector<std::uint32_t> positionsByPlace(const std::vector<std::uint32_t>& list, std::size_t places) {
    std::vector<std::uint32_t> positionOf(places, EndpointIndex::noPosition);
    for (std::size_t p = 0; p < list.size(); ++p) {
        positionOf[list[p]] = static_cast<std::uint32_t>(p);
    }
    return positionOf;
}

// The items at the serpentine positions with every chain followed, each as
// its place in the items (fewer than 2^31), reversed or not, with room for
// as many as there are items; the item at serpentine position p is items[list[p]].
std::vector<PatternItemList::Reordering> chainedOrder(const PatternItemList& items,
                                                      std::vector<std::uint32_t> list) {
    const std::size_t count = list.size();
    const auto placeOf = [&list](std::size_t p) { return list[p]; };
    // Where each item starts and ends is read again as the chains need
    // it, not kept for every item: for a layer of pads that was several
    // times the room the layer itself takes. The index is built reading the
    // items in their own order, not the rows': items held whole lie in
    // memory about in the order they were read in, a shared shape's
    // placements and places in the order they were placed, and read row by
    // row nearly every read missed the cache, the more often the more items
    // there are.
    // The result is not held while the index is built: the index's room
    // while it is built comes on top of everything held then.
    const auto startAt = [&](std::size_t p) { return items.startingCoordinate(placeOf(p)); };
    const auto endAt = [&](std::size_t p) { return items.endingCoordinate(placeOf(p)); };
    EndpointIndex index(
        count, startAt, endAt,
        EndpointIndex::Reading{positionsByPlace(list, items.size()),
                               [&items](std::size_t k) { return items.startingCoordinate(k); },
                               [&items](std::size_t k) { return items.endingCoordinate(k); }});
    std::vector<PatternItemList::Reordering> result;
    result.reserve(items.size());
    const auto place = [&](std::size_t p) { result.push_back({placeOf(p), false}); };
    const auto placeReversed = [&](std::size_t p) { result.push_back({placeOf(p), true}); };
    std::vector<bool> placed(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        if (placed[i]) {
            continue;
        }
        placed[i] = true;
        index.removeEndpoints(i);
        if (!index.hasEnd(i) || !index.isEntered(i)) {
            // No chain: without an end, or no other position lies at its
            // start or its end. Its points need not be read.
            place(i);
            continue;
        }
        // Start the chain at the end that touches something, the far end
        // first; what the first lookup finds is the chain's next item.
        Coordinate current = *endAt(i);
        std::optional<std::size_t> next = index.firstItemIndex(current);
        if (next) {
            place(i);
        } else if (const Coordinate start = startAt(i); (next = index.firstItemIndex(start))) {
            placeReversed(i);
            current = start;
        } else {
            place(i);
        }
        for (; next; next = index.firstItemIndex(current)) {
            const std::size_t j = *next;
            placed[j] = true;
            index.removeEndpoints(j);
            const Coordinate startOfNext = startAt(j);
            if (sameCoordinate(startOfNext, current)) {
                place(j);
                const std::optional<Coordinate> endOfNext = endAt(j);
                if (!endOfNext) {
                    break;
                }
                current = *endOfNext;
            } else {
                placeReversed(j);
                current = startOfNext;
            }
        }
    }

    return result;
}

} // namespace

PatternItemList optimizePatternItemListForPrinting(const PatternItemList& given) {
    // The items are referred to by their places until the result is made:
    // no item is made and no count of a shared item is touched on the way;
    // what is read of each is what its item answers. Each is read several
    // times, by number, so each has an entry of its own (an entry that
    // stands for a flash's parts would need a search at each reading).
    std::optional<PatternItemList> apart = given.withEveryItemAnEntry();
    const PatternItemList& items = apart ? *apart : given;
    std::vector<RowItem> rowItems;
    std::vector<std::uint32_t> unorderable;
    rowItems.reserve(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Limits limits = items.limits(k);
        if (isOrderable(limits, items.startingCoordinate(k), items.endingCoordinate(k))) {
            rowItems.push_back({limits.minY, nearestFloat(limits.minX), static_cast<std::uint32_t>(k)});
        } else {
            unorderable.push_back(static_cast<std::uint32_t>(k));
        }
    }
    // The rows' keys are let go of before the index is built, and the index
    // before the list in print order is made. The items are read by number
    // throughout: a list of shared shapes' parts keeps its entry per item
    // until then.
    std::vector<std::uint32_t> list =
        serpentine(std::move(rowItems), [&items](std::size_t k) { return items.limits(k).minX; });
    std::vector<PatternItemList::Reordering> result = chainedOrder(items, std::move(list));
    for (const std::uint32_t input : unorderable) {
        result.push_back({input, false});
    }
    return items.reordered(result);
}

std::vector<PatternItemPtr> optimizePatternItemOrderForPrinting(const std::vector<PatternItemPtr>& items) {
    return optimizePatternItemListForPrinting(PatternItemList(items)).madeItems();
}

} // namespace VeltranePatterns
