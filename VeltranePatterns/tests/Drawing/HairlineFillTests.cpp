// A thin convex outline is painted as its outline grown by half a pixel all
// round, made without the stroker: each pixel is covered as much as the part
// of it within half a pixel of the outline, wherever the outline lies,
// however it turns and whichever way round it runs. Other outlines keep the
// stroker.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "VeltranePatterns/Source/Drawing/HairlineFill.hpp"
#include "VeltranePatterns/Source/Drawing/PainterDrawingContext.hpp"
#include "VeltranePatterns/tests/Drawing/QtTestApplication.hpp"

namespace VeltranePatterns::HairlineFillTesting {
namespace {

constexpr int side = 48;

QPainterPath outline(const std::vector<QPointF>& corners) {
    QPainterPath path;
    path.moveTo(corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i) {
        path.lineTo(corners[i]);
    }
    path.closeSubpath();
    return path;
}

// Whether the point lies within the distance of the convex outline (or in it).
bool withinOf(const std::vector<QPointF>& corners, const QPointF& point, double distance) {
    bool inside = true;
    double area = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[(i + 1) % corners.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[(i + 1) % corners.size()];
        const QPointF edge = b - a;
        const QPointF toPoint = point - a;
        const double side = edge.x() * toPoint.y() - edge.y() * toPoint.x();
        inside = inside && (area > 0.0 ? side >= 0.0 : side <= 0.0);
        const double along =
            std::clamp(QPointF::dotProduct(toPoint, edge) / QPointF::dotProduct(edge, edge), 0.0, 1.0);
        const QPointF nearest = a + along * edge;
        if (std::hypot(point.x() - nearest.x(), point.y() - nearest.y()) <= distance) {
            return true;
        }
    }
    return inside;
}

// How much of each pixel lies within half a pixel of the outline, out of
// 255, sampled 24 × 24 times a pixel.
QImage hairlineCoverage(const std::vector<QPointF>& corners, const QTransform& toDevice, double pixel) {
    constexpr int samples = 24;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QTransform toPath = toDevice.inverted();
    QPainterPath shape;
    shape.addPolygon(QPolygonF(QList<QPointF>(corners.begin(), corners.end())));
    const QRect pixels = toDevice.mapRect(shape.boundingRect()).toAlignedRect().adjusted(-2, -2, 2, 2);
    for (int y = std::max(0, pixels.top()); y <= std::min(side - 1, pixels.bottom()); ++y) {
        for (int x = std::max(0, pixels.left()); x <= std::min(side - 1, pixels.right()); ++x) {
            int covered = 0;
            for (int j = 0; j < samples; ++j) {
                for (int i = 0; i < samples; ++i) {
                    const QPointF sample(x + (i + 0.5) / samples, y + (j + 0.5) / samples);
                    covered += withinOf(corners, toPath.map(sample), 0.5 * pixel) ? 1 : 0;
                }
            }
            const int alpha = (255 * covered + samples * samples / 2) / (samples * samples);
            image.setPixel(x, y, qRgba(0, 0, 0, alpha));
        }
    }
    return image;
}

QImage painted(const QPainterPath& shape, const QTransform& toDevice) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(toDevice);
    painter.fillPath(shape, Qt::black);
    return image;
}

// The outline filled through the drawing context the preview paints with.
QImage paintedAsThePreviewPaintsIt(const std::vector<QPointF>& corners, const QTransform& toDevice) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(toDevice);
    PainterDrawingContext context(painter);
    context.setFillColor({0.0, 0.0, 0.0, 1.0});
    context.moveTo({corners.front().x(), corners.front().y()});
    for (std::size_t i = 1; i < corners.size(); ++i) {
        context.addLineTo({corners[i].x(), corners[i].y()});
    }
    context.closePath();
    context.fillPath();
    return image;
}

// The largest difference in coverage between two pictures, out of 255.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            largest = std::max(largest, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
        }
    }
    return largest;
}

// Corners of a convex outline: points on an ellipse at sorted angles,
// squashed across a random direction to the thickness wanted.
std::vector<QPointF> thinConvexCorners(std::mt19937& random, double length, double thickness) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int count = 3 + static_cast<int>(unit(random) * 10);
    std::vector<double> angles;
    for (int i = 0; i < count; ++i) {
        angles.push_back(2.0 * std::numbers::pi * unit(random));
    }
    std::sort(angles.begin(), angles.end());
    const double turn = 2.0 * std::numbers::pi * unit(random);
    std::vector<QPointF> corners;
    for (const double angle : angles) {
        const double along = 0.5 * length * std::cos(angle);
        const double across = 0.5 * thickness * std::sin(angle);
        corners.emplace_back(along * std::cos(turn) - across * std::sin(turn),
                             along * std::sin(turn) + across * std::cos(turn));
    }
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    if (unit(random) < 0.5) {
        std::reverse(corners.begin(), corners.end());
    }
    return corners;
}

