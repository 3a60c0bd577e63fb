#pragma once
// The vector loop of the 4:2:2 conversion, written once for any register
// width. Included only by the files built for one instruction set each
// (YUVConversionAVX2.cpp, YUVConversionAVX512.cpp), which supply `Lanes`:
// a register type and the handful of operations the loop needs, on
// registers made of 128-bit lanes that each hold four pixels. Everything
// here has internal linkage, so code built for one instruction set never
// stands in for another's.
//
// Every byte equals the one-pixel-pair form in YUVConversion.cpp. The
// matrix's factors do not fit 16 bits, so each is split into a multiple of
// 65536 and a remainder that does: for red,
//   (76284 y' + 104595 v + half) >> 16 = y' + 2 v + ((10748 y' - 26477 v + half) >> 16)
// (y' = Y - 16), exactly, as the shift rounds down on both sides. Both parts
// are sums of two 16-bit products, one instruction each (madd), where the
// 32-bit form needs a slow 32-bit multiply per factor; the saturating packs
// that follow clamp to 0...255 as the one-pair form does.
//
// Summing, the loop also adds up each channel of the bytes it writes, while
// they are still in registers: a frame whose luminance is measured needs no
// second pass over its pixels.

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "Dotfield/Camera/Frames/ChannelSums.hpp"
#include "Dotfield/Camera/Frames/YUVMatrix.hpp"

namespace Dotfield {
namespace {

// A 32-bit lane of two 16-bit numbers, the low one first.
constexpr std::int32_t pairOf(std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                                     (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}

// Converts whole blocks of Lanes::pixels pixels, adding their channels to the
// sums when summing; returns the pixel pairs done.
template <class Lanes, bool summing>
std::size_t convertBlocks(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pairs,
                          ChannelSums* sums) {
    using Vector = typename Lanes::Vector;
    // 16-bit lanes U Y V Y ... less 128 from each chroma and 16 from each luma.
    const Vector offsets = Lanes::all(pairOf(128, 16));
    // Per pixel (a 32-bit lane), from U0 Y0 V0 Y1 U1 Y2 V1 Y3 in each 128-bit
    // lane: the pixel's luma and its pair's V, or its luma and its pair's U.
    const Vector lumaAndV =
        Lanes::eachLane(_mm_setr_epi8(2, 3, 4, 5, 6, 7, 4, 5, 10, 11, 12, 13, 14, 15, 12, 13));
    const Vector lumaAndU = Lanes::eachLane(_mm_setr_epi8(2, 3, 0, 1, 6, 7, 0, 1, 10, 11, 8, 9, 14, 15, 8, 9));
    constexpr std::int32_t lumaRest = yuvMatrix::luma - 65536;
    // The multiples of 65536, over 65536: y' + 2 v for red, y' + 2 u for blue,
    // y' - v for green.
    const Vector lumaAndTwice = Lanes::all(pairOf(1, 2));
    const Vector greenWhole = Lanes::all(pairOf(1, -1));
    const Vector redRest = Lanes::all(pairOf(lumaRest, yuvMatrix::redFromV - 131072));
    const Vector blueRest = Lanes::all(pairOf(lumaRest, yuvMatrix::blueFromU - 131072));
    const Vector greenRestU = Lanes::all(pairOf(lumaRest, -yuvMatrix::greenFromU));
    const Vector greenRestV = Lanes::all(pairOf(0, 65536 - yuvMatrix::greenFromV));
    const Vector rounding = Lanes::all(yuvMatrix::half);
    const Vector alpha = Lanes::all(255);
    // From B0..B3 G0..G3 R0..R3 A0..A3 in each 128-bit lane to B G R A per pixel.
    const Vector interleave =
        Lanes::eachLane(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    // Before the interleave, each 128-bit lane holds B0..B3 G0..G3 R0..R3
    // A0..A3. Adding the bytes of each 64-bit half (psadbw against zero) of
    // the blue and red bytes alone gives blue in the low half and red in the
    // high one; of the green bytes alone, green in the low half.
    const Vector blueAndRed =
        Lanes::eachLane(_mm_setr_epi8(-1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0));
    const Vector greenOnly =
        Lanes::eachLane(_mm_setr_epi8(0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0));
    Vector blueAndRedSums = Lanes::zero();
    Vector greenSums = Lanes::zero();
    const auto fraction = [rounding](Vector rest) {
        return Lanes::template shiftRight32<yuvMatrix::fractionBits>(Lanes::add32(rest, rounding));
    };
    constexpr std::size_t pixels = Lanes::pixels;
    const std::size_t blocks = pairs / (pixels / 2);
    for (std::size_t b = 0; b < blocks; ++b) {
        const Vector centred = Lanes::subtract16(Lanes::widenBytes(yuv + b * pixels * 2), offsets);
        const Vector yv = Lanes::shuffleBytes(centred, lumaAndV);
        const Vector yu = Lanes::shuffleBytes(centred, lumaAndU);
        const Vector red =
            Lanes::add32(Lanes::multiplyAdd16(yv, lumaAndTwice), fraction(Lanes::multiplyAdd16(yv, redRest)));
        const Vector blue =
            Lanes::add32(Lanes::multiplyAdd16(yu, lumaAndTwice), fraction(Lanes::multiplyAdd16(yu, blueRest)));
        const Vector green =
            Lanes::add32(Lanes::multiplyAdd16(yv, greenWhole),
                         fraction(Lanes::add32(Lanes::multiplyAdd16(yu, greenRestU),
                                               Lanes::multiplyAdd16(yv, greenRestV))));
        // Every channel lies within 16 bits, so the first packs keep it as it
        // is; the second clamps it to a byte.
        const Vector bytes = Lanes::packUnsigned16(Lanes::pack32(blue, green), Lanes::pack32(red, alpha));
        if constexpr (summing) {
            blueAndRedSums =
                Lanes::add64(blueAndRedSums, Lanes::sumBytes8(Lanes::andBits(bytes, blueAndRed)));
            greenSums = Lanes::add64(greenSums, Lanes::sumBytes8(Lanes::andBits(bytes, greenOnly)));
        }
        Lanes::store(rgb32 + b * pixels * 4, Lanes::shuffleBytes(bytes, interleave));
    }
    if constexpr (summing) {
        // Each 64-bit half holds at most 4 x 255 a block: no frame overflows it.
        constexpr std::size_t halves = sizeof(Vector) / 8;
        std::uint64_t blueRed[halves];
        std::uint64_t green[halves];
        Lanes::store(reinterpret_cast<std::uint8_t*>(blueRed), blueAndRedSums);
        Lanes::store(reinterpret_cast<std::uint8_t*>(green), greenSums);
        for (std::size_t half = 0; half < halves; half += 2) {
            sums->blue += blueRed[half];
            sums->red += blueRed[half + 1];
            sums->green += green[half];
        }
    }
    return blocks * (pixels / 2);
}

// The pixel pairs converted, summing only when there are sums to add to.
template <class Lanes>
std::size_t convertBlocks(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pairs,
                          ChannelSums* sums) {
    return sums != nullptr ? convertBlocks<Lanes, true>(yuv, rgb32, pairs, sums)
                           : convertBlocks<Lanes, false>(yuv, rgb32, pairs, nullptr);
}

} // namespace
} // namespace Dotfield

#endif
