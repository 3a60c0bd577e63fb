// Keeping the pixels between two rectangles and putting them back leaves
// every other pixel as it was changed in between: for rectangles within the
// image, across its edges, wider than a block of pixels, next to the end of
// a row, and with inner rectangles that are empty or cover the outer one.

#include <cstdint>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include "VeltranePatterns/Source/Drawing/KeptPixels.hpp"

namespace VeltranePatterns {
namespace {

QImage noise(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = random();
        }
    }
    return image;
}

std::uint32_t pixelOf(const QImage& image, QPoint p) {
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(p.y()))[p.x()];
}

TEST(KeptPixels, PutsBackExactlyThePixelsBetweenTheRectangles) {
    struct Case {
        const char* what;
        QRect outer;
        QRect inner;
    };
    // The image is 37 × 23 pixels.
    const Case cases[] = {
        {"a thin frame", QRect(5, 4, 6, 5), QRect(6, 5, 4, 3)},
        {"inner cut on two sides", QRect(10, 10, 5, 4), QRect(12, 8, 10, 4)},
        {"exactly one block wide", QRect(3, 2, 8, 6), QRect(4, 3, 6, 4)},
        {"wider than a block", QRect(2, 1, 19, 7), QRect(5, 3, 9, 2)},
        {"block would pass the row's end", QRect(31, 3, 5, 4), QRect(32, 4, 3, 2)},
        {"ends at the row's end", QRect(29, 5, 8, 3), QRect(30, 6, 6, 1)},
        {"across the left and top edges", QRect(-3, -2, 7, 6), QRect(0, 0, 2, 2)},
        {"across the right and bottom edges", QRect(33, 20, 9, 8), QRect(34, 21, 2, 1)},
        {"inner outside the outer", QRect(4, 4, 5, 5), QRect(20, 20, 3, 3)},
        {"empty inner", QRect(4, 4, 5, 5), QRect(6, 6, 0, 0)},
        {"inner without width", QRect(4, 4, 5, 5), QRect(6, 3, 0, 9)},
        {"inner without height", QRect(4, 4, 5, 5), QRect(3, 6, 9, 0)},
        {"inner covers the outer", QRect(4, 4, 5, 5), QRect(2, 2, 20, 20)},
        {"outer outside the image", QRect(40, 4, 5, 5), QRect(41, 5, 3, 3)},
        {"whole image", QRect(0, 0, 37, 23), QRect(1, 1, 35, 21)},
    };
    for (const Case& c : cases) {
        const QImage before = noise(37, 23, 1);
        const QImage painted = noise(37, 23, 2);
        QImage image = before;
        image.detach();
        KeptPixels kept(image);
        kept.keep(c.outer, c.inner);
        // Everything changes in between, also pixels outside the outer rectangle.
        for (int y = 0; y < image.height(); ++y) {
            std::memcpy(image.scanLine(y), painted.constScanLine(y),
                        static_cast<std::size_t>(image.bytesPerLine()));
        }
        kept.restore();
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint p(x, y);
                const bool keptPixel = c.outer.contains(p) && !c.inner.contains(p);
                wrong += pixelOf(image, p) != pixelOf(keptPixel ? before : painted, p);
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(KeptPixels, KeepsNothingWithoutAnImage) {
    KeptPixels kept;
    EXPECT_FALSE(kept.hasImage());
    kept.keep(QRect(0, 0, 4, 4), QRect(1, 1, 2, 2));
    kept.restore();
}

} // namespace
} // namespace VeltranePatterns
