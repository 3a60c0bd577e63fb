/*
 * Computes a frame's mean luminance from per-channel sums over its 4-byte pixels, weighting the
 * three sums once and dividing by 255 times the pixel count. It takes the sums a camera frame's
 * source already holds when it can, and otherwise makes one pass chosen at run time: AVX2 on
 * x86-64 processors that have it, else the scalar loop. LuminanceReading puts that work off until
 * value() is first called and keeps the result. The extractor hands one reading per frame to its
 * callback, copied out under the mutex, and then passes the frame on unchanged.
 */
#include "Dotfield/Camera/Stages/AverageLuminanceExtractor.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Dotfield/Camera/Frames/ChannelSums.hpp"
#include "Dotfield/Camera/Frames/ProcessorFeatures.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Dotfield {

namespace {

// Pixels whose channel sums fit 32 bits (255 x 2^16 < 2^32): the inner loop
// adds in 32-bit lanes, which vectorise.
constexpr std::size_t pixelsPerRun = std::size_t{1} << 16;

// Sums each channel in runs of at most 65536 pixels in 32-bit counters, folding each run into sums
// before the counters could wrap; 100000 pixels make one run of 65536 and one of 34464.
void sumChannels(const std::uint8_t* bytes, std::size_t pixels, ChannelSums& sums) {
    for (std::size_t start = 0; start < pixels; start += pixelsPerRun) {
        const std::size_t end = std::min(pixels, start + pixelsPerRun);
        std::uint32_t runRed = 0;
        std::uint32_t runGreen = 0;
        std::uint32_t runBlue = 0;
        for (std::size_t i = start; i < end; ++i) {
            std::uint32_t pixel = 0;
            // memcpy reads the four bytes whatever their alignment, as one word in the machine's
            // byte order; bits 16 to 23 count as red, 8 to 15 as green and 0 to 7 as blue, and the
            // top byte is ignored.
            std::memcpy(&pixel, bytes + i * 4, 4);
            runRed += (pixel >> 16) & 0xFFU;
            runGreen += (pixel >> 8) & 0xFFU;
            runBlue += pixel & 0xFFU;
        }
        sums.red += runRed;
        sums.green += runGreen;
        sums.blue += runBlue;
    }
}

#if defined(__x86_64__)
// Stores the four 64-bit lanes into a 32-byte aligned array, as the aligned store needs, and adds
// them.
__attribute__((target("avx2"))) std::uint64_t laneTotal(__m256i lanes) {
    alignas(32) std::uint64_t parts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), lanes);
    return parts[0] + parts[1] + parts[2] + parts[3];
}

// The same sums eight pixels at a time: each channel masked to the low byte
// of its 32-bit word, then psadbw against zero adds the bytes of each 64-bit
// lane into that lane, which no frame can overflow.
__attribute__((target("avx2"))) void sumChannelsAVX2(const std::uint8_t* bytes, std::size_t pixels,
                                                     ChannelSums& sums) {
    const __m256i lowByte = _mm256_set1_epi32(0xFF);
    const __m256i zero = _mm256_setzero_si256();
    __m256i red = zero;
    __m256i green = zero;
    __m256i blue = zero;
    // Each block is 32 bytes, that is eight pixels; each 64-bit lane of a psadbw result covers two
    // pixels.
    const std::size_t blocks = pixels / 8;
    for (std::size_t b = 0; b < blocks; ++b) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + b * 32));
        blue = _mm256_add_epi64(blue, _mm256_sad_epu8(_mm256_and_si256(words, lowByte), zero));
        green = _mm256_add_epi64(
            green, _mm256_sad_epu8(_mm256_and_si256(_mm256_srli_epi32(words, 8), lowByte), zero));
        red = _mm256_add_epi64(red,
                               _mm256_sad_epu8(_mm256_and_si256(_mm256_srli_epi32(words, 16), lowByte), zero));
    }
    sums.red += laneTotal(red);
    sums.green += laneTotal(green);
    sums.blue += laneTotal(blue);
    // The pixels after the last whole block go through the scalar loop; 13 pixels give one block
    // and 5 left over.
    sumChannels(bytes + blocks * 32, pixels - blocks * 8, sums);
}
#endif

} // namespace

// Returns 0 for an empty frame and for a frame whose buffer holds fewer than width × height × 4
// bytes.
double averageLuminance(const IIDCFrame& frame) {
    const std::size_t pixels = std::size_t{frame.width} * frame.height;
    const auto bytes = pixels == 0 ? nullptr : frame.pixels();
    if (!bytes || bytes->size() < pixels * 4) {
        return 0.0;
    }
    // A camera frame's pixels come with their sums, taken as they were made.
    std::optional<ChannelSums> known;
    // Only a frame without bytes of its own, whose pixels come from its source at exactly four
    // bytes each, asks the source for sums; when known holds a value, no pass over the pixels is
    // made.
    if (!frame.bytes && frame.source && bytes->size() == pixels * 4) {
        known = frame.source->channelSums();
    }
    ChannelSums sums = known.value_or(ChannelSums{});
    if (!known) {
#if defined(__x86_64__)
        if (processorHasAVX2()) {
            sumChannelsAVX2(bytes->data(), pixels, sums);
        } else {
            sumChannels(bytes->data(), pixels, sums);
        }
#else
        sumChannels(bytes->data(), pixels, sums);
#endif
    }
    // Weighted once, at the end.
    const double sum = 0.2125 * static_cast<double>(sums.red) + 0.7154 * static_cast<double>(sums.green) +
                       0.0721 * static_cast<double>(sums.blue);
    // A frame of all-white pixels gives 255n × (0.2125 + 0.7154 + 0.0721) / (255n) = 1.0; an
    // all-black one gives 0.
    return sum / (255.0 * static_cast<double>(pixels));
}

// The first call measures and caches; later calls return the cached value. The reading refers to
// the frame, so it must not be used once that frame is gone.
double LuminanceReading::value() const {
    if (!value_) {
        value_ = averageLuminance(frame_);
    }
    return *value_;
}

void AverageLuminanceExtractor::setExtractedLuminanceCallback(
    std::function<void(const LuminanceReading&)> callback) {
    std::lock_guard lock(mutex_);
    extractedLuminanceCallback_ = std::move(callback);
}

void AverageLuminanceExtractor::newFrame(const IIDCFrame& frame) {
    std::function<void(const LuminanceReading&)> callback;
    {
        std::lock_guard lock(mutex_);
        // Copying the callback lets it run without the mutex held, so a new callback can be set
        // meanwhile without waiting for this one.
        callback = extractedLuminanceCallback_;
    }
    if (callback) {
        callback(LuminanceReading(frame));
    }
    updateTargets(frame);
}

} // namespace Dotfield
