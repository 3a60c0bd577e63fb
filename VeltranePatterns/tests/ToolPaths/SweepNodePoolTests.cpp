// Where the sweeps take the nodes of their ordered sets: a small region's
// sweep takes none of its room from the heap aligned beyond the usual, which
// the C library cannot serve from room freed before, so that thousands of
// small regions filled one after the other (a drawing's hatches) leave no gap
// in the heap behind each. This test program counts the over-aligned
// allocations by replacing their operator new.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/ToolPaths/CrossingSweep.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace {

std::atomic<std::size_t> overAlignedAllocations{0};

} // namespace

void* operator new(std::size_t size, std::align_val_t alignment) {
    overAlignedAllocations.fetch_add(1, std::memory_order_relaxed);
    void* memory = nullptr;
    if (::posix_memalign(&memory, std::max(static_cast<std::size_t>(alignment), sizeof(void*)),
                         std::max<std::size_t>(size, 1)) != 0) {
        throw std::bad_alloc();
    }
    return memory;
}

void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

using namespace VeltranePatterns;

namespace {

// A star of the given number of points, which only the sweep cuts into pieces.
std::vector<Coordinate> star(std::size_t points) {
    std::vector<Coordinate> outline;
    for (std::size_t i = 0; i < 2 * points; ++i) {
        const double angle = std::numbers::pi * static_cast<double>(i) / static_cast<double>(points);
        const double radius = i % 2 == 0 ? 10.0 : 4.0;
        outline.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
    }
    return outline;
}

// A square whose outline crosses itself once: a bow tie, also swept.
std::vector<Coordinate> bowTie() { return {{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}}; }

TEST(SweepNodePool, SmallSweepsTakeNoOverAlignedRoomAndLargeOnesStillDo) {
    for (const auto& outline : {star(5), bowTie()}) {
        const std::size_t before = overAlignedAllocations.load();
        const FilledRegion filled = fillRegion(outline);
        EXPECT_FALSE(filled.polygons.empty());
        EXPECT_EQ(overAlignedAllocations.load(), before) << outline.size() << " vertices";
    }
    const std::vector<GridSegment> crossing{{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, {{5, -1}, {5, 11}}};
    std::size_t before = overAlignedAllocations.load();
    EXPECT_EQ(crossingPairs(crossing, 10).value_or(std::vector<std::pair<std::size_t, std::size_t>>{}).size(), 3U);
    EXPECT_EQ(overAlignedAllocations.load(), before);

    // A sweep past its first room takes more from the heap, and still cuts
    // the region: what the count sees is the pool's.
    before = overAlignedAllocations.load();
    EXPECT_FALSE(fillRegion(star(2000)).polygons.empty());
    EXPECT_GT(overAlignedAllocations.load(), before);
}

} // namespace
