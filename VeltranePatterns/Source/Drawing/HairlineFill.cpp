#include "VeltranePatterns/Source/Drawing/HairlineFill.hpp"

#include <algorithm>
#include <cmath>

#include <QPainterPathStroker>

namespace VeltranePatterns {

namespace {

// Points a curve is followed through for the measure: a quarter turn of a
// circle followed by four chords is within a percent of its length and area.
constexpr int curveSteps = 4;

QPointF cubicAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t) {
    const double u = 1.0 - t;
    return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

// The area and length of one subpath, gathered point by point and closed.
class Outline {
  public:
    void start(const QPointF& point) {
        close();
        first_ = point;
        last_ = point;
        open_ = true;
    }
    void to(const QPointF& point) {
        twiceArea_ += last_.x() * point.y() - point.x() * last_.y();
        length_ += std::hypot(point.x() - last_.x(), point.y() - last_.y());
        last_ = point;
    }
    void close() {
        if (open_) {
            to(first_);
            totalTwiceArea_ += std::fabs(twiceArea_);
            totalLength_ += length_;
        }
        twiceArea_ = 0.0;
        length_ = 0.0;
        open_ = false;
    }
    const QPointF& last() const { return last_; }
    double totalTwiceArea() const { return totalTwiceArea_; }
    double totalLength() const { return totalLength_; }

  private:
    QPointF first_;
    QPointF last_;
    bool open_ = false;
    double twiceArea_ = 0.0;
    double length_ = 0.0;
    double totalTwiceArea_ = 0.0;
    double totalLength_ = 0.0;
};

} // namespace

double averageThickness(const QPainterPath& path) {
    Outline outline;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            outline.start(element);
        } else if (element.isLineTo()) {
            outline.to(element);
        } else if (element.isCurveTo() && i + 2 < count) {
            const QPointF p0 = outline.last();
            const QPointF p1 = element;
            const QPointF p2 = path.elementAt(i + 1);
            const QPointF p3 = path.elementAt(i + 2);
            for (int step = 1; step <= curveSteps; ++step) {
                outline.to(cubicAt(p0, p1, p2, p3, static_cast<double>(step) / curveSteps));
            }
            i += 2;
        }
    }
    outline.close();
    return outline.totalLength() > 0.0 ? outline.totalTwiceArea() / outline.totalLength() : 0.0;
}

namespace {

// Device pixels per unit of the path, or nothing when the transform has
// none: the transforms a view paints with scale both axes alike, or nearly so.
std::optional<double> pixelOf(const QTransform& toDevice) {
    const double pixelsPerUnit = std::sqrt(std::fabs(toDevice.determinant()));
    if (!(pixelsPerUnit > 0.0) || !std::isfinite(pixelsPerUnit)) {
        return std::nullopt;
    }
    return 1.0 / pixelsPerUnit;
}

// A round dot over the whole box, at least the width across.
QPainterPath dotOver(const QRectF& box, double width) {
    const double radius = std::max(0.5 * width, 0.5 * std::hypot(box.width(), box.height()));
    QPainterPath dot;
    dot.addEllipse(box.center(), radius, radius);
    return dot;
}

bool withinAPixel(const QRectF& box, double pixel) {
    return box.width() < pixel && box.height() < pixel;
}

} // namespace

QPainterPath shapeShownForFill(const QPainterPath& path, const QTransform& toDevice) {
    const std::optional<double> pixel = pixelOf(toDevice);
    if (!pixel) {
        return path;
    }
    const QRectF box = path.controlPointRect();
    if (withinAPixel(box, *pixel)) {
        return dotOver(box, *pixel);
    }
    if (box.width() >= thinnestFilled * *pixel && box.height() >= thinnestFilled * *pixel &&
        averageThickness(path) >= thinnestFilled * *pixel) {
        return path;
    }
    QPainterPathStroker hairline;
    hairline.setWidth(*pixel);
    hairline.setCapStyle(Qt::RoundCap);
    hairline.setJoinStyle(Qt::RoundJoin);
    QPainterPath shape = hairline.createStroke(path);
    shape.setFillRule(Qt::WindingFill);
    return shape;
}

std::optional<QPainterPath> strokeShownAsFill(const QPainterPath& path, const QPen& pen,
                                              const QTransform& toDevice) {
    const std::optional<double> pixel = pixelOf(toDevice);
    if (path.elementCount() <= 2 || !pixel) {
        return std::nullopt;
    }
    const QRectF box = path.controlPointRect();
    if (!withinAPixel(box, *pixel)) {
        return std::nullopt;
    }
    return dotOver(box, std::max(pen.widthF(), *pixel));
}

} // namespace VeltranePatterns
