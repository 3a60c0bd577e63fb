#include "VeltranePatterns/Source/Drawing/KeptPixels.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VeltranePatterns {

namespace {

constexpr int blockPixels = 8;

#if defined(__SSE2__)
// Four pixels of the block from the lane of the first onward: those whose
// column (from the left edge) is within the width and outside the spared
// columns become the kept ones, the others stay as the image has them.
void restoreLanes(std::uint32_t* to, const std::uint32_t* from, __m128i columns, __m128i width,
                  __m128i spareFrom, __m128i spareTo) {
    const __m128i back =
        _mm_and_si128(_mm_cmplt_epi32(columns, width),
                      _mm_or_si128(_mm_cmplt_epi32(columns, spareFrom),
                                   _mm_xor_si128(_mm_cmplt_epi32(columns, spareTo), _mm_set1_epi32(-1))));
    const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_or_si128(_mm_and_si128(back, kept), _mm_andnot_si128(back, now)));
}
#endif

} // namespace

bool KeptPixels::canKeep(const QImage& image) { return image.depth() == 32 && image.isDetached(); }

// The image is not shared (canKeep), so bits() detaches nothing and answers
// the pixels a painter on it paints. Its rows are whole 32-bit pixels apart.
KeptPixels::KeptPixels(QImage& image)
    : bits_(reinterpret_cast<std::uint32_t*>(image.bits())),
      stride_(static_cast<std::size_t>(image.bytesPerLine()) / sizeof(std::uint32_t)), width_(image.width()),
      height_(image.height()) {}

// Written with plain integers: this runs for nearly every item of a redraw.
void KeptPixels::keep(const QRect& outer, const QRect& inner) {
    // Both rectangles as half-open ranges, the outer one within the image.
    left_ = std::max(outer.left(), 0);
    top_ = std::max(outer.top(), 0);
    right_ = std::min(outer.left() + outer.width(), width_);
    bottom_ = std::min(outer.top() + outer.height(), height_);
    if (bits_ == nullptr || left_ >= right_ || top_ >= bottom_) {
        top_ = bottom_ = 0;
        return;
    }
    innerLeft_ = std::clamp(inner.left(), left_, right_);
    innerRight_ = std::clamp(inner.left() + inner.width(), innerLeft_, right_);
    innerTop_ = std::clamp(inner.top(), top_, bottom_);
    innerBottom_ = std::clamp(inner.top() + inner.height(), innerTop_, bottom_);
    if (innerLeft_ == innerRight_) {
        // An inner rectangle without width spares no row.
        innerTop_ = innerBottom_ = top_;
    }
    // Whole blocks where they end within the row; just the pixels otherwise.
    const int width = right_ - left_;
    const int blocks = (width + blockPixels - 1) / blockPixels;
    wholeBlocks_ = left_ + blocks * blockPixels <= width_;
    rowPixels_ = static_cast<std::size_t>(wholeBlocks_ ? blocks * blockPixels : width);
    const std::size_t total = rowPixels_ * static_cast<std::size_t>(bottom_ - top_);
    if (pixels_.size() < total) {
        pixels_.resize(total);
    }
    std::uint32_t* to = pixels_.data();
    if (rowPixels_ == blockPixels) {
        for (int y = top_; y < bottom_; ++y, to += blockPixels) {
            std::memcpy(to, pixelAt(left_, y), blockPixels * sizeof(std::uint32_t));
        }
        return;
    }
    for (int y = top_; y < bottom_; ++y, to += rowPixels_) {
        std::memcpy(to, pixelAt(left_, y), rowPixels_ * sizeof(std::uint32_t));
    }
}

// Rows kept in whole blocks are put back block by block, each block read and
// written whole: a pixel not to be put back is written as the image has it,
// so it does not change.
void KeptPixels::restore() {
    const int width = right_ - left_;
    const int spareFrom = innerLeft_ - left_;
    const int spareTo = innerRight_ - left_;
    const std::uint32_t* from = pixels_.data();
#if defined(__SSE2__)
    if (wholeBlocks_) {
        const __m128i widthLanes = _mm_set1_epi32(width);
        const __m128i spareFromLanes = _mm_set1_epi32(spareFrom);
        const __m128i spareToLanes = _mm_set1_epi32(spareTo);
        for (int y = top_; y < bottom_; ++y, from += rowPixels_) {
            std::uint32_t* to = pixelAt(left_, y);
            // Columns are spared only in the inner rows; elsewhere the spared
            // columns run from the width to the width, which is none.
            const bool innerRow = y >= innerTop_ && y < innerBottom_;
            const __m128i rowFrom = innerRow ? spareFromLanes : widthLanes;
            const __m128i rowTo = innerRow ? spareToLanes : widthLanes;
            for (int block = 0; block < static_cast<int>(rowPixels_); block += blockPixels) {
                const __m128i columns = _mm_add_epi32(_mm_set1_epi32(block), _mm_setr_epi32(0, 1, 2, 3));
                restoreLanes(to + block, from + block, columns, widthLanes, rowFrom, rowTo);
                restoreLanes(to + block + 4, from + block + 4, _mm_add_epi32(columns, _mm_set1_epi32(4)),
                             widthLanes, rowFrom, rowTo);
            }
        }
        return;
    }
#endif
    for (int y = top_; y < bottom_; ++y, from += rowPixels_) {
        std::uint32_t* to = pixelAt(left_, y);
        const bool innerRow = y >= innerTop_ && y < innerBottom_;
        for (int x = 0; x < width; ++x) {
            if (!innerRow || x < spareFrom || x >= spareTo) {
                to[x] = from[x];
            }
        }
    }
}

} // namespace VeltranePatterns
