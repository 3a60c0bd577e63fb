/*
 * Converts packed YUV 4:2:2 to 32-bit pixels in fixed point with the yuvMatrix factors.
 * convertYUV422ToRGB32 hands whole pixel pairs to the widest vector loop the processor runs,
 * converts the pairs it leaves one by one, and writes a lone last pixel with neutral V. The vector
 * loops sum channels as they write, and the pixels after them are summed by reading back what was
 * written. The 4:1:1 expansion only reorders bytes.
 */
#include "Dotfield/Camera/Frames/YUVConversion.hpp"

#include <algorithm>
#include <cstring>

#include "Dotfield/Camera/Frames/ProcessorFeatures.hpp"
#include "Dotfield/Camera/Frames/YUVConversionKernels.hpp"
#include "Dotfield/Camera/Frames/YUVMatrix.hpp"

namespace Dotfield {

namespace {

using namespace yuvMatrix;

inline std::uint32_t channel(std::int32_t fixed) {
    // The fraction bits are shifted out and the result clamped, so a negative total gives 0 and
    // anything past 255 gives 255.
    return static_cast<std::uint32_t>(std::clamp(fixed >> fractionBits, 0, 255));
}

inline void writePixel(std::uint8_t* out, std::int32_t y, std::int32_t red, std::int32_t green,
                       std::int32_t blue) {
    // half is added once here, so the shift in channel rounds each channel's total to nearest.
    const std::int32_t scaled = luma * (y - 16) + half;
    const std::uint32_t pixel =
        0xFF000000U | (channel(scaled + red) << 16) | (channel(scaled + green) << 8) | channel(scaled + blue);
    std::memcpy(out, &pixel, 4);
}

// Pairs of pixels one at a time: any processor, and the ends of frames.
void convertPairs(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pairs) {
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::uint8_t* in = yuv + i * 4;
        std::uint8_t* out = rgb32 + i * 8;
        const std::int32_t u = static_cast<std::int32_t>(in[0]) - 128;
        const std::int32_t v = static_cast<std::int32_t>(in[2]) - 128;
        // The chroma terms are worked out once per pair and shared by both of its pixels.
        const std::int32_t red = redFromV * v;
        const std::int32_t green = -greenFromU * u - greenFromV * v;
        const std::int32_t blue = blueFromU * u;
        writePixel(out, in[1], red, green, blue);
        writePixel(out + 4, in[3], red, green, blue);
    }
}

// The widest vector loop the processor runs; the pairs it leaves go one by one.
std::size_t convertBlocks(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pairs,
                          ChannelSums* sums) {
#if defined(__x86_64__)
    if (processorPrefersAVX512()) {
        return convertYUV422BlocksAVX512(yuv, rgb32, pairs, sums);
    }
    if (processorHasAVX2()) {
        return convertYUV422BlocksAVX2(yuv, rgb32, pairs, sums);
    }
#else
    (void)yuv;
    (void)rgb32;
    (void)pairs;
    (void)sums;
#endif
    // This returns zero where no vector loop exists, so convertPairs converts every pair and
    // addChannels sums every pixel.
    return 0;
}

// Adds the channels of pixels already written (the few the vector loop
// leaves, or all of them where there is none).
void addChannels(const std::uint8_t* rgb32, std::size_t pixels, ChannelSums& sums) {
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, rgb32 + i * 4, 4);
        sums.red += pixel >> 16 & 0xFFU;
        sums.green += pixel >> 8 & 0xFFU;
        sums.blue += pixel & 0xFFU;
    }
}

} // namespace

void convertYUV422ToRGB32(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pixelCount,
                          ChannelSums* sums) {
    const std::size_t pairs = pixelCount / 2;
    // done counts pairs, and a pair is 4 YUV bytes and 8 output bytes. With AVX2's 8-pixel blocks,
    // 21 pixels give 10 pairs, 8 of them done, 2 left to convertPairs and a lone pixel at yuv byte
    // 40.
    const std::size_t done = convertBlocks(yuv, rgb32, pairs, sums);
    convertPairs(yuv + done * 4, rgb32 + done * 8, pairs - done);
    if (pixelCount % 2 != 0) {
        const std::uint8_t* in = yuv + pairs * 4;
        const std::int32_t u = static_cast<std::int32_t>(in[0]) - 128;
        // Red is 0 and green has no V term, which is the result for V = 128.
        writePixel(rgb32 + pairs * 8, in[1], 0, -greenFromU * u, blueFromU * u);
    }
    if (sums != nullptr) {
        // The vector loop already summed its done x 2 pixels, so only the rest are read back here:
        // 5 of the 21 in the example above.
        addChannels(rgb32 + done * 8, pixelCount - done * 2, *sums);
    }
}

bool expandYUV411ToYUV422(const std::uint8_t* source, std::size_t sourceBytes, std::uint8_t* destination,
                          std::size_t destinationBytes, std::size_t pixelCount) {
    // Both sizes are checked before anything is written. The pixelCount % 4 pixels past the last
    // whole group are left untouched.
    if (sourceBytes < yuv411Bytes(pixelCount) || destinationBytes < pixelCount * 2) {
        return false;
    }
    const std::size_t groups = pixelCount / 4;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::uint8_t* in = source + g * 6;
        std::uint8_t* out = destination + g * 8;
        // Each 6-byte group is U Y0 Y1 V Y2 Y3, and it becomes U Y0 V Y1 U Y2 V Y3, so both output
        // pairs share the group's U and V.
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[3];
        out[3] = in[2];
        out[4] = in[0];
        out[5] = in[4];
        out[6] = in[3];
        out[7] = in[5];
    }
    return true;
}

} // namespace Dotfield