TEST(HairlineFill, AThinConvexOutlineCoversWhatLiesWithinHalfAPixelOfIt) {
    ensureQtApplication();
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int grownAndCompared = 0;
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        // Pattern units of a few microns a pixel, as the preview's scales
        // give, at any place of the pixel grid.
        const double pixelsPerUnit = 0.05 + 2.0 * unit(random);
        const double pixel = 1.0 / pixelsPerUnit;
        const double length = pixel * (0.5 + 30.0 * unit(random));
        const double thickness = pixel * 0.45 * unit(random);
        const std::vector<QPointF> corners = thinConvexCorners(random, length, thickness);
        if (corners.size() < 3) {
            continue;
        }
        const QPainterPath path = outline(corners);
        QTransform toDevice;
        toDevice.translate(side / 2.0 + unit(random), side / 2.0 + unit(random));
        toDevice.scale(pixelsPerUnit, unit(random) < 0.5 ? pixelsPerUnit : -pixelsPerUnit);

        const std::optional<QPolygonF> grown = convexPolygonGrown(path, 0.5 * pixel);
        if (!grown) {
            // Corners so close that the outline runs back on itself are left
            // to the stroker.
            continue;
        }
        ++grownAndCompared;
        const QImage expected = hairlineCoverage(corners, toDevice, pixel);
        EXPECT_LE(largestDifference(painted(pathOf(*grown), toDevice), expected), 12);
        const QRectF box = toDevice.mapRect(path.boundingRect());
        if (box.width() < 1.0 && box.height() < 1.0) {
            continue; // shown as a dot a pixel wide
        }
        EXPECT_LE(largestDifference(paintedAsThePreviewPaintsIt(corners, toDevice), expected), 12)
            << "thickness " << thickness / pixel << " px, length " << length / pixel << " px";
    }
    EXPECT_GT(grownAndCompared, 90);
}

TEST(HairlineFill, OnlyAConvexOutlineOfStraightEdgesWithAreaIsGrown) {
    const std::vector<QPointF> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<QPointF> clockwise = square;
    std::reverse(clockwise.begin(), clockwise.end());
    QPainterPath twoSquares = outline(square);
    twoSquares.addPath(outline({{3, 0}, {4, 0}, {4, 1}, {3, 1}}));
    QPainterPath curved;
    curved.moveTo(0, 0);
    curved.lineTo(1, 0);
    curved.cubicTo(1, 1, 0.5, 1, 0, 1);
    curved.closeSubpath();
    const double star = 2.0 * std::numbers::pi / 5.0;
    std::vector<QPointF> pentagram;
    for (int i = 0; i < 5; ++i) {
        pentagram.emplace_back(std::cos(2 * i * star), std::sin(2 * i * star));
    }
    const struct {
        const char* what;
        QPainterPath path;
        bool grown;
    } cases[] = {
        {"a square, counter-clockwise", outline(square), true},
        {"a square, clockwise", outline(clockwise), true},
        {"a square with a corner given twice and one on an edge",
         outline({{0, 0}, {0.5, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}), true},
        {"a triangle", outline({{0, 0}, {4, 0}, {0, 0.1}}), true},
        {"an L", outline({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), false},
        {"a pentagram: turns one way but runs round twice", outline(pentagram), false},
        {"a square with a spike that runs out and back",
         outline({{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 1}, {0, 1}}), false},
        {"corners on one line", outline({{0, 0}, {1, 0}, {2, 0}}), false},
        {"two corners", outline({{0, 0}, {1, 1}}), false},
        {"two outlines", twoSquares, false},
        {"a curve", curved, false},
        {"nothing", QPainterPath(), false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(convexPolygonGrown(testCase.path, 0.5).has_value(), testCase.grown) << testCase.what;
    }
}

TEST(HairlineFill, AGrownOutlineLiesWithinItsRadiusOfTheOutlineAndCoversItsEdgesMovedOut) {
    // A square of side 2 grown by 1: every corner of the grown outline lies
    // on the square's edge moved out, or on the circle round a corner.
    const std::optional<QPolygonF> grown = convexPolygonGrown(outline({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), 1.0);
    ASSERT_TRUE(grown);
    for (const QPointF& point : *grown) {
        const double outX = std::max({0.0, -point.x(), point.x() - 2.0});
        const double outY = std::max({0.0, -point.y(), point.y() - 2.0});
        EXPECT_NEAR(std::hypot(outX, outY), 1.0, 1e-12) << point.x() << ", " << point.y();
    }
    EXPECT_NEAR(grown->boundingRect().left(), -1.0, 1e-12);
    EXPECT_NEAR(grown->boundingRect().right(), 3.0, 1e-12);
    EXPECT_NEAR(grown->boundingRect().top(), -1.0, 1e-12);
    EXPECT_NEAR(grown->boundingRect().bottom(), 3.0, 1e-12);
}

} // namespace
} // namespace VeltranePatterns::HairlineFillTesting
