// Arc fills painted by the preview's painter against the band they print: arcs
// at every radius between the two radii, whichever is called inside, a point
// at a negative radius half a turn round on the circle of its size. Every
// pixel clear of the band's edges is painted exactly when it lies in the band;
// a fill without a band is painted as the one arc it prints.

#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"
#include "VeltranePatterns/Source/Drawing/PainterDrawingContext.hpp"
#include "VeltranePatterns/Source/Drawing/RecordingDrawingContext.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"
#include "VeltranePatterns/tests/Drawing/QtTestApplication.hpp"

namespace VeltranePatterns::ArcFillBandDrawing {
namespace {

using Zovudidova::degrees;

constexpr double pi = std::numbers::pi;
constexpr auto cw = RotationalDirection::clockwise;
constexpr auto ccw = RotationalDirection::counterClockwise;

struct BandCase {
    double inside;
    double outside;
    double startDegrees;
    double endDegrees;
    RotationalDirection direction;
};

::testing::Message describe(const BandCase& c) {
    return ::testing::Message() << "inside " << c.inside << ", outside " << c.outside << ", "
                                << c.startDegrees << " to " << c.endDegrees
                                << (c.direction == cw ? " clockwise" : " counter-clockwise");
}

// Counts the pixels painted otherwise than expected, telling the first few.
class PixelMistakes {
  public:
    void check(bool painted, bool expected, int x, int y) {
        if (painted != expected && ++count_ <= 3) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << (painted ? "painted" : "not painted");
        }
    }
    int count() const { return count_; }

  private:
    int count_ = 0;
};

// The fill painted at a quarter of its size, a margin of 10 pixels round its box.
class PaintedFill {
  public:
    static constexpr double scale = 0.25;
    static constexpr double margin = 10.0;
    static constexpr double lineWidth = 4.0;

    explicit PaintedFill(const ArcFill& fill) : box_(fill.limits()) {
        ensureQtApplication();
        image_ = QImage(static_cast<int>((box_.maxX - box_.minX) * scale + 2 * margin),
                        static_cast<int>((box_.maxY - box_.minY) * scale + 2 * margin),
                        QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
        QPainter painter(&image_);
        PainterDrawingContext context(painter);
        context.setFillColor({0, 0, 0, 1});
        context.setStrokeColor({0, 0, 0, 1});
        context.setLineWidth(lineWidth);
        makeDrawablePatternItem(std::make_shared<const ArcFill>(fill))
            ->drawAtOffset({margin, margin, 0}, {scale, scale, scale}, 0.0, context);
    }

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool painted(int x, int y) const { return image_.pixelColor(x, y).alpha() > 127; }
    // The pattern point at a place in the picture.
    Coordinate patternPoint(double x, double y) const {
        return {(x - margin) / scale + box_.minX, (y - margin) / scale + box_.minY, 0};
    }

  private:
    Limits box_;
    QImage image_;
};

// Whether the angle (radians) lies in the sweep from the start (signed, radians).
bool inSweep(double angle, double start, double sweep) {
    const double along =
        std::fmod(std::fmod(sweep > 0 ? angle - start : start - angle, 2 * pi) + 2 * pi, 2 * pi);
    return along <= std::fabs(sweep);
}

// Whether the pattern point is one at a radius between the two and an angle in the sweep.
bool inBand(const ArcFill& fill, const Coordinate& p) {
    const double start = fill.startAngle().value(Zovudidova::AngleUnit::radians);
    const double sweep = signedArcSweepRadians(fill.startAngle(), fill.endAngle(), fill.direction());
    const double low = std::min(fill.insideRadius(), fill.outsideRadius());
    const double high = std::max(fill.insideRadius(), fill.outsideRadius());
    const double dx = p.x - fill.centerPoint().x;
    const double dy = p.y - fill.centerPoint().y;
    const double rho = std::hypot(dx, dy);
    const double phi = std::atan2(dy, dx);
    return (low <= rho && rho <= high && inSweep(phi, start, sweep)) ||
           (low <= -rho && -rho <= high && inSweep(phi + pi, start, sweep));
}

TEST(ArcFillDrawing, PaintsTheBandItPrintsWhateverTheRadiiSignsAndOrder) {
    const BandCase cases[] = {
        {100, 300, 10, 250, ccw},       // as usual
        {400, 280, 0, 90, cw},          // the radii the wrong way round
        {280, 400, 262.09, 622.09, cw}, // whole turns in decimals: the ring
        {0, -300, 0, 90, cw},           // a negative radius: across the centre
        {-300, 0, 30, 200, ccw},        {-300, -100, 10, 100, cw},
        {-100, 300, 0, 90, cw},                                  // from one side of the centre to the other
        {300, -100, 200, 20, ccw},      {-300, 100, 0, 360, cw}, // and a whole turn of it: a disc
        {100, -300, 45, 45, ccw},
    };
    const double edge = 1.5; // pixels
    for (const BandCase& c : cases) {
        SCOPED_TRACE(describe(c));
        const ArcFill fill(c.inside, c.outside, {500, -200, 0}, degrees(c.startDegrees),
                           degrees(c.endDegrees), c.direction);
        const PaintedFill picture(fill);
        int checked = 0;
        PixelMistakes mistakes;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Pixels whose neighbourhood the band's edge crosses are not told.
                const bool expected = inBand(fill, picture.patternPoint(x + 0.5, y + 0.5));
                bool clear = true;
                for (const auto& [ox, oy] : {std::pair{-edge, -edge},
                                             {edge, -edge},
                                             {-edge, edge},
                                             {edge, edge},
                                             {0.0, -edge},
                                             {0.0, edge},
                                             {-edge, 0.0},
                                             {edge, 0.0}}) {
                    clear =
                        clear && inBand(fill, picture.patternPoint(x + 0.5 + ox, y + 0.5 + oy)) == expected;
                }
                if (!clear) {
                    continue;
                }
                ++checked;
                mistakes.check(picture.painted(x, y), expected, x, y);
            }
        }
        EXPECT_EQ(mistakes.count(), 0);
        EXPECT_GT(checked, picture.width() * picture.height() / 2);
    }
}

