// Stamps of shared shapes' parts paint as the part's own layer paints at the
// middle of the stamp's sub-pixel phase (to the rounding of one composite),
// and within a sixteenth of a pixel of anywhere in the phase; they keep to
// their clip, and parts they cannot stand for are left to the layer.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"
#include "VeltranePatterns/Source/Drawing/PlacedPartStamps.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/tests/Drawing/QtTestApplication.hpp"

using namespace VeltranePatterns;
using Zovudidova::degrees;

namespace {

PatternItemPtr polygon(std::vector<Coordinate> points) {
    return std::make_shared<const Polygon>(std::move(points));
}

PatternItemPtr arcFill(double inside, double outside, double sweep) {
    return std::make_shared<const ArcFill>(inside, outside, Coordinate{15, -10, 0}, degrees(30),
                                           degrees(30 + sweep), RotationalDirection::counterClockwise);
}

// A canvas that is not blank, so that compositing over it shows.
QImage canvas() {
    // The canvas() image is 64 by 64 and each pixel's alpha runs from 120 to 246, so every pixel
    // is partly transparent and any change in blending shows in all four channels. For example,
    // pixel (3, 2) is red 120, green 195, blue 90 and alpha 165 before premultiplying.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(
                x, y, qPremultiply(qRgba(40 * (x % 7), 255 - 30 * (y % 5), 90, 120 + 9 * ((x + y) % 15))));
        }
    }
    return image;
}

// The part's own layer at the frame, painted as a view paints a layer.
QImage paintedByLayer(const PatternItemPtr& part, double scale, double featureWidth, const DrawingRect& frame,
                      DisplayState state) {
    QImage image = canvas();
    // Built the way a view builds a layer: state and frame are set, then the painter is moved to
    // the layer's position so the layer paints in its own coordinates.
    PatternItemLayer layer(makeDrawablePatternItem(part), featureWidth, scale);
    layer.setState(state);
    layer.setFrame(frame);
    QPainter painter(&image);
    painter.translate(layer.pos());
    layer.paint(&painter);
    return image;
}

// Gives the largest difference in any one channel over all pixels, from 0 to 255. It walks a's
// size, so b must be at least as large; here both come from canvas() and are 64 by 64.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// A part: a label for failure messages, the item, and the scale it is stamped and painted at.
struct Part {
    const char* what;
    PatternItemPtr item;
    double scale;
};

std::vector<Part> parts() {
    return {
        {"square", polygon({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}}), 0.3},
        {"triangle", polygon({{-20, 5, 0}, {50, 0, 0}, {10, 60, 0}}), 0.25},
        {"sliver under a pixel", polygon({{0, 0, 0}, {80, 0, 0}, {80, 1, 0}}), 0.2},
        {"disc", arcFill(0, 30, 360), 0.35},
        {"ring", arcFill(18, 30, 360), 0.4},
        {"sector", arcFill(0, 40, 100), 0.3},
        {"slanted track", std::make_shared<const Line>(Coordinate{-10, 5, 0}, Coordinate{60, 40, 0}), 0.3},
        {"level track", std::make_shared<const Line>(Coordinate{0, 7, 0}, Coordinate{70, 7, 0}), 0.25},
    };
}

} // namespace

TEST(PlacedPartStamps, StampsPaintAsThePartsLayer) {
    ensureQtApplication();
    // A fixed seed keeps the placements the same on every run. The same stamps object serves all
    // 12 trials of a state, so later trials may stamp what earlier ones prepared.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> place(4.0, 30.0);
    for (const Part& part : parts()) {
        const SharedShape shape({part.item});
        for (const DisplayState state : {DisplayState::normal, DisplayState::printed}) {
            PlacedPartStamps stamps;
            stamps.reset(part.scale, 5.0);
            for (int trial = 0; trial < 12; ++trial) {
                const DrawingRect anywhere =
                    frameOfLimits(part.item->limits(), part.scale, 5.0, {place(random), place(random)});
                // The middle of the phase the frame falls in.
                const auto middle = [](double at) {
                    const double whole = std::floor(at);
                    return whole + (std::floor((at - whole) * PlacedPartStamps::phases) + 0.5) /
                                       PlacedPartStamps::phases;
                };
                const DrawingRect centred{middle(anywhere.x), middle(anywhere.y), anywhere.width,
                                          anywhere.height};

                QImage stamped = canvas();
                const PlacedPartStamps::Target target(stamped);
                // Against the centred frame, only compositing rounding is allowed (1). Against the
                // exact frame, the offset within the phase may move edges, up to 32 a channel.
                ASSERT_TRUE(stamps.stamp(target, stamped.rect(), shape, 0, anywhere, state)) << part.what;
                const std::string what = std::string(part.what) + ", trial " + std::to_string(trial);
                EXPECT_LE(
                    largestDifference(stamped, paintedByLayer(part.item, part.scale, 5.0, centred, state)), 1)
                    << what;
                EXPECT_LE(
                    largestDifference(stamped, paintedByLayer(part.item, part.scale, 5.0, anywhere, state)),
                    32)
                    << what;
            }
        }
    }
}

