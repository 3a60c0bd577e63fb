#pragma once
// The entries of a PatternItemList: where each entry's items come from (an
// item held whole, every part of a placement, or one part of it, reversed or
// not), held in 4 bytes an entry where they fit and in 8 otherwise.
//
// A layer of a million flashes of a pad of nine parts has a million entries
// as read and nine million in print order (an entry per part), and so does
// the list the print order reads while it is worked out: 8 bytes an entry
// were 72 MB of each. An entry fits in 4 bytes when the placement or item it
// names is below 2^26 and it names one of a shape's first 29 parts, or all of
// them, or an item held whole; the first entry that does not fit turns the
// table into one of 8 bytes an entry, once. Every entry reads back as it was
// added, in either form.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VeltranePatterns {

class PatternItemListEntries {
  public:
    // An item held whole (part == whole: one of the items the list was built
    // with, which lists reordered from it share; part == ownWhole: one the
    // list made itself, an item reversed), every part of a placement (index)
    // in turn (part == allParts), or one part of it, reversed when the high
    // bit of part is set.
    struct Entry {
        std::uint32_t index;
        std::uint32_t part;

        friend bool operator==(const Entry&, const Entry&) = default;
    };
    static constexpr std::uint32_t whole = 0xFFFF'FFFFU;
    static constexpr std::uint32_t allParts = 0xFFFF'FFFEU;
    static constexpr std::uint32_t ownWhole = 0xFFFF'FFFDU;
    static constexpr std::uint32_t reversedBit = 0x8000'0000U;

    std::size_t size() const { return wide_ ? wideEntries_.size() : packed_.size(); }
    bool empty() const { return size() == 0; }
    // Whether the entries are held in 8 bytes each.
    bool wide() const { return wide_; }

    Entry operator[](std::size_t e) const { return wide_ ? wideEntries_[e] : unpacked(packed_[e]); }

    void push_back(const Entry& entry) {
        if (!wide_) {
            if (const auto packed = packedOf(entry); packed != notPacked) {
                packed_.push_back(packed);
                return;
            }
            widen();
        }
        wideEntries_.push_back(entry);
    }

    // Room for so many entries, in the form the table has.
    void reserve(std::size_t entries) {
        if (wide_) {
            wideEntries_.reserve(entries);
        } else {
            packed_.reserve(entries);
        }
    }

  private:
    // Bits 0 to 4: the part (0 to 28), own whole (29), all parts (30) or
    // whole (31); bit 5: reversed; bits 6 to 31: the index.
    static constexpr std::uint32_t partBits = 5;
    static constexpr std::uint32_t partMask = (1U << partBits) - 1;
    static constexpr std::uint32_t packedAllParts = partMask - 1;
    static constexpr std::uint32_t packedOwnWhole = partMask - 2;
    static constexpr std::uint32_t packedWhole = partMask;
    static constexpr std::uint32_t packedReversed = 1U << partBits;
    static constexpr std::uint32_t indexShift = partBits + 1;
    static constexpr std::uint32_t indexLimit = 1U << (32 - indexShift);
    // No entry packs to this: index all ones, reversed, and whole (a whole
    // item is never marked reversed).
    static constexpr std::uint32_t notPacked = 0xFFFF'FFFFU;

    static std::uint32_t packedOf(const Entry& entry) {
        if (entry.index >= indexLimit) {
            return notPacked;
        }
        const std::uint32_t index = entry.index << indexShift;
        if (entry.part == whole) {
            return index | packedWhole;
        }
        if (entry.part == allParts) {
            return index | packedAllParts;
        }
        if (entry.part == ownWhole) {
            return index | packedOwnWhole;
        }
        const std::uint32_t part = entry.part & ~reversedBit;
        if (part >= packedOwnWhole) {
            return notPacked;
        }
        return index | part | ((entry.part & reversedBit) != 0 ? packedReversed : 0U);
    }

    static Entry unpacked(std::uint32_t packed) {
        const std::uint32_t index = packed >> indexShift;
        const std::uint32_t part = packed & partMask;
        if (part == packedWhole) {
            return {index, whole};
        }
        if (part == packedAllParts) {
            return {index, allParts};
        }
        if (part == packedOwnWhole) {
            return {index, ownWhole};
        }
        return {index, part | ((packed & packedReversed) != 0 ? reversedBit : 0U)};
    }

    void widen() {
        wideEntries_.reserve(packed_.capacity() + 1);
        for (const std::uint32_t packed : packed_) {
            wideEntries_.push_back(unpacked(packed));
        }
        packed_ = std::vector<std::uint32_t>();
        wide_ = true;
    }

    std::vector<std::uint32_t> packed_;
    std::vector<Entry> wideEntries_;
    bool wide_ = false;
};

} // namespace VeltranePatterns
