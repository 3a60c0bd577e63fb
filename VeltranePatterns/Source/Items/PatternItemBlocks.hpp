#pragma once
// Makes many items of a few kinds without an allocation per item: items of one
// kind are built side by side in blocks of a few kilobytes, and each item's
// shared pointer shares the ownership of its block. An item then costs its own
// size instead of that plus an allocation and a reference count of its own,
// which is most of what a reader of a file of hundreds of thousands of small
// items holds. A block lives as long as any of its items does; the items are
// otherwise as make_shared would give them (const, of their own kind, freed
// with the last pointer to them).
//
// One maker serves one thread; the items it hands out may be shared freely.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace VeltranePatterns {

template <typename... Kinds> class PatternItemBlocks {
  public:
    // An item of kind T built from the arguments, as std::make_shared<const T> would.
    template <typename T, typename... Args> std::shared_ptr<const T> make(Args&&... args) {
        // A pointer that shares its block's ownership leaves an item's own
        // weak pointer to itself unset: kinds that hand themselves back are
        // made with make_shared.
        static_assert(!std::is_base_of_v<std::enable_shared_from_this<T>, T>,
                      "items that find their own shared pointer are made with make_shared");
        return std::get<Current<T>>(current_).make(std::forward<Args>(args)...);
    }

  private:
    // Room for the items of one kind, filled from the front; it destroys the
    // items it holds when the last pointer to any of them goes.
    template <typename T> class Block {
      public:
        static constexpr std::size_t capacity = std::max<std::size_t>(1, 16384 / sizeof(T));

        // The storage is left uninitialised: only the items built in it are ever read.
        Block() : count_(0) {}
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block() {
            while (count_ > 0) {
                std::destroy_at(item(--count_));
            }
        }

        bool full() const { return count_ == capacity; }

        template <typename... Args> T* emplace(Args&&... args) {
            T* made =
                ::new (static_cast<void*>(storage_ + count_ * sizeof(T))) T(std::forward<Args>(args)...);
            ++count_;
            return made;
        }

      private:
        T* item(std::size_t index) {
            return std::launder(reinterpret_cast<T*>(storage_ + index * sizeof(T)));
        }

        alignas(T) std::byte storage_[capacity * sizeof(T)];
        std::size_t count_;
    };

    // The block the next item of kind T goes into.
    template <typename T> class Current {
      public:
        template <typename... Args> std::shared_ptr<const T> make(Args&&... args) {
            if (!block_ || block_->full()) {
                block_ = std::make_shared<Block<T>>();
            }
            const T* made = block_->emplace(std::forward<Args>(args)...);
            return std::shared_ptr<const T>(block_, made);
        }

      private:
        std::shared_ptr<Block<T>> block_;
    };

    std::tuple<Current<Kinds>...> current_;
};

} // namespace VeltranePatterns
