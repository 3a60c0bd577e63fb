// The conversion's vector loop on 256-bit registers: eight pixels a block.
// This file alone is built with AVX2 (see Dotfield/CMakeLists.txt).

#include "Dotfield/Camera/Frames/YUVConversionKernels.hpp"

#if defined(__x86_64__)

#include "Dotfield/Camera/Frames/YUVBlockKernel.hpp"

namespace Dotfield {

namespace {

struct Lanes256 {
    using Vector = __m256i;
    static constexpr std::size_t pixels = 8;

    static Vector all(std::int32_t value) { return _mm256_set1_epi32(value); }
    static Vector eachLane(__m128i lane) { return _mm256_broadcastsi128_si256(lane); }
    // Sixteen bytes, each widened to a 16-bit lane.
    static Vector widenBytes(const std::uint8_t* bytes) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
    }
    static Vector subtract16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
    static Vector add32(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
    template <int bits>
    static Vector shiftRight32(Vector a) {
        return _mm256_srai_epi32(a, bits);
    }
    static Vector shuffleBytes(Vector a, Vector order) { return _mm256_shuffle_epi8(a, order); }
    static Vector multiplyAdd16(Vector a, Vector b) { return _mm256_madd_epi16(a, b); }
    static Vector pack32(Vector a, Vector b) { return _mm256_packs_epi32(a, b); }
    static Vector packUnsigned16(Vector a, Vector b) { return _mm256_packus_epi16(a, b); }
    static void store(std::uint8_t* bytes, Vector a) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), a);
    }
    static Vector zero() { return _mm256_setzero_si256(); }
    static Vector andBits(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector add64(Vector a, Vector b) { return _mm256_add_epi64(a, b); }
    // The bytes of each 64-bit lane added up.
    static Vector sumBytes8(Vector a) { return _mm256_sad_epu8(a, _mm256_setzero_si256()); }
};

} // namespace

std::size_t convertYUV422BlocksAVX2(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pairs,
                                    ChannelSums* sums) {
    return convertBlocks<Lanes256>(yuv, rgb32, pairs, sums);
}

} // namespace Dotfield

#endif
