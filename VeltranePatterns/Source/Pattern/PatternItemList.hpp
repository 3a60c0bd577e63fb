#pragma once
// The items of a layer, in order, held compactly: items held whole, and parts
// of shared shapes placed at many places (the pads of a photoplot). A part at
// a place is made into an item only when it is asked for, one at a time, so a
// layer of a hundred thousand pads keeps a place and a shape per pad and an
// entry per part, not an item with its own points per part.
//
// Reading an entry's box, kind and ends never makes its item; everything read
// is what the made item answers, so the printed paths, the drawing and the
// written files are those of the items themselves. Lists reordered from one
// another share the places and shapes, and the items held whole that the
// first was built with.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Geometry/Limits.hpp"
#include "VeltranePatterns/Source/Items/PatternItem.hpp"
#include "VeltranePatterns/Source/Items/SharedShape.hpp"
#include "VeltranePatterns/Source/Pattern/PatternItemListEntries.hpp"

namespace VeltranePatterns {

class PatternItemList {
  public:
    // Where an entry's item comes from, when it is a part of a shared shape.
    struct PlacedPart {
        const SharedShape* shape;
        std::size_t part;
        Coordinate place;
        bool reversed;
    };

    // An entry of this list taken into a reordered one, reversed or not: an
    // index below 2^31, four bytes in all (an order is as long as a layer).
    struct Reordering {
        std::uint32_t index : 31;
        std::uint32_t reversed : 1;
    };
    static_assert(sizeof(Reordering) == 4);

    class Builder;

    PatternItemList() = default;
    // Every item held whole, in order. Implicit: a list of items is the
    // plain case, and much code makes a layer from one.
    PatternItemList(std::vector<PatternItemPtr> items) : items_(std::move(items)) {} // NOLINT
    PatternItemList(std::initializer_list<PatternItemPtr> items) : items_(items) {}

    std::size_t size() const { return storage_ ? count_ : items_.size(); }
    bool empty() const { return size() == 0; }

    // The entry's item, made when it is a placed part.
    PatternItemPtr operator[](std::size_t i) const;
    // The same, or std::out_of_range past the end.
    PatternItemPtr at(std::size_t i) const;
    PatternItemPtr front() const { return (*this)[0]; }
    PatternItemPtr back() const { return (*this)[size() - 1]; }

    // What the entry's item answers, without making it.
    PatternItemKind kind(std::size_t i) const;
    Limits limits(std::size_t i) const;
    Coordinate startingCoordinate(std::size_t i) const;
    std::optional<Coordinate> endingCoordinate(std::size_t i) const;
    // The entry's shape, part and place; nothing for an item held whole.
    std::optional<PlacedPart> placedPart(std::size_t i) const;
    // The item of an entry held whole; null for a placed part.
    const PatternItemPtr* wholeItem(std::size_t i) const;

    // The entries in the given order, each taken as it is or reversed (an
    // item as reversed() gives it). The new list shares this one's places and
    // shapes, and the items held whole it was built with, taken as they are.
    PatternItemList reordered(const std::vector<Reordering>& order) const;

    // The same list with an entry of its own for every item, where some
    // entry stands for several: reading the items by number then needs no
    // search. Nothing when every item has its entry already (each entry
    // an item held whole or a placement of a shape of one part).
    std::optional<PatternItemList> withEveryItemAnEntry() const;

    // Every entry's item, made: for tests and small lists.
    std::vector<PatternItemPtr> madeItems() const;
    // Whether the items are these, item for item (the same objects).
    friend bool operator==(const PatternItemList& list, const std::vector<PatternItemPtr>& items);

    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PatternItemPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PatternItemPtr;

        const_iterator() = default;
        const_iterator(const PatternItemList* list, std::size_t i) : list_(list), i_(i) {}
        PatternItemPtr operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }

      private:
        const PatternItemList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    // A shape's parts at one of the places: the copies of a repeated block
    // place many shapes at one place each, which is held once.
    struct Placement {
        std::uint32_t place;
        std::uint32_t shape;
    };
    // What lists reordered from one another share: the places, placements
    // and shapes, and the items the first list was built with whole (a list
    // in print order of a board's tracks holds no copy of their pointers).
    struct Storage {
        std::vector<PatternItemPtr> wholeItems;
        std::vector<Coordinate> places;
        std::vector<Placement> placements;
        std::vector<SharedShapePtr> shapes;
    };
    // An item held whole (part == whole: storage_->wholeItems[index]; part ==
    // ownWhole: items_[index]), every part of a placement (index) in turn
    // (part == allParts), or one part of it, reversed when the high bit of
    // part is set; 4 bytes an entry where it fits.
    using Entry = PatternItemListEntries::Entry;
    static constexpr std::uint32_t whole = PatternItemListEntries::whole;
    static constexpr std::uint32_t ownWhole = PatternItemListEntries::ownWhole;
    static constexpr std::uint32_t allParts = PatternItemListEntries::allParts;
    static constexpr std::uint32_t reversedBit = PatternItemListEntries::reversedBit;

