/*
 * Reads a compact list of items by number, either directly or by mapping the number to an entry
 * and making the placed part on demand. sourceOf is the single path every reader takes: it turns
 * item i into a whole item pointer or a placement, part and reversal, and the readers then ask the
 * item or the placement's shape for the answer. reordered and withEveryItemAnEntry make new lists
 * that share the same storage, and their entries each stand for exactly one item. The builder
 * counts whole items without entries until the first placed entry, backfills them in holdEntries,
 * and build hands everything to the list and resets itself.
 */
#include "VeltranePatterns/Source/Pattern/PatternItemList.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "Diagnostics/ProgramStop.hpp"

namespace VeltranePatterns {

// Tries the cached entry, then the one after it (sequential reading), then a binary search.
// upper_bound finds the first entry starting after i, so the entry before it holds i; with
// firstItems_ {0, 3, 4} and i = 3, after is index 2 and e is 1. firstItems_[0] is always 0, so the
// subtraction never goes below zero for i within size().
std::size_t PatternItemList::entryOfItem(std::size_t i) const {
    // The entry this thread found last in this list, or the next: the
    // preview and the writers read the items in order, and a search for
    // every item missed the cache on every step of it. Each thread keeps
    // its own, so lists read on several threads at once share nothing.
    thread_local const PatternItemList* lastList = nullptr;
    thread_local std::size_t lastEntry = 0;
    const std::size_t entries = firstItems_.size();
    const auto holds = [&](std::size_t e) {
        return e < entries && firstItems_[e] <= i && (e + 1 == entries || i < firstItems_[e + 1]);
    };
    // For another list, e starts at entries, which neither holds() test accepts, so the search
    // always runs.
    std::size_t e = lastList == this ? lastEntry : entries;
    if (!holds(e)) {
        if (holds(e + 1)) {
            ++e;
        } else {
            const auto after =
                std::upper_bound(firstItems_.begin(), firstItems_.end(), static_cast<std::uint32_t>(i));
            e = static_cast<std::size_t>(after - firstItems_.begin()) - 1;
        }
    }
    lastList = this;
    lastEntry = e;
    return e;
}

// With storage and no firstItems_, item i is entry i, since build drops firstItems_ when entries
// and items are equal in number.
PatternItemList::Source PatternItemList::sourceOf(std::size_t i) const {
    if (!storage_) {
        return {&items_[i], 0, 0, false};
    }
    std::size_t e = i;
    std::uint32_t part = 0;
    if (!firstItems_.empty()) {
        e = entryOfItem(i);
        // The offset within an allParts entry: with firstItems_ {0, 3} and i = 4, e is 1 and part
        // is 1.
        part = static_cast<std::uint32_t>(i - firstItems_[e]);
    }
    const Entry entry = entries_[e];
    if (entry.part == whole) {
        return {&storage_->wholeItems[entry.index], entry.index, 0, false, true};
    }
    if (entry.part == ownWhole) {
        return {&items_[entry.index], 0, 0, false};
    }
    if (entry.part == allParts) {
        return {nullptr, entry.index, part, false};
    }
    // A single-part entry: the low bits are the part number and the high bit is its reversal.
    return {nullptr, entry.index, entry.part & ~reversedBit, (entry.part & reversedBit) != 0};
}

PatternItemPtr PatternItemList::operator[](std::size_t i) const {
    const Source source = sourceOf(i);
    if (source.wholeItem != nullptr) {
        return *source.wholeItem;
    }
    return shapeOf(source).partAt(source.part, placeOf(source), source.reversed);
}

PatternItemPtr PatternItemList::at(std::size_t i) const {
    if (i >= size()) {
        throw std::out_of_range("pattern item list index");
    }
    return (*this)[i];
}

PatternItemKind PatternItemList::kind(std::size_t i) const {
    const Source source = sourceOf(i);
    if (source.wholeItem != nullptr) {
        return (*source.wholeItem)->kind();
    }
    return shapeOf(source).partKind(source.part);
}

Limits PatternItemList::limits(std::size_t i) const {
    const Source source = sourceOf(i);
    if (source.wholeItem != nullptr) {
        return (*source.wholeItem)->limits();
    }
    return shapeOf(source).partLimitsAt(source.part, placeOf(source), source.reversed);
}

Coordinate PatternItemList::startingCoordinate(std::size_t i) const {
    const Source source = sourceOf(i);
    if (source.wholeItem != nullptr) {
        return (*source.wholeItem)->startingCoordinate();
    }
    return shapeOf(source).partStartAt(source.part, placeOf(source), source.reversed);
}

std::optional<Coordinate> PatternItemList::endingCoordinate(std::size_t i) const {
    const Source source = sourceOf(i);
    if (source.wholeItem != nullptr) {
        return (*source.wholeItem)->endingCoordinate();
    }
    return shapeOf(source).partEndAt(source.part, placeOf(source), source.reversed);
}

std::optional<PatternItemList::PlacedPart> PatternItemList::placedPart(std::size_t i) const {
    const Source source = sourceOf(i);
    if (source.wholeItem != nullptr) {
        return std::nullopt;
    }
    return PlacedPart{&shapeOf(source), source.part, placeOf(source), source.reversed};
}

const PatternItemPtr* PatternItemList::wholeItem(std::size_t i) const {
    return sourceOf(i).wholeItem;
}

// Each new entry stands for exactly one item, so firstItems_ stays empty and item i is entry i. A
// list without storage only copies or reverses its whole items into items_.
PatternItemList PatternItemList::reordered(const std::vector<Reordering>& order) const {
    PatternItemList list;
    list.storage_ = storage_;
    if (storage_) {
        list.entries_.reserve(order.size());
    }
    if (!storage_) {
        list.items_.reserve(order.size());
    }
    for (const Reordering& taken : order) {
        const Source source = sourceOf(taken.index);
        if (source.wholeItem != nullptr) {
            if (!storage_) {
                list.items_.push_back(taken.reversed ? (*source.wholeItem)->reversed() : *source.wholeItem);
                continue;
            }
            // One of the items the first list was built with, as it is, is
            // named where that list's storage holds it.
            if (source.sharedWhole && !taken.reversed) {
                list.entries_.push_back({source.placement, whole});
                continue;
            }
            list.entries_.push_back({static_cast<std::uint32_t>(list.items_.size()), ownWhole});
            list.items_.push_back(taken.reversed ? (*source.wholeItem)->reversed() : *source.wholeItem);
            continue;
        }
        // The reversal flag is set when exactly one of the source's and the order's reversal
        // holds, so a reversed part taken reversed is forward again.
        list.entries_.push_back(
            {source.placement, source.part | ((source.reversed != taken.reversed) ? reversedBit : 0U)});
    }
    list.count_ = order.size();
    return list;
}

// Returns nothing when firstItems_ is empty, either because there is no storage or because every
// entry is already one item.
std::optional<PatternItemList> PatternItemList::withEveryItemAnEntry() const {
    if (firstItems_.empty()) {
        return std::nullopt;
    }
    PatternItemList list;
    list.storage_ = storage_;
    list.items_ = items_;
    list.count_ = count_;
    list.entries_.reserve(count_);
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        const Entry entry = entries_[e];
        if (entry.part != allParts) {
            list.entries_.push_back(entry);
            continue;
        }
        // Each allParts entry becomes one entry per part, numbered 0 to parts - 1, so the new list
        // needs no firstItems_ and keeps the same count_.
        const std::size_t parts = storage_->shapes[storage_->placements[entry.index].shape]->partCount();
        for (std::size_t k = 0; k < parts; ++k) {
            list.entries_.push_back({entry.index, static_cast<std::uint32_t>(k)});
        }
    }
    return list;
}

