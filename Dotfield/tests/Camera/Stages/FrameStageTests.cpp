/*
 * Tests three frame stages, a centre crop, a low-pass blend and an average-luminance reading, by
 * building frames from 32-bit pixel words, pushing them in through newFrame and checking what a
 * RecordingTarget receives. Stages are chained with addTarget, so a frame sent to the first stage
 * reaches every later one in turn. One test counts how often a frame's pixel source runs, which
 * shows which stages need the pixels made. The luminance tests compare against sums worked out
 * here, exactly for random frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "Dotfield/Camera/Stages/AverageLuminanceExtractor.hpp"
#include "Dotfield/Camera/Stages/Crop.hpp"
#include "Dotfield/Camera/Stages/LowPassFilter.hpp"
#include "Dotfield/tests/Camera/SimulatedCameraFixture.hpp"

namespace DotfieldCameraTests {
namespace {

using Dotfield::IIDCFrame;

// A frame of the 32-bit pixels, one word each.
IIDCFrame frameOf(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& pixels) {
    // The bytes are the words' own in-memory representation, four per pixel, so the stages and
    // these tests read one layout.
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    // The trailing braces leave the frame's time empty; the crop test shows the fourth member is
    // the FrameTime that stages carry through.
    return {width, height, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), {}};
}

// A frame whose red, green and blue are all the value, alpha 255.
IIDCFrame uniformFrame(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
    // Multiplying by 0x010101 copies the value into the three low bytes, so 128 gives 0xFF808080.
    // Widening width to size_t before the multiply keeps large sizes from wrapping in 32 bits.
    return frameOf(width, height,
                   std::vector<std::uint32_t>(std::size_t{width} * height, 0xFF000000U | value * 0x010101U));
}

// Stages that hand a frame on as it is leave its pixels unmade; a luminance
// reading makes them once however often it is read; a blending filter uses
// every frame's.
TEST(FrameStages, PixelsMadeOnDemandAreMadeOnlyForStagesThatUseThem) {
    // Counts the calls to the pixel source; any stage that needs the pixels makes the source run.
    int made = 0;
    const auto lazyFrame = [&made] {
        IIDCFrame frame;
        frame.width = 4;
        frame.height = 2;
        frame.source = std::make_shared<Dotfield::FramePixelSource>([&made] {
            ++made;
            // Eight pixels of four bytes each, all 128, so every channel, alpha included, reads
            // 128.
            return std::make_shared<const std::vector<std::uint8_t>>(4 * 2 * 4, std::uint8_t{128});
        });
        return frame;
    };
    auto filter = std::make_shared<Dotfield::LowPassFilter>();
    auto crop = std::make_shared<Dotfield::Crop>();
    auto luminance = std::make_shared<Dotfield::AverageLuminanceExtractor>();
    // An untouched target stores frames without asking for their pixels, so recording never raises
    // the count.
    auto passing = std::make_shared<RecordingTarget>(RecordingTarget::Pixels::untouched);
    filter->addTarget(crop);
    crop->addTarget(luminance);
    luminance->addTarget(passing);
    // At strength 0 the filter leaves frames unchanged, and here it must not make their pixels
    // either.
    filter->setStrength(0.0);
    // Larger than the 4 x 2 frame, so the crop is cut down to the whole frame, as the crop test
    // shows, and has nothing to cut.
    crop->setCropSizeInPixels({640, 480});
    bool measure = false;
    double measured = -1.0;
    luminance->setExtractedLuminanceCallback([&](const Dotfield::LuminanceReading& reading) {
        if (measure) {
            measured = reading.value();
            // Read twice on purpose: the second read must reuse the first read's pixels, so the
            // count rises by one and not two.
            measured = reading.value();
        }
    });

    filter->newFrame(lazyFrame());
    // No callback read the value, so the luminance stage made no pixels.
    EXPECT_EQ(made, 0);
    measure = true;
    filter->newFrame(lazyFrame());
    EXPECT_EQ(made, 1);
    EXPECT_NEAR(measured, 128.0 / 255.0, 1e-9);

    measure = false;
    filter->setStrength(0.5);
    filter->newFrame(lazyFrame());
    filter->newFrame(lazyFrame());
    // Both frames at strength 0.5 have their pixels made for the blend: one earlier plus two gives
    // 3.
    EXPECT_EQ(made, 3);
    const auto frames = passing->frames();
    // Every stage passes every frame on, so all four reach the end of the chain.
    ASSERT_EQ(frames.size(), 4U);
    ASSERT_TRUE(frames[3].bytes);
    EXPECT_EQ((*frames[3].bytes)[0], 128) << "the blend of equal frames";
}

TEST(FrameStages, CropCutsTheCentreAndAnOverLargeSizeToTheFrame) {
    // Each pixel's first byte is its column, its second byte its row.
    constexpr std::uint32_t width = 644;
    // 644 x 482 with a 640 x 480 crop leaves 4 spare columns and 2 spare rows, so the centred cut
    // starts at column 2, row 1.
    constexpr std::uint32_t height = 482;
    std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = (std::size_t{y} * width + x) * 4;
            // Only the low 8 bits of the column and row fit in a byte, so both values wrap at 256.
            bytes[at] = static_cast<std::uint8_t>(x);
            bytes[at + 1] = static_cast<std::uint8_t>(y);
        }
    }
    const IIDCFrame frame{width, height, std::make_shared<const std::vector<std::uint8_t>>(bytes), {42, 600}};
    auto crop = std::make_shared<Dotfield::Crop>();
    auto target = std::make_shared<RecordingTarget>();
    crop->addTarget(target);

    crop->setCropSizeInPixels({640, 480});
    crop->newFrame(frame);
    crop->setCropSizeInPixels({1000, 300});
    crop->newFrame(frame);

    const auto frames = target->frames();
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0].width, 640U);
    EXPECT_EQ(frames[0].height, 480U);
    ASSERT_EQ(frames[0].bytes->size(), 640U * 480U * 4U);
    EXPECT_EQ((*frames[0].bytes)[0], 2) << "first column is column 2";
    EXPECT_EQ((*frames[0].bytes)[1], 1) << "first row is row 1";
    const std::size_t last = (std::size_t{479} * 640 + 639) * 4;
    // The last pixel is column 2 + 639 = 641 and row 1 + 479 = 480, stored as 641 mod 256 and 480
    // mod 256.
    EXPECT_EQ((*frames[0].bytes)[last], static_cast<std::uint8_t>(641));
    EXPECT_EQ((*frames[0].bytes)[last + 1], static_cast<std::uint8_t>(480));
    // The crop carries the input frame's time over unchanged.
    EXPECT_EQ(frames[0].time, (Dotfield::FrameTime{42, 600}));

    EXPECT_EQ(frames[1].width, width) << "wider than the frame: the frame's width";
    EXPECT_EQ(frames[1].height, 300U);
    EXPECT_EQ((*frames[1].bytes)[0], 0);
    // Width is held to 644, so the cut starts at column 0; height 300 of 482 leaves 182 rows,
    // centred from row 91.
    EXPECT_EQ((*frames[1].bytes)[1], 91);
}

TEST(FrameStages, LowPassFilterBlendsWithItsLastOutput) {
    struct Case {
        double strength;
        std::vector<std::uint8_t> inputs;
        std::vector<std::uint8_t> outputs;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The outputs follow output = strength x last output + (1 - strength) x input, with the first
    // frame passed as it is. At 0.5 the inputs 0, 200, 200 give 0, then 0.5 x 0 + 0.5 x 200 = 100,
    // then 0.5 x 100 + 0.5 x 200 = 150.
    const Case cases[] = {
        {0.5, {0, 200, 200, 200}, {0, 100, 150, 175}},   // halves the step each frame
        {0.0, {0, 200, 17, 90}, {0, 200, 17, 90}},       // unchanged
        {nan, {0, 200, 17}, {0, 200, 17}},               // not finite: 0
        {7.0, {30, 200, 17}, {30, 30, 30}},              // clamped to 1: holds the first frame
        {-3.0, {30, 200}, {30, 200}},                    // clamped to 0
    };
    for (const Case& c : cases) {
        auto filter = std::make_shared<Dotfield::LowPassFilter>();
        auto target = std::make_shared<RecordingTarget>();
        filter->addTarget(target);
        filter->setStrength(c.strength);
        for (std::uint8_t value : c.inputs) {
            filter->newFrame(uniformFrame(4, 2, value));
        }
        const auto frames = target->frames();
        ASSERT_EQ(frames.size(), c.outputs.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ((*frames[i].bytes)[0], c.outputs[i]) << "strength " << c.strength << " frame " << i;
            // Every input is opaque, so blending two alphas of 255 must give 255 again.
            EXPECT_EQ((*frames[i].bytes)[3], 255) << "alpha stays opaque";
        }
    }
}

TEST(FrameStages, LowPassFilterPassesAFrameOfANewSizeThrough) {
    auto filter = std::make_shared<Dotfield::LowPassFilter>();
    auto target = std::make_shared<RecordingTarget>();
    filter->addTarget(target);
    filter->setStrength(0.5);
    filter->newFrame(uniformFrame(4, 2, 0));
    // 2 x 4 has the same byte count as 4 x 2, so only the changed width and height make the filter
    // pass this frame unblended.
    filter->newFrame(uniformFrame(2, 4, 200));
    filter->newFrame(uniformFrame(2, 4, 100));
    const auto frames = target->frames();
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_EQ((*frames[1].bytes)[0], 200);
    // The next frame of the same size blends with 200: 0.5 x 200 + 0.5 x 100 = 150.
    EXPECT_EQ((*frames[2].bytes)[0], 150);
}

TEST(FrameStages, AverageLuminanceWeighsTheChannelsAndPassesTheFrameOn) {
    auto extractor = std::make_shared<Dotfield::AverageLuminanceExtractor>();
    auto target = std::make_shared<RecordingTarget>();
    extractor->addTarget(target);
    std::vector<double> measured;
    extractor->setExtractedLuminanceCallback(
        [&](const Dotfield::LuminanceReading& luminance) { measured.push_back(luminance.value()); });

    extractor->newFrame(uniformFrame(640, 480, 128));
    // Pure red, pure green, pure blue and black.
    extractor->newFrame(frameOf(4, 1, {0xFFFF0000U, 0xFF00FF00U, 0xFF0000FFU, 0xFF000000U}));

    ASSERT_EQ(measured.size(), 2U);
    // The three weights add up to 1, so a grey of 128 reads 128/255 whatever its channel order.
    EXPECT_NEAR(measured[0], 128.0 / 255.0, 0.002);
    // Each pure channel at 255 gives its own weight, black gives 0, and the average over four
    // pixels is the sum of the weights divided by 4.
    EXPECT_NEAR(measured[1], (0.2125 + 0.7154 + 0.0721) / 4.0, 1e-9);
    EXPECT_EQ(target->count(), 2U);
}

// The measurement sums the channels eight pixels at a time where the
// processor can: over random frames of odd widths, and sizes on both sides of
// the scalar loop's 65536-pixel runs, the result is exactly the plain sums'.
TEST(FrameStages, AverageLuminanceOfRandomFramesIsExactlyThatOfThePlainSums) {
    // A fixed seed makes every run check the same frames.
    std::mt19937 random(20261212);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes{
        {1, 1}, {3, 1}, {7, 3}, {9, 5}, {641, 479}, {1287, 963}, {257, 255}, {256, 256}, {65537, 1}};
    for (const auto& [width, height] : sizes) {
        std::vector<std::uint32_t> pixels(std::size_t{width} * height);
        for (auto& pixel : pixels) {
            // The whole 32-bit word is random, alpha included; the sums below ignore the top byte,
            // so the measurement must ignore it too.
            pixel = random();
        }
        // 64-bit sums: the largest frame, 1288 x 964 pixels at 255 each, already needs more than
        // 32 bits.
        std::uint64_t red = 0;
        std::uint64_t green = 0;
        std::uint64_t blue = 0;
        for (const std::uint32_t pixel : pixels) {
            red += pixel >> 16 & 0xFFU;
            green += pixel >> 8 & 0xFFU;
            blue += pixel & 0xFFU;
        }
        const double expected =
            (0.2125 * static_cast<double>(red) + 0.7154 * static_cast<double>(green) +
             0.0721 * static_cast<double>(blue)) /
            (255.0 * static_cast<double>(pixels.size()));
        // Exact equality holds only if the measurement sums the same integers and applies the
        // weights and division in this same order.
        EXPECT_EQ(Dotfield::averageLuminance(frameOf(width, height, pixels)), expected)
            << width << " x " << height;
    }
    // All white: the largest sums.
    EXPECT_DOUBLE_EQ(Dotfield::averageLuminance(uniformFrame(1288, 964, 255)), 0.2125 + 0.7154 + 0.0721);
}

} // namespace
} // namespace DotfieldCameraTests
