#pragma once
// Whole-number sums of the red, green and blue bytes of a frame's 32-bit
// pixels, what its mean luminance is weighed from: exact for any frame below
// 2^56 pixels.

#include <cstdint>

namespace Dotfield {

struct ChannelSums {
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
};

} // namespace Dotfield
