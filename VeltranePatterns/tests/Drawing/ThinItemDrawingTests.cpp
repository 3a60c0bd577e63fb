// Items far thinner than a pixel of the preview print all the same: each is
// painted as the preview's layers paint it, and along the path it prints a
// pixel of the state's colour shows, no fainter than a dot a pixel wide. Arc fill bands far below a pixel and
// of a pixel, bands of no width, discs, slivers, lines without length and arcs of a radius far below a pixel,
// on either side of the centre.

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"
#include "VeltranePatterns/Source/Drawing/PatternItemLayer.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/tests/Drawing/QtTestApplication.hpp"

namespace VeltranePatterns::ThinItemDrawing {
namespace {

using Zovudidova::degrees;

// 2.5 microns a pixel, and a feature width whose pen is the layer's least:
// a pixel.
constexpr double scale = 0.4;
constexpr double featureWidth = 1.0;
constexpr double offset = 20.0;
constexpr double pi = std::numbers::pi;

struct ThinCase {
    const char* what;
    PatternItemPtr item;
    // The printed path, at t from 0 to 1, in pattern coordinates.
    std::function<Coordinate(double)> printedAt;
};

PatternItemPtr arcFill(double inside, double outside, double startDegrees, double endDegrees,
                       RotationalDirection direction) {
    return std::make_shared<const ArcFill>(inside, outside, Coordinate{600, 600, 0}, degrees(startDegrees),
                                           degrees(endDegrees), direction);
}

// The arc at the middle of the radii, from the start angle through the sweep.
std::function<Coordinate(double)> middleArc(double inside, double outside, double startDegrees,
                                            double sweepDegrees) {
    return [=](double t) {
        const double radius = 0.5 * (inside + outside);
        const double angle = (startDegrees + t * sweepDegrees) * pi / 180.0;
        return Coordinate{600 + radius * std::cos(angle), 600 + radius * std::sin(angle), 0};
    };
}

std::function<Coordinate(double)> segment(Coordinate from, Coordinate to) {
    return [=](double t) { return from + (to - from) * t; };
}

std::vector<ThinCase> thinCases() {
    constexpr auto cw = RotationalDirection::clockwise;
    constexpr auto ccw = RotationalDirection::counterClockwise;
    const Coordinate centre{600, 600, 0};
    return {
        // A flash of 1.0 mm with a hole of 0.999999 mm.
        {"band of 0.0005 um, a whole turn", arcFill(499.9995, 500, 0, 360, cw),
         middleArc(499.9995, 500, 0, 360)},
        {"band of 0.0005 um, inside called outside", arcFill(500, 499.9995, 0, 360, ccw),
         middleArc(499.9995, 500, 0, 360)},
        {"band of 0.0001 um, a sector", arcFill(300, 300.0001, 20, 160, cw),
         middleArc(300, 300.0001, 20, 140)},
        {"band below a pixel across the centre's other side", arcFill(-200.001, -200, 10, 100, cw),
         middleArc(-200.001, -200, 10, 90)},
        {"band of a pixel", arcFill(497.5, 500, 0, 360, cw), middleArc(497.5, 500, 0, 360)},
        {"band of no width", arcFill(400, 400, 30, 120, cw), middleArc(400, 400, 30, 90)},
        {"disc far below a pixel", arcFill(0, 0.01, 0, 360, cw), [=](double) { return centre; }},
        {"sliver polygon",
         std::make_shared<const Polygon>(std::vector<Coordinate>{{0, 0, 0}, {600, 0, 0}, {600, 0.001, 0}}),
         segment({0, 0, 0}, {600, 0, 0})},
        {"thin rectangle polygon",
         std::make_shared<const Polygon>(
             std::vector<Coordinate>{{0, 100, 0}, {0, 100.001, 0}, {600, 700.001, 0}, {600, 700, 0}}),
         segment({0, 100, 0}, {600, 700, 0})},
        {"thin fill",
         std::make_shared<const Fill>(Coordinate{10, 50, 0}, FillDimensions{500, 0.001, 0},
                                      Fill::FillType::horizontal),
         segment({10, 50, 0}, {510, 50, 0})},
        {"line without length", std::make_shared<const Line>(centre, centre), [=](double) { return centre; }},
        {"arc far below a pixel",
         std::make_shared<const Arc>(centre, degrees(0), degrees(360), 0.01, RotationalDirection::clockwise),
         [=](double) { return centre; }},
    };
}

struct Shown {
    DrawingColor color;
    DisplayState state;
};

// The item painted by its layer as the preview places it: a pattern point p
// lands at p * scale + offset.
QImage paintedByLayer(const PatternItemPtr& item, DisplayState state) {
    const DrawablePatternItemPtr drawable = makeDrawablePatternItem(item);
    PatternItemLayer layer(drawable, featureWidth, scale);
    layer.setState(state);
    layer.setFrame(drawable->frame(scale, featureWidth, {offset, offset}));
    QImage image(500, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(layer.pos());
    layer.paint(&painter);
    return image;
}

// Whether the pixels within one of the device point are of the colour and
// together hold at least 0.15 of a pixel of it: a dot a pixel wide on the
// corner of four pixels, its layer's clip keeping one of them, holds a
// quarter; a band far below a pixel, filled as it is, a thousandth.
bool shownNear(const QImage& image, double x, double y, const DrawingColor& color) {
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(y));
    double coverage = 0.0;
    for (int py = cy - 1; py <= cy + 1; ++py) {
        for (int px = cx - 1; px <= cx + 1; ++px) {
            if (!image.rect().contains(px, py) || qAlpha(image.pixel(px, py)) == 0) {
                continue;
            }
            // Compared premultiplied, to the rounding of the painting.
            const QRgb pixel = image.pixel(px, py);
            const auto near = [&pixel](int channel, double wanted) {
                return std::abs(channel - wanted * qAlpha(pixel)) <= 2.0;
            };
            if (!near(qRed(pixel), color.red) || !near(qGreen(pixel), color.green) ||
                !near(qBlue(pixel), color.blue)) {
                return false;
            }
            coverage += qAlpha(pixel) / (color.alpha * 255.0);
        }
    }
    return coverage >= 0.15;
}

TEST(ThinItemDrawing, WhatPrintsShowsAlongItsPathInTheColourOfItsState) {
    ensureQtApplication();
    const Shown states[] = {{PatternItemLayer::normalItemColor(), DisplayState::normal},
                            {PatternItemLayer::printedItemColor(), DisplayState::printed}};
    constexpr int samples = 48;
    for (const ThinCase& c : thinCases()) {
        for (const Shown& shown : states) {
            const QImage image = paintedByLayer(c.item, shown.state);
            int missing = 0;
            for (int s = 0; s <= samples; ++s) {
                const Coordinate printed = c.printedAt(static_cast<double>(s) / samples);
                if (!shownNear(image, printed.x * scale + offset, printed.y * scale + offset, shown.color)) {
                    ++missing;
                }
            }
            EXPECT_EQ(missing, 0) << c.what
                                  << (shown.state == DisplayState::printed ? ", printed" : ", normal");
        }
    }
}

} // namespace
} // namespace VeltranePatterns::ThinItemDrawing
