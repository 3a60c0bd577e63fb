#pragma once
// The vector forms of the 4:2:2 conversion, each built for one instruction
// set and called only where the processor has it. Each converts whole
// blocks (eight pixels with AVX2, sixteen with AVX-512) from the start and
// returns the pixel pairs it converted; the caller converts the rest. Given
// sums, each adds the channels of the pixels it wrote to them.

#include <cstddef>
#include <cstdint>

#include "Dotfield/Camera/Frames/ChannelSums.hpp"

namespace Dotfield {

#if defined(__x86_64__)
std::size_t convertYUV422BlocksAVX2(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pairs,
                                    ChannelSums* sums);
std::size_t convertYUV422BlocksAVX512(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pairs,
                                      ChannelSums* sums);
#endif

} // namespace Dotfield