std::vector<PatternItemPtr> PatternItemList::madeItems() const {
    std::vector<PatternItemPtr> items;
    items.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        items.push_back((*this)[i]);
    }
    return items;
}

// The comparison is by pointer identity, item for item, not by content.
bool operator==(const PatternItemList& list, const std::vector<PatternItemPtr>& items) {
    if (list.size() != items.size()) {
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (list[i] != items[i]) {
            return false;
        }
    }
    return true;
}

// item numbers are stored as uint32 in firstItems_, so the total count must stay within that
// range. Until the first placed entry, a whole item is only counted. Each held entry records
// count_ as its first item number, then count_ grows by the number of items it stands for.
void PatternItemList::Builder::appendEntry(Entry entry, std::size_t items) {
    if (count_ + items > std::numeric_limits<std::uint32_t>::max()) {
        Diagnostics::stopProgram("A pattern item list holds fewer than 2^32 items");
    }
    if (!entriesHeld_) {
        if (entry.part == whole) {
            ++count_;
            return;
        }
        holdEntries();
    }
    entries_.push_back(entry);
    firstItems_.push_back(static_cast<std::uint32_t>(count_));
    count_ += items;
}

void PatternItemList::Builder::holdEntries() {
    // Counts count_ + 1 so the placed entry about to be appended also fits.
    entries_.reserve(std::max(reservedEntries_, count_ + 1));
    firstItems_.reserve(std::max(reservedEntries_, count_ + 1));
    for (std::size_t k = 0; k < count_; ++k) {
        entries_.push_back({static_cast<std::uint32_t>(k), whole});
        firstItems_.push_back(static_cast<std::uint32_t>(k));
    }
    entriesHeld_ = true;
}

void PatternItemList::Builder::append(PatternItemPtr item) {
    // The index is the item's position in items_, which build moves into storage_->wholeItems.
    appendEntry({static_cast<std::uint32_t>(items_.size()), whole}, 1);
    items_.push_back(std::move(item));
}

