/*
 * Checks that once keepFreedMemoryForReuse has run, the C library's heap holds ranges flagged for
 * 2 MB pages, at least 40 MB in all, and that a later 16 MB malloc lands inside them.
 * heapMarkedForLargePages reads /proc/self/smaps, where each mapping's address-range line is
 * followed by its VmFlags line. The macros first settle whether the heap is glibc's own, since
 * sanitizers swap in their own allocator, and the test skips otherwise.
 */
#include "Dotfield/Platform/AllocatorSettings.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer build allocates through its own heap, so the heap's flags say nothing about the C
// library's.
#define DOTFIELD_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DOTFIELD_OWN_ALLOCATOR 0
#endif
#endif
#ifndef DOTFIELD_OWN_ALLOCATOR
#define DOTFIELD_OWN_ALLOCATOR 1
#endif
#if DOTFIELD_OWN_ALLOCATOR && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
// Needs glibc's allocator and a kernel header that defines MADV_HUGEPAGE, or no heap range can
// carry the mark.
#define DOTFIELD_HEAP_TAKES_LARGE_PAGES 1
#else
#define DOTFIELD_HEAP_TAKES_LARGE_PAGES 0
#endif

namespace Dotfield {
namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// This process's heap mappings that ask for 2 MB pages.
std::vector<Mapping> heapMarkedForLargePages() {
    std::vector<Mapping> marked;
    std::ifstream smaps("/proc/self/smaps");
    Mapping current;
    bool heap = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.starts_with("VmFlags:")) {
            // The appended space lets " hg " match even when hg is the last flag on the line.
            if (heap && (line + ' ').find(" hg ") != std::string::npos) {
                marked.push_back(current);
            }
            continue;
        }
        // A mapping's first line starts "start-end perms"; a field line such as "Size: 4 kB" is
        // skipped because its colon comes before any dash or it has no dash at all.
        const auto dash = line.find('-');
        const auto space = line.find(' ');
        if (dash == std::string::npos || space == std::string::npos || dash > space ||
            line.find(':') < dash) {
            continue;
        }
        current.start = std::stoull(line.substr(0, dash), nullptr, 16);
        current.end = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
        // Remembered until the mapping's VmFlags line, which decides whether this range is kept.
        heap = line.ends_with("[heap]");
    }
    return marked;
}

TEST(AllocatorSettingsTest, LargeBlocksTakenAfterwardsComeFromHeapMarkedForLargePages) {
    if (!DOTFIELD_HEAP_TAKES_LARGE_PAGES) {
        GTEST_SKIP() << "the heap is not the C library's own here";
    }
    // A kernel built without transparent huge pages refuses the mark.
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
        GTEST_SKIP() << "this kernel has no 2 MB pages for the heap";
    }
    keepFreedMemoryForReuse();
    const std::vector<Mapping> marked = heapMarkedForLargePages();
    std::uintptr_t markedBytes = 0;
    for (const Mapping& mapping : marked) {
        markedBytes += mapping.end - mapping.start;
    }
    // The room was freed again but kept: the heap was not cut back.
    EXPECT_GE(markedBytes, std::uintptr_t{40} << 20);

    // What a file's import takes next lies in it (all but the start, up to
    // the first 2 MB boundary).
    constexpr std::size_t blockSize = 16 << 20;
    void* block = std::malloc(blockSize);
    ASSERT_NE(block, nullptr);
    // Tests the block's middle, 8 MB in, since its first bytes may lie before the marked range's
    // first 2 MB boundary.
    const auto address = reinterpret_cast<std::uintptr_t>(block) + blockSize / 2;
    bool inMarked = false;
    for (const Mapping& mapping : marked) {
        inMarked = inMarked || (address >= mapping.start && address < mapping.end);
    }
    std::free(block);
    EXPECT_TRUE(inMarked);
}

} // namespace
} // namespace Dotfield