TEST(PlacedPartStamps, StampsKeepToTheirClip) {
    ensureQtApplication();
    // The disc, placed at a fractional position so that its edges are partly covered.
    const Part part = parts()[3];
    const SharedShape shape({part.item});
    PlacedPartStamps stamps;
    stamps.reset(part.scale, 5.0);
    const DrawingRect frame = frameOfLimits(part.item->limits(), part.scale, 5.0, {20.3, 17.6});
    QImage whole = canvas();
    // The unclipped stamp is the reference that every clipped stamp must match inside its clip.
    ASSERT_TRUE(
        stamps.stamp(PlacedPartStamps::Target(whole), whole.rect(), shape, 0, frame, DisplayState::normal));
    for (const QRect clip : {QRect(20, 17, 12, 30), QRect(0, 25, 64, 3), QRect(40, 40, 10, 10)}) {
        QImage clipped = canvas();
        const auto changed =
            stamps.stamp(PlacedPartStamps::Target(clipped), clip, shape, 0, frame, DisplayState::normal);
        ASSERT_TRUE(changed);
        // The reported changed area must lie within the clip, or be empty when nothing inside the
        // clip was painted.
        EXPECT_TRUE(clip.contains(*changed) || changed->isEmpty());
        const QImage untouched = canvas();
        for (int y = 0; y < clipped.height(); ++y) {
            for (int x = 0; x < clipped.width(); ++x) {
                // Exact equality: inside the clip the pixels are those of the whole stamp, and
                // outside it the canvas is unchanged.
                const QRgb expected = clip.contains(x, y) ? whole.pixel(x, y) : untouched.pixel(x, y);
                ASSERT_EQ(clipped.pixel(x, y), expected) << x << ", " << y;
            }
        }
    }
}

// What a stamp cannot stand for changes no pixel and is left to the layer,
// which paints it where the frame says.
TEST(PlacedPartStamps, LeavesToTheLayerWhatItCannotStamp) {
    ensureQtApplication();
    // At scale 0.3 this is about 120 by 90 pixels, the "larger than a stamp" case.
    const PatternItemPtr large = polygon({{0, 0, 0}, {400, 0, 0}, {400, 300, 0}, {0, 300, 0}});
    const PatternItemPtr small = parts()[0].item;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        PatternItemPtr item;
        DrawingRect frame;
        DisplayState state;
    };
    const Case cases[] = {
        {"selected: painted with its shadow", small, {10.5, 10.5, 14, 14}, DisplayState::selected},
        {"larger than a stamp", large, {2.5, 3.25, 122, 92}, DisplayState::normal},
        {"far beyond the view", small, {1e12, 10.0, 14, 14}, DisplayState::normal},
        {"not a number", small, {nan, 10.0, 14, 14}, DisplayState::printed},
    };
    for (const Case& c : cases) {
        const SharedShape shape({c.item});
        PlacedPartStamps stamps;
        // A fresh stamps object for each case, so an earlier case cannot change the outcome.
        stamps.reset(0.3, 5.0);
        QImage image = canvas();
        EXPECT_FALSE(stamps.stamp(PlacedPartStamps::Target(image), image.rect(), shape, 0, c.frame, c.state))
            << c.what;
        // canvas() gives the same pixels on every call, so equality means the failed stamp touched
        // nothing.
        EXPECT_EQ(image, canvas()) << c.what;
        // The layer handed back must carry the case's state and item, so the caller can paint it
        // as a layer.
        const PatternItemLayer& layer = stamps.layerOf(shape, 0, c.frame, c.state);
        EXPECT_EQ(layer.state(), c.state) << c.what;
        EXPECT_EQ(layer.patternItem()->limits(), c.item->limits()) << c.what;
        // The position is checked only for a finite x, since a NaN position could never compare
        // equal.
        if (std::isfinite(c.frame.x)) {
            EXPECT_EQ(layer.pos(), QPointF(c.frame.x, c.frame.y)) << c.what;
        }
    }
}
