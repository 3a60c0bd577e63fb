#pragma once
// The display layers of one solution layer's drawable items held whole, side
// by side in arrays of a fixed size: a view of a large pattern holds one per
// item, and a layer made on the heap each cost an allocation, its pointer and
// the allocator's room beside it. Arrays of a few hundred kilobytes come from
// the heap the reading of the file has just freed, where one array of tens of
// megabytes would be mapped afresh and every page of it filled by the system
// on its first touch. A layer never moves once made, so its address stays
// good for as long as the list.
//
// The list hands out its layers as pointers, as a list of owned layers
// would: iterating gives PatternItemLayer*, and a const list gives layers
// that can still be changed (their state and visibility follow the view).

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "Diagnostics/ProgramStop.hpp"
#include "VeltranePatterns/Source/Drawing/PatternItemLayer.hpp"

namespace Dotfield {

class PreviewItemLayers {
  public:
    using Layer = VeltranePatterns::PatternItemLayer;
    // Emptied arrays of an earlier list, to make a list in.
    using Room = std::vector<std::vector<Layer>>;

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Layer*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Layer*;

        const_iterator() = default;
        const_iterator(const PreviewItemLayers* list, std::size_t index) : list_(list), index_(index) {}
        Layer* operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

      private:
        const PreviewItemLayers* list_ = nullptr;
        std::size_t index_ = 0;
    };

    PreviewItemLayers() = default;
    // An empty list for `count` layers, made in the room given where it is
    // large enough.
    PreviewItemLayers(Room room, std::size_t count) : chunks_(std::move(room)), expected_(count) {
        // Arrays beyond those the count needs are let go of.
        chunks_.resize(std::min(chunks_.size(), (count + chunkSize - 1) / chunkSize));
    }

    // Adds a layer at the end; no more than the count the list was made for.
    template <typename... Arguments> Layer& emplace_back(Arguments&&... arguments) {
        if (size_ >= expected_) {
            Diagnostics::stopProgram("Somehow added more layers to a preview's list than it was made for");
        }
        const std::size_t chunk = size_ / chunkSize;
        if (size_ % chunkSize == 0) {
            if (chunk == chunks_.size()) {
                chunks_.emplace_back();
            }
            // Room for the layers still to come, within one array; an array
            // never grows past it, so that no layer moves.
            const std::size_t wanted = std::min(chunkSize, expected_ - size_);
            std::vector<Layer>& array = chunks_[chunk];
            array.clear();
            if (array.capacity() < wanted) {
                array = std::vector<Layer>();
                array.reserve(wanted);
            }
        }
        ++size_;
        return chunks_[chunk].emplace_back(std::forward<Arguments>(arguments)...);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Layer* operator[](std::size_t i) const {
        return const_cast<Layer*>(chunks_[i / chunkSize].data()) + i % chunkSize;
    }
    Layer* front() const { return (*this)[0]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Empties the list and gives its arrays, emptied too, with their room:
    // the next list of about as many layers is made in them.
    Room takeRoom() {
        Room room = std::move(chunks_);
        for (std::vector<Layer>& array : room) {
            array.clear();
        }
        chunks_.clear();
        size_ = 0;
        expected_ = 0;
        return room;
    }

  private:
    static constexpr std::size_t chunkSize = 4096;

    Room chunks_;
    std::size_t size_ = 0;
    std::size_t expected_ = 0;
};

} // namespace Dotfield
