#include "VeltranePatterns/Source/Pattern/PatternItemList.hpp"

#include <stdexcept>
#include <utility>

#include "Diagnostics/ProgramStop.hpp"

namespace VeltranePatterns {

PatternItemPtr PatternItemList::operator[](std::size_t i) const {
    if (isWhole(i)) {
        return wholeAt(i);
    }
    const Entry& entry = entries_[i];
    return shapeOf(entry).partAt(partOf(entry), placeOf(entry), reversedOf(entry));
}

PatternItemPtr PatternItemList::at(std::size_t i) const {
    if (i >= size()) {
        throw std::out_of_range("pattern item list index");
    }
    return (*this)[i];
}

PatternItemKind PatternItemList::kind(std::size_t i) const {
    if (isWhole(i)) {
        return wholeAt(i)->kind();
    }
    const Entry& entry = entries_[i];
    return shapeOf(entry).partKind(partOf(entry));
}

Limits PatternItemList::limits(std::size_t i) const {
    if (isWhole(i)) {
        return wholeAt(i)->limits();
    }
    const Entry& entry = entries_[i];
    return shapeOf(entry).partLimitsAt(partOf(entry), placeOf(entry), reversedOf(entry));
}

Coordinate PatternItemList::startingCoordinate(std::size_t i) const {
    if (isWhole(i)) {
        return wholeAt(i)->startingCoordinate();
    }
    const Entry& entry = entries_[i];
    return shapeOf(entry).partStartAt(partOf(entry), placeOf(entry), reversedOf(entry));
}

std::optional<Coordinate> PatternItemList::endingCoordinate(std::size_t i) const {
    if (isWhole(i)) {
        return wholeAt(i)->endingCoordinate();
    }
    const Entry& entry = entries_[i];
    return shapeOf(entry).partEndAt(partOf(entry), placeOf(entry), reversedOf(entry));
}

std::optional<PatternItemList::PlacedPart> PatternItemList::placedPart(std::size_t i) const {
    if (isWhole(i)) {
        return std::nullopt;
    }
    const Entry& entry = entries_[i];
    return PlacedPart{&shapeOf(entry), partOf(entry), placeOf(entry), reversedOf(entry)};
}

const PatternItemPtr* PatternItemList::wholeItem(std::size_t i) const {
    return isWhole(i) ? &wholeAt(i) : nullptr;
}

PatternItemList PatternItemList::reordered(const std::vector<Reordering>& order) const {
    PatternItemList list;
    list.storage_ = storage_;
    if (storage_) {
        list.entries_.reserve(order.size());
    }
    for (const Reordering& taken : order) {
        if (isWhole(taken.index)) {
            const PatternItemPtr& item = wholeAt(taken.index);
            if (storage_) {
                list.entries_.push_back({static_cast<std::uint32_t>(list.items_.size()), whole});
            }
            list.items_.push_back(taken.reversed ? item->reversed() : item);
            continue;
        }
        Entry entry = entries_[taken.index];
        if (taken.reversed) {
            entry.part ^= reversedBit;
        }
        list.entries_.push_back(entry);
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

void PatternItemList::Builder::append(PatternItemPtr item) {
    entries_.push_back({static_cast<std::uint32_t>(items_.size()), whole});
    items_.push_back(std::move(item));
}

std::uint32_t PatternItemList::Builder::addShape(SharedShapePtr shape) {
    storage_->shapes.push_back(std::move(shape));
    return static_cast<std::uint32_t>(storage_->shapes.size() - 1);
}

void PatternItemList::Builder::appendPlacement(std::uint32_t shape, const Coordinate& place) {
    if (shape >= storage_->shapes.size()) {
        Diagnostics::stopProgram("A placement names a shape the list does not hold");
    }
    const auto index = static_cast<std::uint32_t>(storage_->placements.size());
    storage_->placements.push_back({place, shape});
    const std::size_t parts = storage_->shapes[shape]->partCount();
    for (std::size_t k = 0; k < parts; ++k) {
        entries_.push_back({index, static_cast<std::uint32_t>(k)});
    }
}

void PatternItemList::Builder::reserve(std::size_t entries, std::size_t wholeItems, std::size_t placements) {
    entries_.reserve(entries);
    items_.reserve(wholeItems);
    storage_->placements.reserve(placements);
}

PatternItemList PatternItemList::Builder::build() {
    PatternItemList list;
    if (storage_->placements.empty()) {
        list.items_ = std::move(items_);
    } else {
        storage_->placements.shrink_to_fit();
        list.storage_ = std::move(storage_);
        list.items_ = std::move(items_);
        list.entries_ = std::move(entries_);
    }
    storage_ = std::make_shared<Storage>();
    items_.clear();
    entries_.clear();
    return list;
}

} // namespace VeltranePatterns
