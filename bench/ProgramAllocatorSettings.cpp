// Every benchmark runs under the allocator settings the program sets at its
// start, so that what it measures is what the program does, the peers and
// floors in the same process alike.

#include "Dotfield/Platform/AllocatorSettings.hpp"

namespace {

const bool programAllocatorSettings = [] {
    Dotfield::keepFreedMemoryForReuse();
    return true;
}();

} // namespace
