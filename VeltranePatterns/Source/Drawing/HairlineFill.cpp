#include "VeltranePatterns/Source/Drawing/HairlineFill.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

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

// Corners of the disc a convex outline is grown by, and of a dot: a circle
// is within a hundredth of a pixel of these chords at a half-pixel radius,
// and they are cheaper to fill than its curves.
constexpr int discCorners = 16;

struct DiscCorners {
    std::array<QPointF, discCorners> unit;
    DiscCorners() {
        for (int i = 0; i < discCorners; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / discCorners;
            unit[static_cast<std::size_t>(i)] = QPointF(std::cos(angle), std::sin(angle));
        }
    }
};

const DiscCorners& discCornersOnce() {
    static const DiscCorners corners;
    return corners;
}

// A round dot over the whole box, at least the width across.
QPolygonF dotOver(const QRectF& box, double width) {
    const double radius = std::max(0.5 * width, 0.5 * std::hypot(box.width(), box.height()));
    const QPointF centre = box.center();
    QPolygonF dot;
    dot.reserve(discCorners);
    for (const QPointF& unit : discCornersOnce().unit) {
        dot.append(centre + radius * unit);
    }
    return dot;
}

bool withinAPixel(const QRectF& box, double pixel) {
    return box.width() < pixel && box.height() < pixel;
}

double cross(const QPointF& a, const QPointF& b) {
    return a.x() * b.y() - a.y() * b.x();
}

// The corners of a path that is one closed outline of straight edges,
// without repeated corners, into the vector; false for any other path.
bool polygonCorners(const QPainterPath& path, std::vector<QPointF>& corners) {
    corners.clear();
    const int count = path.elementCount();
    if (count < 3 || !path.elementAt(0).isMoveTo()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (i > 0 && !element.isLineTo()) {
            return false;
        }
        const QPointF point = element;
        if (corners.empty() || point != corners.back()) {
            corners.push_back(point);
        }
    }
    while (corners.size() > 1 && corners.back() == corners.front()) {
        corners.pop_back();
    }
    return true;
}

// Whether the corners run once round a convex outline: turning the same way
// at every corner or going straight on, never back, and their edges' run
// across changing direction at most twice round the outline. Turns them round
// when they run clockwise. An outline without area is not convex here.
bool makeConvexCounterClockwise(std::vector<QPointF>& corners) {
    const std::size_t n = corners.size();
    if (n < 3) {
        return false;
    }
    int turnsLeft = 0;
    int turnsRight = 0;
    int directionChanges = 0;
    int firstRunAcross = 0;
    int lastRunAcross = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF edge = corners[(i + 1) % n] - corners[i];
        const QPointF next = corners[(i + 2) % n] - corners[(i + 1) % n];
        const double turn = cross(edge, next);
        if (turn == 0.0 && QPointF::dotProduct(edge, next) < 0.0) {
            return false;
        }
        turnsLeft += turn > 0.0 ? 1 : 0;
        turnsRight += turn < 0.0 ? 1 : 0;
        const int runAcross = edge.x() > 0.0 ? 1 : (edge.x() < 0.0 ? -1 : 0);
        if (runAcross != 0) {
            directionChanges += lastRunAcross != 0 && runAcross != lastRunAcross ? 1 : 0;
            firstRunAcross = firstRunAcross != 0 ? firstRunAcross : runAcross;
            lastRunAcross = runAcross;
        }
    }
    directionChanges += firstRunAcross != lastRunAcross ? 1 : 0;
    if ((turnsLeft > 0) == (turnsRight > 0) || directionChanges > 2) {
        return false;
    }
    if (turnsRight > 0) {
        std::reverse(corners.begin(), corners.end());
    }
    return true;
}

} // namespace

std::optional<QPolygonF> convexPolygonGrown(const QPainterPath& path, double radius) {
    // Every piece of a large region passes here as it is painted: the
    // corners' room is kept from one to the next.
    thread_local std::vector<QPointF> corners;
    if (!polygonCorners(path, corners) || !makeConvexCounterClockwise(corners)) {
        return std::nullopt;
    }
    const std::array<QPointF, discCorners>& disc = discCornersOnce().unit;
    const std::size_t n = corners.size();
    QPolygonF grown;
    grown.reserve(static_cast<qsizetype>(2 * n + discCorners));
    // Round each corner, from the outward normal of the edge coming in to
    // that of the edge going out, through the disc's corners between them.
    // Going round counter-clockwise, the outward normal of an edge runs
    // along (y, -x); the disc's corner at index k has its angle at 2πk/16.
    const auto outwardNormal = [](const QPointF& from, const QPointF& to) {
        const QPointF edge = to - from;
        const double length = std::hypot(edge.x(), edge.y());
        return QPointF(edge.y() / length, -edge.x() / length);
    };
    const auto discIndexAfter = [](const QPointF& normal) {
        double angle = std::atan2(normal.y(), normal.x());
        if (angle < 0.0) {
            angle += 2.0 * std::numbers::pi;
        }
        return static_cast<int>(std::floor(angle * discCorners / (2.0 * std::numbers::pi))) + 1;
    };
    QPointF normalIn = outwardNormal(corners[n - 1], corners[0]);
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& corner = corners[i];
        const QPointF normalOut = outwardNormal(corner, corners[(i + 1) % n]);
        grown.append(corner + radius * normalIn);
        if (cross(normalIn, normalOut) > 0.0) {
            // The disc's corners strictly between the two normals' angles.
            const int first = discIndexAfter(normalIn);
            for (int k = first; k < first + discCorners; ++k) {
                const QPointF& unit = disc[static_cast<std::size_t>(k % discCorners)];
                if (cross(unit, normalOut) <= 0.0) {
                    break;
                }
                grown.append(corner + radius * unit);
            }
            grown.append(corner + radius * normalOut);
        }
        normalIn = normalOut;
    }
    return grown;
}

ShownFill shownForFill(const QPainterPath& path, const QTransform& toDevice) {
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
    if (std::optional<QPolygonF> grown = convexPolygonGrown(path, 0.5 * *pixel)) {
        return *std::move(grown);
    }
    QPainterPathStroker hairline;
    hairline.setWidth(*pixel);
    hairline.setCapStyle(Qt::RoundCap);
    hairline.setJoinStyle(Qt::RoundJoin);
    QPainterPath shape = hairline.createStroke(path);
    shape.setFillRule(Qt::WindingFill);
    return shape;
}

QPainterPath pathOf(const ShownFill& shown) {
    if (const auto* polygon = std::get_if<QPolygonF>(&shown)) {
        QPainterPath path;
        path.addPolygon(*polygon);
        path.closeSubpath();
        path.setFillRule(Qt::WindingFill);
        return path;
    }
    return std::get<QPainterPath>(shown);
}

std::optional<QPolygonF> strokeShownAsFill(const QPainterPath& path, const QPen& pen,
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
