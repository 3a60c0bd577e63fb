#pragma once
// How the program's allocator keeps memory it is given back.
//
// Reading a drawing or filling its regions takes blocks of several megabytes
// for a moment and frees them again. Left to itself, the C library adapts its
// limits to the first such block freed: from then on it hands the top of the
// heap back to the system after every file and takes it again, page by page,
// for the next, which made reading the same file up to half as slow again
// depending on what the process had done before. Fixed limits keep up to
// 64 MB of freed heap for reuse and map only blocks of 32 MB or more on their
// own, so every reading costs the same.

#include <cstdlib> // defines __GLIBC__ with the C library's other macros

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Dotfield {

inline void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    constexpr int mappedOnTheirOwnFrom = 32 << 20;
    constexpr int keptAtMost = 64 << 20;
    ::mallopt(M_MMAP_THRESHOLD, mappedOnTheirOwnFrom);
    ::mallopt(M_TRIM_THRESHOLD, keptAtMost);
#endif
}

} // namespace Dotfield
