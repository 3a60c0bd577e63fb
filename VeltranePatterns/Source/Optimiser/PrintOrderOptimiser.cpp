#include "VeltranePatterns/Source/Optimiser/PrintOrderOptimiser.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "VeltranePatterns/Source/Optimiser/EndpointIndex.hpp"

namespace VeltranePatterns {

namespace {

// An orderable item by its place in the input, with the corner it is ordered by.
struct RowItem {
    std::uint32_t input;
    double minX;
    double minY;
};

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
std::vector<std::uint32_t> serpentine(std::vector<RowItem> rowItems) {
    std::sort(rowItems.begin(), rowItems.end(), [](const RowItem& a, const RowItem& b) {
        return a.minY < b.minY || (!(b.minY < a.minY) && a.input < b.input);
    });
    std::vector<std::uint32_t> list;
    list.reserve(rowItems.size());
    bool ascending = true;
    for (auto rowStart = rowItems.begin(); rowStart != rowItems.end();) {
        const auto rowEnd = std::find_if(
            rowStart, rowItems.end(), [y = rowStart->minY](const RowItem& item) { return item.minY != y; });
        if (ascending) {
            std::sort(rowStart, rowEnd, [](const RowItem& a, const RowItem& b) {
                return a.minX < b.minX || (!(b.minX < a.minX) && a.input < b.input);
            });
        } else {
            std::sort(rowStart, rowEnd, [](const RowItem& a, const RowItem& b) {
                return a.minX > b.minX || (!(b.minX > a.minX) && a.input < b.input);
            });
        }
        for (auto it = rowStart; it != rowEnd; ++it) {
            list.push_back(it->input);
        }
        ascending = !ascending;
        rowStart = rowEnd;
    }
    return list;
}

bool sameCoordinate(const Coordinate& a, const Coordinate& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

constexpr std::uint32_t none = UINT32_MAX;

// An item's place in the input, with the high bit set when it is printed
// reversed: four bytes an item while the index is there too.
constexpr std::uint32_t reversedPlace = 0x8000'0000U;

// The items at the serpentine positions 0 to count - 1 with every chain
// followed, each as its place in the items (fewer than 2^31), reversed or
// not; the item at serpentine position p is items[placeOf(p)].
template <typename PlaceOf>
std::vector<std::uint32_t> chainedOrder(const PatternItemList& items, std::size_t count, PlaceOf placeOf,
                                        std::vector<std::uint32_t> readOrder = {}) {
    std::vector<std::uint32_t> result;
    result.reserve(items.size());
    // Where each item starts and ends is read again as the chains need
    // it, not kept for every item: for a layer of pads that was several
    // times the room the layer itself takes.
    const auto startAt = [&](std::size_t p) { return items.startingCoordinate(placeOf(p)); };
    const auto endAt = [&](std::size_t p) { return items.endingCoordinate(placeOf(p)); };
    EndpointIndex index(count, startAt, endAt, std::move(readOrder));
    const auto place = [&](std::size_t p) { result.push_back(static_cast<std::uint32_t>(placeOf(p))); };
    const auto placeReversed = [&](std::size_t p) {
        result.push_back(static_cast<std::uint32_t>(placeOf(p)) | reversedPlace);
    };
    std::vector<bool> placed(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        if (placed[i]) {
            continue;
        }
        placed[i] = true;
        index.removeEndpoints(i);
        const std::optional<Coordinate> end = endAt(i);
        if (!end) {
            place(i);
            continue;
        }
        // Start the chain at the end that touches something, the far end first.
        Coordinate current = *end;
        const Coordinate start = startAt(i);
        if (index.firstItemIndex(*end) || !index.firstItemIndex(start)) {
            place(i);
        } else {
            placeReversed(i);
            current = start;
        }
        while (const std::optional<std::size_t> next = index.firstItemIndex(current)) {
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
            rowItems.push_back({static_cast<std::uint32_t>(k), limits.minX, limits.minY});
        } else {
            unorderable.push_back(static_cast<std::uint32_t>(k));
        }
    }
    // The rows' keys are let go of before the index is built, and the index
    // before the list in print order is made.
    std::vector<std::uint32_t> list = serpentine(std::move(rowItems));
    const std::size_t orderable = list.size();
    std::vector<PatternItemList::Reordering> result;
    if (!apart) {
        // The index reads the items' points in the order of the items, not
        // of the rows: items held whole lie in memory about in the order
        // they were read in, and read row by row nearly every one missed
        // the cache, more often the more items there are.
        std::vector<std::uint32_t> byPlace(items.size(), none);
        for (std::size_t p = 0; p < orderable; ++p) {
            byPlace[list[p]] = static_cast<std::uint32_t>(p);
        }
        std::erase(byPlace, none);
        const std::vector<std::uint32_t> chained = chainedOrder(
            items, orderable, [&list](std::size_t p) { return list[p]; }, std::move(byPlace));
        list = std::vector<std::uint32_t>();
        result.reserve(items.size());
        for (const std::uint32_t place : chained) {
            result.push_back({place & ~reversedPlace, (place & reversedPlace) != 0});
        }
        for (const std::uint32_t input : unorderable) {
            result.push_back({input, false});
        }
        return items.reordered(result);
    }
    // A list of shared shapes' parts: its entries are put in serpentine order
    // (then the others), so that the chains read them by position, and the
    // list with an entry per item and the serpentine order are let go of:
    // the room of a table of positions beside the index.
    result.reserve(items.size());
    for (const std::uint32_t input : list) {
        result.push_back({input, false});
    }
    for (const std::uint32_t input : unorderable) {
        result.push_back({input, false});
    }
    list = std::vector<std::uint32_t>();
    const PatternItemList rows = items.reordered(result);
    result = std::vector<PatternItemList::Reordering>();
    apart.reset();
    const std::vector<std::uint32_t> chained = chainedOrder(rows, orderable, [](std::size_t p) { return p; });
    result.reserve(rows.size());
    for (const std::uint32_t place : chained) {
        result.push_back({place & ~reversedPlace, (place & reversedPlace) != 0});
    }
    for (std::size_t p = orderable; p < rows.size(); ++p) {
        result.push_back({static_cast<std::uint32_t>(p), false});
    }
    return rows.reordered(result);
}

std::vector<PatternItemPtr> optimizePatternItemOrderForPrinting(const std::vector<PatternItemPtr>& items) {
    return optimizePatternItemListForPrinting(PatternItemList(items)).madeItems();
}

} // namespace VeltranePatterns