    // Where item i comes from: an item held whole, or a placement's part.
    struct Source {
        const PatternItemPtr* wholeItem;
        std::uint32_t placement;
        std::uint32_t part;
        bool reversed;
        // A whole item the storage holds: storage_->wholeItems[placement].
        bool sharedWhole = false;
    };
    Source sourceOf(std::size_t i) const;
    // The entry that item i belongs to, where entries stand for many items.
    std::size_t entryOfItem(std::size_t i) const;
    const SharedShape& shapeOf(const Source& source) const {
        return *storage_->shapes[storage_->placements[source.placement].shape];
    }
    const Coordinate& placeOf(const Source& source) const {
        return storage_->places[storage_->placements[source.placement].place];
    }

    // Without storage the list holds only whole items, item i being
    // items_[i]. With it, entries_ says where each comes from (items_ holds
    // only the whole items this list made itself); where an entry
    // stands for all parts of a placement (as an import lists them, one entry
    // per flash) and some entry stands for several items, firstItems_ holds
    // the number of the first item of each entry, and an item's entry is
    // found by a binary search, unless it is the entry the thread read last
    // in this list or the next one; otherwise item i is entry i.
    std::shared_ptr<const Storage> storage_;
    std::vector<PatternItemPtr> items_;
    PatternItemListEntries entries_;
    std::vector<std::uint32_t> firstItems_;
    std::size_t count_ = 0;
};

// Builds a list in order, item by item and placement by placement.
class PatternItemList::Builder {
  public:
    void append(PatternItemPtr item);
    // Every item held whole, in order; into an empty builder, the vector
    // itself is taken rather than a copy of it made beside it.
    void appendAll(std::vector<PatternItemPtr> items);
    // A shape that placements may then name by the number returned.
    std::uint32_t addShape(SharedShapePtr shape);
    const SharedShape& shape(std::uint32_t shape) const { return *storage_->shapes[shape]; }
    // Every part of the shape, in order, at the place.
    void appendPlacement(std::uint32_t shape, const Coordinate& place);
    // The shape placed at the place, its parts not yet among the items: the
    // number of the placement, which appendPlaced then appends. A caller
    // that learns where its placements go among the items only later keeps
    // them here as they come, not in a list of its own beside this one.
    std::uint32_t addPlacement(std::uint32_t shape, const Coordinate& place);
    // A place that placements may then name by the number returned, and a
    // placement of the shape at such a place: where many shapes stand at
    // one place, the place is held once.
    std::uint32_t addPlace(const Coordinate& place);
    std::uint32_t addPlacementAtPlace(std::uint32_t shape, std::uint32_t place);
    // Every part of an added placement, in order.
    void appendPlaced(std::uint32_t placement);
    // Room for so many more placements and places than there are (at least
    // doubled when it grows, so that many small calls cost no more than one).
    void reservePlacements(std::size_t more, std::size_t morePlaces);
    // An added place.
    const Coordinate& place(std::uint32_t place) const { return storage_->places[place]; }
    // An added placement's shape and place.
    const SharedShape& placedShape(std::uint32_t placement) const {
        return *storage_->shapes[storage_->placements[placement].shape];
    }
    const Coordinate& placedAt(std::uint32_t placement) const {
        return storage_->places[storage_->placements[placement].place];
    }
    // Room for so many entries, whole items and placements.
    void reserve(std::size_t entries, std::size_t wholeItems, std::size_t placements);
    // The number of items appended.
    std::size_t size() const { return count_; }
    PatternItemList build();

  private:
    void appendEntry(Entry entry, std::size_t items);
    // Makes the entries of the items held whole so far (item k entry k).
    void holdEntries();

    std::shared_ptr<Storage> storage_ = std::make_shared<Storage>();
    std::vector<PatternItemPtr> items_;
    // Until the first placed entry, every item is held whole and item k is
    // entry k: no entries are kept then, so a list of whole items (a layer
    // of strokes) never holds 12 bytes an item for them while it is made.
    bool entriesHeld_ = false;
    std::size_t reservedEntries_ = 0;
    PatternItemListEntries entries_;
    std::vector<std::uint32_t> firstItems_;
    std::size_t count_ = 0;
};

} // namespace VeltranePatterns