void PatternItemList::Builder::appendAll(std::vector<PatternItemPtr> items) {
    // Takes the vector as is only into a builder with nothing appended; otherwise each item goes
    // through append, so held entries stay consistent.
    if (count_ == 0 && items_.empty() && items.size() <= std::numeric_limits<std::uint32_t>::max()) {
        items_ = std::move(items);
        count_ = items_.size();
        return;
    }
    for (PatternItemPtr& item : items) {
        append(std::move(item));
    }
}

std::uint32_t PatternItemList::Builder::addShape(SharedShapePtr shape) {
    storage_->shapes.push_back(std::move(shape));
    return static_cast<std::uint32_t>(storage_->shapes.size() - 1);
}

void PatternItemList::Builder::appendPlacement(std::uint32_t shape, const Coordinate& place) {
    // A shape without parts adds nothing, not even a place. A shape number out of range falls
    // through to addPlacementAtPlace, which stops the program.
    if (shape < storage_->shapes.size() && storage_->shapes[shape]->partCount() == 0) {
        return;
    }
    appendPlaced(addPlacement(shape, place));
}

std::uint32_t PatternItemList::Builder::addPlacement(std::uint32_t shape, const Coordinate& place) {
    return addPlacementAtPlace(shape, addPlace(place));
}

std::uint32_t PatternItemList::Builder::addPlace(const Coordinate& place) {
    // Checked before the push so that the returned index always fits a uint32.
    if (storage_->places.size() >= std::numeric_limits<std::uint32_t>::max()) {
        Diagnostics::stopProgram("A pattern item list holds fewer than 2^32 places");
    }
    storage_->places.push_back(place);
    return static_cast<std::uint32_t>(storage_->places.size() - 1);
}

std::uint32_t PatternItemList::Builder::addPlacementAtPlace(std::uint32_t shape, std::uint32_t place) {
    if (shape >= storage_->shapes.size()) {
        Diagnostics::stopProgram("A placement names a shape the list does not hold");
    }
    if (place >= storage_->places.size()) {
        Diagnostics::stopProgram("A placement names a place the list does not hold");
    }
    if (storage_->placements.size() >= std::numeric_limits<std::uint32_t>::max()) {
        Diagnostics::stopProgram("A pattern item list holds fewer than 2^32 placements");
    }
    storage_->placements.push_back({place, shape});
    return static_cast<std::uint32_t>(storage_->placements.size() - 1);
}

void PatternItemList::Builder::appendPlaced(std::uint32_t placement) {
    if (placement >= storage_->placements.size()) {
        Diagnostics::stopProgram("An entry names a placement the list does not hold");
    }
    // A placement of a shape without parts stays in storage but adds no entry and no item.
    const std::size_t parts = storage_->shapes[storage_->placements[placement].shape]->partCount();
    if (parts == 0) {
        return;
    }
    appendEntry({placement, allParts}, parts);
}

void PatternItemList::Builder::reservePlacements(std::size_t more, std::size_t morePlaces) {
    // With capacity 100, size 95 and extra 10, this reserves max(105, 200) = 200.
    const auto reserveMore = [](auto& held, std::size_t extra) {
        if (held.size() + extra > held.capacity()) {
            held.reserve(std::max(held.size() + extra, 2 * held.capacity()));
        }
    };
    reserveMore(storage_->placements, more);
    reserveMore(storage_->places, morePlaces);
}

void PatternItemList::Builder::reserve(std::size_t entries, std::size_t wholeItems, std::size_t placements) {
    if (entriesHeld_) {
        entries_.reserve(entries);
        firstItems_.reserve(entries);
    } else {
        // Entries are not held yet, so the figure is kept for holdEntries to reserve.
        reservedEntries_ = entries;
    }
    items_.reserve(wholeItems);
    storage_->placements.reserve(placements);
    storage_->places.reserve(placements);
}

PatternItemList PatternItemList::Builder::build() {
    PatternItemList list;
    // Held entries only arise from a placed entry, which needs a placement, so without placements
    // the entries are empty and the list is just the whole items, with no storage.
    if (storage_->placements.empty()) {
        list.items_ = std::move(items_);
    } else {
        if (!entriesHeld_) {
            holdEntries();
        }
        storage_->wholeItems = std::move(items_);
        list.storage_ = std::move(storage_);
        list.entries_ = std::move(entries_);
        // Where every entry stands for one item (each placement of a shape
        // of one part, as a repeated block's arcs are), item i is entry i:
        // the first items' numbers would say only that, at 4 bytes an item.
        if (count_ != list.entries_.size()) {
            list.firstItems_ = std::move(firstItems_);
        }
        list.count_ = count_;
    }
    // A fresh Storage, so later appends never touch the storage the built list now shares. Every
    // other field goes back to its initial value, which leaves the builder ready for reuse.
    storage_ = std::make_shared<Storage>();
    items_ = {};
    entries_ = {};
    firstItems_ = {};
    count_ = 0;
    entriesHeld_ = false;
    reservedEntries_ = 0;
    return list;
}

} // namespace VeltranePatterns
