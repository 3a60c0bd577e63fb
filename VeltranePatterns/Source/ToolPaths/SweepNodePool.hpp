#pragma once
// Where a sweep's ordered sets take their nodes: a pool of the sweep's own,
// whose first room lies in the sweep itself.
//
// A pool asks for its room aligned to 64 bytes, which the C library serves
// by taking more than the room and cutting the rest off, so the room one
// sweep's pool freed never serves the next sweep's: a pool on the heap left
// about a kilobyte of it unused behind every sweep that was followed by
// anything kept, and a drawing of ten thousand small hatched regions held
// four megabytes more than its items. The first room here serves a small
// sweep whole; a large one takes more from the heap as before.

#include <array>
#include <cstddef>
#include <memory_resource>

namespace VeltranePatterns {

class SweepNodePool {
  public:
    SweepNodePool() = default;
    SweepNodePool(const SweepNodePool&) = delete;
    SweepNodePool& operator=(const SweepNodePool&) = delete;

    std::pmr::memory_resource* resource() { return &pool_; }

  private:
    static constexpr std::size_t firstRoomSize = 4096;
    alignas(64) std::array<std::byte, firstRoomSize> firstRoom_;
    std::pmr::monotonic_buffer_resource room_{firstRoom_.data(), firstRoom_.size()};
    std::pmr::unsynchronized_pool_resource pool_{&room_};
};

} // namespace VeltranePatterns
