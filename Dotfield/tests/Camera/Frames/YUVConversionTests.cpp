/*
 * Tests the YUV to 32-bit RGB conversion and the 4:1:1 to 4:2:2 expansion in front of it. Single
 * pairs of pixels pin down the matrix, its limited-range ends and its clamping. Whole frames are
 * built either to cover every chroma pair or from a seeded generator, then compared byte for byte
 * with their pairs converted one at a time; the optional channel sums are checked against a plain
 * sum of the output. On x86-64 each block kernel the processor supports is also checked on its
 * own, a rendered test card is compared with its plain RGB rendering, and the expansion's byte
 * order and length checks are tested directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Dotfield/Camera/Frames/ProcessorFeatures.hpp"
#include "Dotfield/Camera/Frames/YUVConversion.hpp"
#include "Dotfield/Camera/Frames/YUVConversionKernels.hpp"
#include "simulators/camera/CameraScene.hpp"
#include "simulators/camera/FrameRendering.hpp"

namespace DotfieldCameraTests {
namespace {

using Dotfield::convertYUV422ToRGB32;
using Dotfield::expandYUV411ToYUV422;

// Red, green, blue and alpha of the 0xAARRGGBB word at the bytes.
std::array<int, 4> channels(const std::uint8_t* pixel) {
    std::uint32_t word = 0;
    // The four bytes are read as one native word, so on a little-endian host byte 0 is blue and
    // byte 3 is alpha.
    std::memcpy(&word, pixel, 4);
    return {int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF), int(word >> 24)};
}

// The sums are exactly those of the pixels' channel bytes.
void expectSumsOf(const Dotfield::ChannelSums& sums, const std::uint8_t* rgb32, std::size_t pixels,
                  const char* what) {
    // Sums are rebuilt one pixel at a time into 64-bit totals; alpha is not summed.
    Dotfield::ChannelSums plain;
    for (std::size_t i = 0; i < pixels; ++i) {
        const auto pixel = channels(rgb32 + i * 4);
        plain.red += static_cast<std::uint64_t>(pixel[0]);
        plain.green += static_cast<std::uint64_t>(pixel[1]);
        plain.blue += static_cast<std::uint64_t>(pixel[2]);
    }
    EXPECT_EQ(sums.red, plain.red) << what << ", " << pixels << " pixels";
    EXPECT_EQ(sums.green, plain.green) << what << ", " << pixels << " pixels";
    EXPECT_EQ(sums.blue, plain.blue) << what << ", " << pixels << " pixels";
}

std::array<std::uint8_t, 8> convertPairBytes(std::uint8_t u, std::uint8_t y0, std::uint8_t v,
                                             std::uint8_t y1) {
    // Input order is U, Y0, V, Y1: two pixels sharing one U and one V, giving eight output bytes,
    // four per pixel.
    const std::array<std::uint8_t, 4> yuv{u, y0, v, y1};
    std::array<std::uint8_t, 8> pixels{};
    convertYUV422ToRGB32(yuv.data(), pixels.data(), 2);
    return pixels;
}

// The two pixels' red, green, blue and alpha, one after the other.
std::array<int, 8> convertPair(std::uint8_t u, std::uint8_t y0, std::uint8_t v, std::uint8_t y1) {
    const auto bytes = convertPairBytes(u, y0, v, y1);
    const auto first = channels(bytes.data());
    const auto second = channels(bytes.data() + 4);
    return {first[0], first[1], first[2], first[3], second[0], second[1], second[2], second[3]};
}

TEST(YUVConversion, LimitedRangeEndsAndPrimariesMeetTheMatrix) {
    struct Case {
        std::uint8_t y, u, v;
        std::array<int, 3> rgb;
        int tolerance;
    };
    // Both pixels get the same luma, so both must come out as the expected colour; primaries allow
    // 2 levels of rounding error, the ends none, and the last two cases show clamping to 0 and 255
    // instead of wrapping.
    const Case cases[] = {
        {235, 128, 128, {255, 255, 255}, 0}, // white
        {16, 128, 128, {0, 0, 0}, 0},        // black
        {81, 90, 240, {255, 0, 0}, 2},       // red
        {145, 54, 34, {0, 255, 0}, 2},       // green
        {41, 240, 110, {0, 0, 255}, 2},      // blue
        {0, 0, 0, {0, 136, 0}, 0},           // far outside: red and blue clamped
        {255, 255, 255, {255, 125, 255}, 0},
    };
    for (const Case& c : cases) {
        const auto rgba = convertPair(c.u, c.y, c.v, c.y);
        for (int pixel = 0; pixel < 2; ++pixel) {
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_LE(std::abs(rgba[pixel * 4 + ch] - c.rgb[ch]), c.tolerance)
                    << "Y " << int(c.y) << " U " << int(c.u) << " V " << int(c.v) << " channel " << ch;
            }
            // Alpha is always opaque.
            EXPECT_EQ(rgba[pixel * 4 + 3], 255);
        }
    }
}

TEST(YUVConversion, EvenColumnsTakeY0AndOddColumnsY1WithTheirSharedChroma) {
    // Luma 16 gives black in column 0 and 235 gives white in column 1, showing which Y each column
    // takes.
    const auto rgba = convertPair(128, 16, 128, 235);
    EXPECT_EQ((std::array<int, 8>{0, 0, 0, 255, 255, 255, 255, 255}), rgba);
    // 1.164 x (126 - 16) = 128.04 rounds to 128, 1.164 x 100 = 116.4 to 116.
    const auto grey = convertPair(128, 126, 128, 116);
    EXPECT_EQ((std::array<int, 8>{128, 128, 128, 255, 116, 116, 116, 255}), grey);
}

TEST(YUVConversion, AWholeFrameMatchesItsPairsConvertedOneByOne) {
    // Every chroma pair once, with lumas running through their range, and a
    // lone pixel at the end: the frame's fast path must give each pair
    // exactly what the pair alone gives.
    constexpr std::size_t pairs = 256 * 256;
    // Four bytes per pair plus two for a final unpaired pixel; U takes the low eight bits of i and
    // V the high eight, so the 65,536 pairs hold each U and V combination once.
    std::vector<std::uint8_t> yuv(pairs * 4 + 2);
    for (std::size_t i = 0; i < pairs; ++i) {
        yuv[i * 4] = static_cast<std::uint8_t>(i);
        yuv[i * 4 + 1] = static_cast<std::uint8_t>(i * 7);
        yuv[i * 4 + 2] = static_cast<std::uint8_t>(i >> 8);
        yuv[i * 4 + 3] = static_cast<std::uint8_t>(i * 13 + 5);
    }
    // The lone pixel's two bytes have no partner.
    yuv[pairs * 4] = 200;
    yuv[pairs * 4 + 1] = 90;
    std::vector<std::uint8_t> frame((pairs * 2 + 1) * 4);
    // One call over 131,073 pixels runs whatever block path the conversion picks, plus its tail.
    convertYUV422ToRGB32(yuv.data(), frame.data(), pairs * 2 + 1);
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto alone = convertPairBytes(yuv[i * 4], yuv[i * 4 + 1], yuv[i * 4 + 2], yuv[i * 4 + 3]);
        ASSERT_TRUE(std::equal(alone.begin(), alone.end(), frame.begin() + static_cast<std::ptrdiff_t>(i * 8)))
            << "pair " << i;
    }
    std::array<std::uint8_t, 4> lone{};
    // The last pixel converted alone must match the frame's final four bytes.
    convertYUV422ToRGB32(yuv.data() + pairs * 4, lone.data(), 1);
    EXPECT_TRUE(std::equal(lone.begin(), lone.end(), frame.end() - 4));
}

// Random frames of both codings the camera delivers, of odd sizes too: the
// whole frame (eight or sixteen pixels at a time where the processor can) is
// byte for byte what its pairs give one by one, and the channel sums the
// conversion takes on the way are those of the bytes it wrote.
TEST(YUVConversion, RandomFramesOfEitherCodingMatchTheirPairsConvertedOneByOne) {
    // A fixed seed makes every run see the same frames.
    std::mt19937 random(1212);
    const auto randomBytes = [&random](std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        return bytes;
    };
    // One pixel and odd counts that leave a lone pixel, plus 640 x 480, the only multiple of 4
    // here and so the only size run through the 4:1:1 expansion.
    for (const std::size_t pixels : {std::size_t{1}, std::size_t{7}, std::size_t{9}, std::size_t{33},
                                     std::size_t{641 * 3}, std::size_t{1287 * 5}, std::size_t{640 * 480}}) {
        // Two bytes a pixel of 4:2:2; in the 4:1:1 case the expansion overwrites this buffer.
        auto yuv = randomBytes(pixels * 2);
        if (pixels % 4 == 0) {
            // 4:1:1 comes as whole groups of four pixels, expanded first.
            const auto yuv411 = randomBytes(Dotfield::yuv411Bytes(pixels));
            ASSERT_TRUE(expandYUV411ToYUV422(yuv411.data(), yuv411.size(), yuv.data(), yuv.size(), pixels));
        }
        std::vector<std::uint8_t> frame(pixels * 4);
        convertYUV422ToRGB32(yuv.data(), frame.data(), pixels);
        std::vector<std::uint8_t> summed(pixels * 4);
        Dotfield::ChannelSums sums;
        // Asking for sums must not change the bytes written.
        convertYUV422ToRGB32(yuv.data(), summed.data(), pixels, &sums);
        EXPECT_EQ(summed, frame) << pixels << " pixels";
        expectSumsOf(sums, frame.data(), pixels, "whole frame");
        // pixels / 2 whole pairs: for 7 pixels that is 3 pairs, with the seventh pixel checked
        // alone below.
        for (std::size_t pair = 0; pair < pixels / 2; ++pair) {
            const std::uint8_t* in = yuv.data() + pair * 4;
            const auto alone = convertPairBytes(in[0], in[1], in[2], in[3]);
            ASSERT_TRUE(std::equal(alone.begin(), alone.end(), frame.begin() + static_cast<std::ptrdiff_t>(pair * 8)))
                << pixels << " pixels, pair " << pair;
        }
        if (pixels % 2 != 0) {
            std::array<std::uint8_t, 4> lone{};
            convertYUV422ToRGB32(yuv.data() + (pixels - 1) * 2, lone.data(), 1);
            EXPECT_TRUE(std::equal(lone.begin(), lone.end(), frame.end() - 4)) << pixels << " pixels";
        }
#if defined(__x86_64__)
        // Each vector loop this processor runs, not only the widest one the
        // conversion picks, gives the same bytes for the blocks it converts.
        struct Kernel {
            const char* name;
            bool runs;
            std::size_t (*convert)(const std::uint8_t*, std::uint8_t*, std::size_t, Dotfield::ChannelSums*);
        };
        for (const Kernel& kernel : {Kernel{"AVX2", Dotfield::processorHasAVX2(), Dotfield::convertYUV422BlocksAVX2},
                                     Kernel{"AVX-512", Dotfield::processorPrefersAVX512(),
                                            Dotfield::convertYUV422BlocksAVX512}}) {
            if (!kernel.runs) {
                continue;
            }
            std::vector<std::uint8_t> blocks(pixels * 4);
            // A kernel converts whole blocks of pairs and returns how many pairs it did, leaving
            // the rest to the caller.
            const std::size_t done = kernel.convert(yuv.data(), blocks.data(), pixels / 2, nullptr);
            // At most 16 pairs may be left over: for 307,200 pixels the kernel must cover at least
            // 153,584 of the 153,600 pairs.
            EXPECT_GE(done + 16, pixels / 2) << kernel.name;
            EXPECT_TRUE(std::equal(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(done * 8),
                                   frame.begin()))
                << kernel.name << ", " << pixels << " pixels";
            Dotfield::ChannelSums blockSums;
            std::vector<std::uint8_t> summedBlocks(pixels * 4);
            // With sums requested, the kernel must convert the same number of pairs and write the
            // same bytes.
            EXPECT_EQ(kernel.convert(yuv.data(), summedBlocks.data(), pixels / 2, &blockSums), done);
            EXPECT_EQ(summedBlocks, blocks) << kernel.name;
            // The sums cover only the done x 2 pixels the kernel wrote.
            expectSumsOf(blockSums, blocks.data(), done * 2, kernel.name);
        }
#endif
    }
}

TEST(YUVConversion, TheSimulatedTestCardSurvivesTheRoundTrip) {
    constexpr std::uint32_t width = 64;
    constexpr std::uint32_t height = 48;
    // One scene is rendered twice, as 4:2:2 and as 3-byte RGB, so the conversion can be measured
    // against the plain colours.
    const auto light = Simulators::TestCardScene().render(width, height);
    const auto yuv = Simulators::renderFrame(light, width, height, {}, DC1394_COLOR_CODING_YUV422);
    ASSERT_EQ(yuv.size(), std::size_t{width} * height * 2);
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
    convertYUV422ToRGB32(yuv.data(), rgba.data(), std::size_t{width} * height);
    const auto rgbaFromPlain = Simulators::renderFrame(light, width, height, {}, DC1394_COLOR_CODING_RGB8);
    ASSERT_EQ(rgbaFromPlain.size(), std::size_t{width} * height * 3);
    int worst = 0;
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        // Chroma is shared by pairs: compare where both pixels of a pair have
        // the same colour, i.e. everywhere except the bar edges.
        if (i % 2 == 1 && std::abs(rgbaFromPlain[(i - 1) * 3] - rgbaFromPlain[i * 3]) > 0) {
            continue;
        }
        for (int ch = 0; ch < 3; ++ch) {
            // rgba holds four bytes a pixel and the plain rendering three, hence the different
            // strides.
            worst = std::max(worst, std::abs(channels(&rgba[i * 4])[ch] - rgbaFromPlain[i * 3 + ch]));
        }
    }
    // The round trip through YUV may be off by up to 3 levels.
    EXPECT_LE(worst, 3);
}

TEST(YUVConversion, FourOneOneExpandsEachChromaPairTwiceAndChecksLengths) {
    // 8 pixels: two groups of six source bytes.
    const std::vector<std::uint8_t> source{10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25};
    std::vector<std::uint8_t> out(16, 0);
    // Each six-byte group U, Y0, Y1, V, Y2, Y3 becomes the two pairs U, Y0, V, Y1 and U, Y2, V,
    // Y3: 10, 11, 12, 13, 14, 15 becomes 10, 11, 13, 12, 10, 14, 13, 15.
    ASSERT_TRUE(expandYUV411ToYUV422(source.data(), source.size(), out.data(), out.size(), 8));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{10, 11, 13, 12, 10, 14, 13, 15, 20, 21, 23, 22, 20, 24, 23, 25}));

    std::vector<std::uint8_t> untouched(16, 7);
    EXPECT_FALSE(expandYUV411ToYUV422(source.data(), source.size() - 1, untouched.data(), 16, 8))
        << "a source shorter than 3n/2 is refused";
    EXPECT_FALSE(expandYUV411ToYUV422(source.data(), source.size(), untouched.data(), 15, 8))
        << "a destination shorter than 2n is refused";
    // A refused expansion writes nothing to the destination.
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(16, 7));
}

TEST(YUVConversion, AVGAFourOneOneFrameFillsTheWholeStagingBuffer) {
    constexpr std::size_t pixels = 640 * 480;
    std::vector<std::uint8_t> source(Dotfield::yuv411Bytes(pixels));
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<std::uint8_t>(i * 7 + i / 6);
    }
    // 614,400 bytes is 640 x 480 x 2, the 4:2:2 staging size.
    std::vector<std::uint8_t> out(614400, 0);
    ASSERT_TRUE(expandYUV411ToYUV422(source.data(), source.size(), out.data(), out.size(), pixels));
    // VGA has 76,800 groups of four pixels; the last, index 76,799, reads from byte 76,799 x 6 and
    // writes from 76,799 x 8, so a match shows the expansion reached the buffer's end.
    const std::size_t lastGroup = pixels / 4 - 1;
    const std::uint8_t* in = source.data() + lastGroup * 6;
    const std::uint8_t* last = out.data() + lastGroup * 8;
    EXPECT_EQ((std::vector<std::uint8_t>(last, last + 8)),
              (std::vector<std::uint8_t>{in[0], in[1], in[3], in[2], in[0], in[4], in[3], in[5]}));
}

} // namespace
} // namespace DotfieldCameraTests
