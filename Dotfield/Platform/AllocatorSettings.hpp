#pragma once
// How the program's allocator keeps memory it is given back, and in which
// pages it takes it.
//
// Reading a drawing or filling its regions takes blocks of several megabytes
// for a moment and frees them again. Left to itself, the C library adapts its
// limits to the first such block freed: from then on it hands the top of the
// heap back to the system after every file and takes it again, page by page,
// for the next, which made reading the same file up to half as slow again
// depending on what the process had done before. Fixed limits keep up to
// 64 MB of freed heap for reuse and map only blocks of 32 MB or more on their
// own, so every reading costs the same.
//
// The first file a process reads grows the heap by tens of megabytes, and the
// system fills each new 4 kB page on its first touch: some ten thousand page
// faults, a large share of the first import's time. The heap's first 48 MB are
// therefore marked for 2 MB pages, which the system fills 512 times as
// rarely; nothing is taken until it is touched. All threads share that heap:
// a thread of its own heap would take fresh small pages again for the
// regions a worker fills.

#include <cstdlib> // defines __GLIBC__ with the C library's other macros

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>

#include <array>
#include <cstdint>
#endif

namespace Dotfield {

#if defined(__GLIBC__)
namespace AllocatorSettingsDetail {

// Marks the heap's next `blocks` times `blockSize` bytes for 2 MB pages: the
// blocks are taken from the heap, one after the other, marked and freed
// again, and stay the heap's free top (below the limit it keeps).
inline void markHeapForLargePages() {
#if defined(MADV_HUGEPAGE)
    constexpr std::size_t blockSize = 24 << 20; // below the size mapped on its own
    constexpr std::uintptr_t largePage = 2 << 20;
    std::array<void*, 2> blocks{};
    for (void*& block : blocks) {
        block = std::malloc(blockSize);
        if (block == nullptr) {
            break;
        }
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t from = (start + largePage - 1) & ~(largePage - 1);
        const std::uintptr_t to = (start + blockSize) & ~(largePage - 1);
        if (to > from) {
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        }
    }
    for (void* block : blocks) {
        std::free(block);
    }
#endif
}

} // namespace AllocatorSettingsDetail
#endif

inline void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    constexpr int mappedOnTheirOwnFrom = 32 << 20;
    constexpr int keptAtMost = 64 << 20;
    ::mallopt(M_MMAP_THRESHOLD, mappedOnTheirOwnFrom);
    ::mallopt(M_TRIM_THRESHOLD, keptAtMost);
    ::mallopt(M_ARENA_MAX, 1);
    AllocatorSettingsDetail::markHeapForLargePages();
#endif
}

} // namespace Dotfield
