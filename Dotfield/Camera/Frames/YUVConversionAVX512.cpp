// The conversion's vector loop on 512-bit registers: sixteen pixels a block,
// half the instructions of the 256-bit loop per frame. This file alone is
// built with AVX-512 (see Dotfield/CMakeLists.txt).

#include "Dotfield/Camera/Frames/YUVConversionKernels.hpp"

#if defined(__x86_64__)

#include "Dotfield/Camera/Frames/YUVBlockKernel.hpp"

namespace Dotfield {

namespace {

// The broadcast and the shift are the zero-masked forms with every lane
// kept: the same instructions, without the "undefined" register the plain
// forms start from, which this compiler's checks take for uninitialised.
constexpr __mmask16 everyLane = 0xFFFF;

struct Lanes512 {
    using Vector = __m512i;
    static constexpr std::size_t pixels = 16;

    static Vector all(std::int32_t value) { return _mm512_set1_epi32(value); }
    static Vector eachLane(__m128i lane) { return _mm512_maskz_broadcast_i32x4(everyLane, lane); }
    // Thirty-two bytes, each widened to a 16-bit lane.
    static Vector widenBytes(const std::uint8_t* bytes) {
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)));
    }
    static Vector subtract16(Vector a, Vector b) { return _mm512_sub_epi16(a, b); }
    static Vector add32(Vector a, Vector b) { return _mm512_add_epi32(a, b); }
    template <int bits>
    static Vector shiftRight32(Vector a) {
        return _mm512_maskz_srai_epi32(everyLane, a, bits);
    }
    static Vector shuffleBytes(Vector a, Vector order) { return _mm512_shuffle_epi8(a, order); }
    static Vector multiplyAdd16(Vector a, Vector b) { return _mm512_madd_epi16(a, b); }
    static Vector pack32(Vector a, Vector b) { return _mm512_packs_epi32(a, b); }
    static Vector packUnsigned16(Vector a, Vector b) { return _mm512_packus_epi16(a, b); }
    static void store(std::uint8_t* bytes, Vector a) { _mm512_storeu_si512(bytes, a); }
    static Vector zero() { return _mm512_setzero_si512(); }
    static Vector andBits(Vector a, Vector b) { return _mm512_and_si512(a, b); }
    static Vector add64(Vector a, Vector b) { return _mm512_add_epi64(a, b); }
    // The bytes of each 64-bit lane added up.
    static Vector sumBytes8(Vector a) { return _mm512_sad_epu8(a, _mm512_setzero_si512()); }
};

} // namespace

std::size_t convertYUV422BlocksAVX512(const std::uint8_t* yuv, std::uint8_t* rgb32, std::size_t pairs,
                                      ChannelSums* sums) {
    return convertBlocks<Lanes512>(yuv, rgb32, pairs, sums);
}

} // namespace Dotfield

#endif
