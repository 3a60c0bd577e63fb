/*
 * Turns a frame of scene light into the bytes an IIDC camera would deliver in a given colour
 * coding, and separately perturbs byte buffers with repeatable noise. renderFrame builds one
 * SensorResponse from the settings per frame. It then walks the light in groups whose pixel and
 * byte counts groupShape takes from the coding. encodeGroup passes each pixel of a group through
 * the response and packs the group as mono, RGB or YUV bytes. frameByteCount gives the size
 * renderFrame produces for a full frame, and addNoise works on any byte span.
 */
#include "simulators/camera/FrameRendering.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace Simulators {

namespace {

// Maps a setting in 0..1 to a factor on a log scale centred at 1. Place 0.5 gives 1; with span 4,
// place 0 gives 2^-2 = 0.25 and place 1 gives 2^2 = 4.
float octaves(float place, float span) {
    return std::exp2((place - 0.5F) * span);
}

// The sensor's answer to its features, per pixel, 0 to 1. The gamma curve is
// a table, so a frame costs no power function per pixel.
class SensorResponse {
  public:
    // Shutter and gain each span four octaves and exposure two, so all three at 0.5 leave light
    // unscaled, and all at 1 multiply it by 4*2*4 = 32. Brightness becomes an offset of
    // -0.125..0.125 added after the curve. Saturation 0.5 gives a factor of 1.
    explicit SensorResponse(const SensorSettings& s)
        : exposure_(octaves(s.shutter, 4.0F) * octaves(s.exposure, 2.0F) * octaves(s.gain, 4.0F)),
          offset_((s.brightness - 0.5F) * 0.25F), red_(octaves(s.whiteBalanceRed, 2.0F)),
          blue_(octaves(s.whiteBalanceBlue, 2.0F)), saturation_(2.0F * s.saturation) {
        // A gamma setting of 0.5 gives an exponent of 1, a straight line; a setting of 1 gives
        // 1/2, which lifts mid-tones. Entry i holds (i/4095)^inverseGamma.
        const float inverseGamma = 1.0F / octaves(s.gamma, 2.0F);
        for (std::size_t i = 0; i < curve_.size(); ++i) {
            curve_[i] = std::pow(static_cast<float>(i) / static_cast<float>(curve_.size() - 1), inverseGamma);
        }
    }

    // White balance scales only red and blue, then each channel is pushed away from the balanced
    // luma by saturation_: 0 yields grey, 1 keeps the colour, and above 1 strengthens it.
    SceneColor operator()(const SceneColor& light) const {
        const float r = light.red * exposure_ * red_;
        const float g = light.green * exposure_;
        const float b = light.blue * exposure_ * blue_;
        const float luma = 0.299F * r + 0.587F * g + 0.114F * b;
        return {finish(luma + (r - luma) * saturation_), finish(luma + (g - luma) * saturation_),
                finish(luma + (b - luma) * saturation_)};
    }

  private:
    float finish(float v) const {
        // After clamping, index 0..4095 is rounded to the nearest entry; an input of 1.0 gives
        // 4095.5, truncated to 4095, so the index stays inside the table. The offset is applied
        // after the curve and then clamped again.
        const float place = std::clamp(v, 0.0F, 1.0F) * static_cast<float>(curve_.size() - 1);
        return std::clamp(curve_[static_cast<std::size_t>(place + 0.5F)] + offset_, 0.0F, 1.0F);
    }

