#include "Dotfield/Camera/Frames/YUVConversion.hpp"

#include <algorithm>
#include <cstring>

#include "Dotfield/Camera/Frames/ProcessorFeatures.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Dotfield {

namespace {

// The matrix in 16.16 fixed point; integer lanes vectorise where floats
// would need a rounding call per channel.
constexpr std::int32_t fractionBits = 16;
constexpr std::int32_t half = 1 << (fractionBits - 1);
constexpr std::int32_t luma = 76284;       // 1.164
constexpr std::int32_t redFromV = 104595;  // 1.596
constexpr std::int32_t greenFromU = 25690; // 0.392
constexpr std::int32_t greenFromV = 53281; // 0.813
constexpr std::int32_t blueFromU = 132186; // 2.017

inline std::uint32_t channel(std::int32_t fixed) {
    return static_cast<std::uint32_t>(std::clamp(fixed >> fractionBits, 0, 255));
}

inline void writePixel(std::uint8_t* out, std::int32_t y, std::int32_t red, std::int32_t green,
                       std::int32_t blue) {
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
        const std::int32_t red = redFromV * v;
        const std::int32_t green = -greenFromU * u - greenFromV * v;
        const std::int32_t blue = blueFromU * u;
        writePixel(out, in[1], red, green, blue);
        writePixel(out + 4, in[3], red, green, blue);
    }
}

#if defined(__x86_64__)
// A 32-bit lane of two 16-bit numbers, the low one first.
constexpr std::int32_t pairOf(std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                                     (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}

// Eight pixels at a time, with every byte equal to writePixel's. The matrix's
// factors do not fit 16 bits, so each is split into a multiple of 65536 and a
// remainder that does: for red,
//   (76284 y' + 104595 v + half) >> 16 = y' + 2 v + ((10748 y' - 26477 v + half) >> 16)
// (y' = Y - 16), exactly, as the shift rounds down on both sides. Both parts
// are sums of two 16-bit products, one instruction each (madd), where the
// 32-bit form needs a slow 32-bit multiply per factor; the saturating packs
// that follow clamp to 0...255 as channel() does.
__attribute__((target("avx2"))) void convertPairsAVX2(const std::uint8_t* yuv, std::uint8_t* rgb32,
                                                      std::size_t pairs) {
    // 16-bit lanes U Y V Y ... less 128 from each chroma and 16 from each luma.
    const __m256i offsets = _mm256_set1_epi32(pairOf(128, 16));
    // Per pixel (a 32-bit lane), from U0 Y0 V0 Y1 U1 Y2 V1 Y3 in each half:
    // the pixel's luma and its pair's V, or its luma and its pair's U.
    const __m256i lumaAndV = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 4, 5, 10, 11, 12, 13, 14, 15, 12, 13, 2, 3, 4,
                                              5, 6, 7, 4, 5, 10, 11, 12, 13, 14, 15, 12, 13);
    const __m256i lumaAndU = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 0, 1, 10, 11, 8, 9, 14, 15, 8, 9, 2, 3, 0, 1,
                                              6, 7, 0, 1, 10, 11, 8, 9, 14, 15, 8, 9);
    constexpr std::int32_t lumaRest = luma - 65536;
    // The multiples of 65536, over 65536: y' + 2 v for red, y' + 2 u for blue,
    // y' - v for green.
    const __m256i lumaAndTwice = _mm256_set1_epi32(pairOf(1, 2));
    const __m256i greenWhole = _mm256_set1_epi32(pairOf(1, -1));
    const __m256i redRest = _mm256_set1_epi32(pairOf(lumaRest, redFromV - 131072));
    const __m256i blueRest = _mm256_set1_epi32(pairOf(lumaRest, blueFromU - 131072));
    const __m256i greenRestU = _mm256_set1_epi32(pairOf(lumaRest, -greenFromU));
    const __m256i greenRestV = _mm256_set1_epi32(pairOf(0, 65536 - greenFromV));
    const __m256i rounding = _mm256_set1_epi32(half);
    const __m256i alpha = _mm256_set1_epi32(255);
    // From B0..B3 G0..G3 R0..R3 A0..A3 in each half to B G R A per pixel.
    const __m256i interleave = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8,
                                                12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const auto fraction = [rounding](__m256i rest) __attribute__((target("avx2"))) {
        return _mm256_srai_epi32(_mm256_add_epi32(rest, rounding), fractionBits);
    };
    const std::size_t blocks = pairs / 4;
    for (std::size_t b = 0; b < blocks; ++b) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yuv + b * 16));
        const __m256i centred = _mm256_sub_epi16(_mm256_cvtepu8_epi16(in), offsets);
        const __m256i yv = _mm256_shuffle_epi8(centred, lumaAndV);
        const __m256i yu = _mm256_shuffle_epi8(centred, lumaAndU);
        const __m256i red =
            _mm256_add_epi32(_mm256_madd_epi16(yv, lumaAndTwice), fraction(_mm256_madd_epi16(yv, redRest)));
        const __m256i blue =
            _mm256_add_epi32(_mm256_madd_epi16(yu, lumaAndTwice), fraction(_mm256_madd_epi16(yu, blueRest)));
        const __m256i green = _mm256_add_epi32(
            _mm256_madd_epi16(yv, greenWhole),
            fraction(_mm256_add_epi32(_mm256_madd_epi16(yu, greenRestU), _mm256_madd_epi16(yv, greenRestV))));
        // Every channel lies within 16 bits, so the first packs keep it as it
        // is; the second clamps it to a byte.
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(blue, green), _mm256_packs_epi32(red, alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgb32 + b * 32),
                            _mm256_shuffle_epi8(bytes, interleave));
    }
    convertPairs(yuv + blocks * 16, rgb32 + blocks * 32, pairs - blocks * 4);
}
#endif

} // namespace

void convertYUV422ToRGB32(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pixelCount) {
    const std::size_t pairs = pixelCount / 2;
#if defined(__x86_64__)
    if (processorHasAVX2()) {
        convertPairsAVX2(yuv, rgb32, pairs);
    } else {
        convertPairs(yuv, rgb32, pairs);
    }
#else
    convertPairs(yuv, rgb32, pairs);
#endif
    if (pixelCount % 2 != 0) {
        const std::uint8_t* in = yuv + pairs * 4;
        const std::int32_t u = static_cast<std::int32_t>(in[0]) - 128;
        writePixel(rgb32 + pairs * 8, in[1], 0, -greenFromU * u, blueFromU * u);
    }
}

bool expandYUV411ToYUV422(const std::uint8_t* source, std::size_t sourceBytes, std::uint8_t* destination,
                          std::size_t destinationBytes, std::size_t pixelCount) {
    if (sourceBytes < yuv411Bytes(pixelCount) || destinationBytes < pixelCount * 2) {
        return false;
    }
    const std::size_t groups = pixelCount / 4;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::uint8_t* in = source + g * 6;
        std::uint8_t* out = destination + g * 8;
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