// Equal radii print one arc at that radius: it is stroked, where a filled
// band of no width would show nothing.
TEST(ArcFillDrawing, AFillWithoutABandIsPaintedAsTheArcItPrints) {
    const BandCase cases[] = {
        {300, 300, 0, 360, cw},
        {300, 300, 20, 160, ccw},
        {-300, -300, 0, 90, cw},
        {300, 300, 262.09, 622.09, cw},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(describe(c));
        const ArcFill fill(c.inside, c.outside, {-40, 70, 0}, degrees(c.startDegrees), degrees(c.endDegrees),
                           c.direction);
        const PaintedFill picture(fill);
        const double radius = std::fabs(c.outside);
        const double start =
            fill.startAngle().value(Zovudidova::AngleUnit::radians) + (c.outside < 0 ? pi : 0);
        const double sweep = signedArcSweepRadians(fill.startAngle(), fill.endAngle(), fill.direction());
        int onTheArc = 0;
        PixelMistakes mistakes;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const Coordinate p = picture.patternPoint(x + 0.5, y + 0.5);
                const double dx = p.x - fill.centerPoint().x;
                const double dy = p.y - fill.centerPoint().y;
                const double across = std::fabs(std::hypot(dx, dy) - radius) * PaintedFill::scale;
                // Clear of the arc's ends, where the pen's cap decides.
                const double margin = (PaintedFill::lineWidth + 2) / (radius * PaintedFill::scale);
                const bool within = std::fabs(sweep) == 2 * pi ||
                                    (inSweep(std::atan2(dy, dx), start - std::copysign(margin, sweep),
                                             sweep + std::copysign(2 * margin, sweep)));
                const bool inside = std::fabs(sweep) == 2 * pi ||
                                    inSweep(std::atan2(dy, dx), start + std::copysign(margin, sweep),
                                            sweep - std::copysign(2 * margin, sweep));
                if (inside && across < PaintedFill::lineWidth / 2 - 1) {
                    ++onTheArc;
                    mistakes.check(picture.painted(x, y), true, x, y);
                } else if (!within || across > PaintedFill::lineWidth / 2 + 1) {
                    mistakes.check(picture.painted(x, y), false, x, y);
                }
            }
        }
        EXPECT_EQ(mistakes.count(), 0);
        EXPECT_GT(onTheArc, 20);
    }

    // Both radii 0: nothing prints, and nothing is drawn.
    RecordingDrawingContext nothing;
    makeDrawablePatternItem(
        std::make_shared<const ArcFill>(0.0, 0.0, Coordinate{1, 2, 0}, degrees(0), degrees(90), cw))
        ->drawAtOffset({5, 5, 0}, {1, 1, 1}, 0.0, nothing);
    EXPECT_TRUE(nothing.paintOperations().empty());
}

} // namespace
} // namespace VeltranePatterns::ArcFillBandDrawing
