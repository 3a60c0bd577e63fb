#pragma once
// The pixels of an image in one rectangle but outside another, kept aside
// and put back: painting without a clip between the two leaves the image as
// painting clipped to the inner rectangle would, since a clip only decides
// which pixels change, never how much. The buffer is reused, so keeping the
// thin frame around a small item costs no allocation, and the image's pixels
// are looked up once, not for every row of every item.
//
// Rows are kept in whole blocks of eight pixels where the image's row allows
// it, and put back block by block, each pixel of a block either the kept one
// or the one the image has now: a few vector moves per row instead of a copy
// for each strip beside the inner rectangle.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>

namespace VeltranePatterns {

class KeptPixels {
public:
    // Whether the image's pixels can be kept: 32 bits each, not shared.
    static bool canKeep(const QImage& image);

    // Keeps nothing until given an image.
    KeptPixels() = default;
    // Keeps pixels of the image, which must be one canKeep() allows; it must
    // be neither shared, resized nor destroyed while this keeps its pixels.
    explicit KeptPixels(QImage& image);

    // Whether there is an image to keep pixels of.
    bool hasImage() const { return bits_ != nullptr; }

    // Keeps the pixels of the image in the outer rectangle but not in the inner one.
    void keep(const QRect& outer, const QRect& inner);
    // Puts the kept pixels back into the image.
    void restore();

private:
    std::uint32_t* pixelAt(int x, int y) const {
        return bits_ + static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x);
    }

    std::uint32_t* bits_ = nullptr;
    // Pixels from one row to the next.
    std::size_t stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    // The kept rows, from top to bottom (not included), each rowPixels_ wide
    // from left; the pixels to put back are those from left to right (not
    // included), except, in the rows from innerTop to innerBottom, those from
    // innerLeft to innerRight.
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    int innerLeft_ = 0;
    int innerRight_ = 0;
    int innerTop_ = 0;
    int innerBottom_ = 0;
    std::size_t rowPixels_ = 0;
    // Whether each kept row is a whole number of blocks of eight pixels.
    bool wholeBlocks_ = false;
    // Grows to the most pixels kept at once and never shrinks.
    std::vector<std::uint32_t> pixels_;
};

} // namespace VeltranePatterns