    float exposure_, offset_, red_, blue_, saturation_;
    std::array<float, 4096> curve_{};
};

std::uint8_t byte(float v) {
    // Rounds to nearest and saturates: -3 gives 0 and 300 gives 255.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

struct YUV {
    float y, u, v;
};

YUV toYUV(const SceneColor& c) {
    // For channels in 0..1, Y lands in 16..235 and U, V in 16..240. Any grey gives U = V = 128,
    // because each chroma row's weights sum to zero.
    return {16.0F + 219.0F * (0.299F * c.red + 0.587F * c.green + 0.114F * c.blue),
            128.0F + 224.0F * (-0.168736F * c.red - 0.331264F * c.green + 0.5F * c.blue),
            128.0F + 224.0F * (0.5F * c.red - 0.418688F * c.green - 0.081312F * c.blue)};
}

float luminance(const SceneColor& c) {
    return 0.299F * c.red + 0.587F * c.green + 0.114F * c.blue;
}

bool sameLight(const SceneColor& a, const SceneColor& b) {
    // Exact float equality; identical light always encodes to identical bytes, which is what lets
    // renderFrame copy a previous group.
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Pixels per group that the coding encodes together (that share their
// chroma), and the bytes of a group.
struct GroupShape {
    std::size_t pixels = 1;
    std::size_t bytes = 0;
};

// YUV422 shares chroma over 2 pixels in 4 bytes, and YUV411 over 4 pixels in 6. An unknown coding
// gets zero bytes, so frame sizes and rendered frames for it are empty.
GroupShape groupShape(dc1394color_coding_t coding) {
    switch (coding) {
    case DC1394_COLOR_CODING_MONO8:
        return {1, 1};
    case DC1394_COLOR_CODING_MONO16:
        return {1, 2};
    case DC1394_COLOR_CODING_RGB8:
    case DC1394_COLOR_CODING_YUV444:
        return {1, 3};
    case DC1394_COLOR_CODING_YUV422:
        return {2, 4};
    case DC1394_COLOR_CODING_YUV411:
        return {4, 6};
    default:
        return {1, 0};
    }
}

// The bytes of one group of pixels as the sensor sees their light.
void encodeGroup(const SceneColor* light, const SensorResponse& respond, dc1394color_coding_t coding,
                 std::uint8_t* out) {
    // Sized for the largest group, YUV411's four pixels; only the first count entries are filled
    // and read.
    std::array<SceneColor, 4> seen{};
    std::array<YUV, 4> yuv{};
    const std::size_t count = groupShape(coding).pixels;
    for (std::size_t i = 0; i < count; ++i) {
        seen[i] = respond(light[i]);
        yuv[i] = toYUV(seen[i]);
    }
    // The chroma of a group is the mean of its pixels'.
    const auto chroma = [&] {
        float u = 0;
        float v = 0;
        for (std::size_t i = 0; i < count; ++i) {
            u += yuv[i].u;
            v += yuv[i].v;
        }
        // Example: in YUV422, U values of 100 and 103 average 101.5, and byte rounds that to 102.
        return std::pair{byte(u / static_cast<float>(count)), byte(v / static_cast<float>(count))};
    };
    switch (coding) {
    case DC1394_COLOR_CODING_MONO8:
        out[0] = byte(255.0F * luminance(seen[0]));
        break;
    case DC1394_COLOR_CODING_MONO16: {
        // Stored high byte first; a luminance of 0.5 gives lround(32767.5) = 32768, written as
        // 0x80 then 0x00.
        const auto level = static_cast<std::uint16_t>(std::lround(65535.0F * luminance(seen[0])));
        out[0] = static_cast<std::uint8_t>(level >> 8);
        out[1] = static_cast<std::uint8_t>(level & 0xFF);
        break;
    }
    case DC1394_COLOR_CODING_RGB8:
        out[0] = byte(255.0F * seen[0].red);
        out[1] = byte(255.0F * seen[0].green);
        out[2] = byte(255.0F * seen[0].blue);
        break;
    case DC1394_COLOR_CODING_YUV444:
        out[0] = byte(yuv[0].u);
        out[1] = byte(yuv[0].y);
        out[2] = byte(yuv[0].v);
        break;
    case DC1394_COLOR_CODING_YUV422: {
        // Byte order is U, Y0, V, Y1, with both pixels carrying the mean chroma.
        const auto [u, v] = chroma();
        out[0] = u;
        out[1] = byte(yuv[0].y);
        out[2] = v;
        out[3] = byte(yuv[1].y);
        break;
    }
    case DC1394_COLOR_CODING_YUV411: {
        // Byte order is U, Y0, Y1, V, Y2, Y3 for four pixels sharing one chroma pair.
        const auto [u, v] = chroma();
        out[0] = u;
        out[1] = byte(yuv[0].y);
        out[2] = byte(yuv[1].y);
        out[3] = v;
        out[4] = byte(yuv[2].y);
        out[5] = byte(yuv[3].y);
        break;
    }
    default:
        break;
    }
}

} // namespace

std::size_t frameByteCount(std::uint32_t width, std::uint32_t height, dc1394color_coding_t coding) {
    const GroupShape shape = groupShape(coding);
    // Example: 640x480 in YUV422 is 307200 / 2 * 4 = 614400 bytes.
    return static_cast<std::size_t>(width) * height / shape.pixels * shape.bytes;
}

// Group by group; a group whose light is the previous group's repeats its
// bytes (scenes are mostly runs of one colour), so the sensor's arithmetic
// runs once per run, not per pixel.
std::vector<std::uint8_t> renderFrame(const std::vector<SceneColor>& light, std::uint32_t width,
                                      std::uint32_t height, const SensorSettings& settings,
                                      dc1394color_coding_t coding) {
    // Light shorter than width*height renders only the pixels given, and a trailing partial group
    // is dropped. For example, 7 pixels in YUV411 give one group, so 6 bytes.
    const std::size_t n = std::min(light.size(), static_cast<std::size_t>(width) * height);
    const GroupShape shape = groupShape(coding);
    const std::size_t groups = n / shape.pixels;
    std::vector<std::uint8_t> out(groups * shape.bytes);
    // Empty light, a zero size or an unknown coding return before the 4096-entry curve is
    // computed.
    if (out.empty()) {
        return out;
    }
    const SensorResponse respond(settings);
    for (std::size_t group = 0; group < groups; ++group) {
        const SceneColor* pixels = &light[group * shape.pixels];
        std::uint8_t* bytes = &out[group * shape.bytes];
        // Compares only with the group just before. The copy source holds bytes already written,
        // so a long run propagates forward one group at a time.
        if (group > 0 && std::equal(pixels, pixels + shape.pixels, pixels - shape.pixels, sameLight)) {
            std::copy_n(bytes - shape.bytes, shape.bytes, bytes);
        } else {
            encodeGroup(pixels, respond, coding, bytes);
        }
    }
    return out;
}

// Each byte moves by a draw in -amplitude..amplitude and is clamped to 0..255. Amplitude 2 gives a
// span of 5 and draws of -2..2.
void addNoise(std::span<std::uint8_t> bytes, int amplitude, std::uint64_t seed) {
    if (amplitude <= 0) {
        return;
    }
    // xorshift64*: fast, and the same bytes for the same seed on every machine.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    // The state is seeded as seed*constant+1, so seed 0 still starts from 1.
    const auto span = static_cast<std::uint64_t>(2 * amplitude + 1);
    for (auto& b : bytes) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // The upper 32 bits of the scrambled product, taken modulo span, are shifted down by
        // amplitude to centre the draw on zero.
        const auto draw = static_cast<int>(((state * 0x2545F4914F6CDD1DULL) >> 32) % span) - amplitude;
        b = static_cast<std::uint8_t>(std::clamp(static_cast<int>(b) + draw, 0, 255));
    }
}

} // namespace Simulators
