#include "VeltranePatterns/Source/Import/DXF/DXFCurveEdges.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"

namespace VeltranePatterns {

namespace {

constexpr double fullTurn = 2.0 * std::numbers::pi;

// How many times a piece of a curve may be halved: 2^-24 of a knot span is
// far below any sag a drawing can ask for.
constexpr int deepestHalving = 24;

bool finite(const Coordinate& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool allFinite(const std::vector<Coordinate>& points) { return std::all_of(points.begin(), points.end(), finite); }

// How far the point lies from the chord between the two others, in the plane.
double offChord(const Coordinate& p, const Coordinate& a, const Coordinate& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Follows a curve given by its point at each parameter, the first point
// already given: each piece of the span is halved while a point at a
// quarter, a half or three quarters of it lies further than the sag from its
// chord. False once the points would pass the most.
template <typename At>
class Follower {
  public:
    Follower(const At& at, double sag, std::size_t mostPoints, std::vector<Coordinate>& points)
        : at_(at), sag_(sag), mostPoints_(mostPoints), points_(points) {}

    bool span(double from, double to, std::size_t pieces) {
        Coordinate start = points_.back();
        for (std::size_t k = 1; k <= pieces; ++k) {
            const double u0 = from + (to - from) * static_cast<double>(k - 1) / static_cast<double>(pieces);
            const double u1 = k == pieces ? to : from + (to - from) * static_cast<double>(k) / static_cast<double>(pieces);
            const Coordinate end = at_(u1);
            if (!piece(u0, start, u1, end, 0)) {
                return false;
            }
            start = end;
        }
        return true;
    }

  private:
    bool piece(double u0, const Coordinate& p0, double u1, const Coordinate& p1, int depth) {
        const double middle = 0.5 * (u0 + u1);
        const Coordinate m = at_(middle);
        if (!finite(m)) {
            return false;
        }
        const bool flat = depth >= deepestHalving ||
                          (offChord(m, p0, p1) <= sag_ && offChord(at_(0.5 * (u0 + middle)), p0, p1) <= sag_ &&
                           offChord(at_(0.5 * (middle + u1)), p0, p1) <= sag_);
        if (flat) {
            if (points_.size() >= mostPoints_ || !finite(p1)) {
                return false;
            }
            points_.push_back(p1);
            return true;
        }
        return piece(u0, p0, middle, m, depth + 1) && piece(middle, m, u1, p1, depth + 1);
    }

    const At& at_;
    double sag_;
    std::size_t mostPoints_;
    std::vector<Coordinate>& points_;
};

// The point of a rational B-spline at the parameter, by de Boor's steps on
// the weighted control points of the knot span that holds it.
class NURBS {
  public:
    explicit NURBS(const DXFEntity::Spline& spline)
        : degree_(static_cast<std::size_t>(spline.degree)), knots_(spline.knotValues),
          control_(spline.controlPoints), weights_(spline.weights) {}

    double first() const { return knots_[degree_]; }
    double last() const { return knots_[control_.size()]; }
    // The spans of some length, by the index of their first knot.
    std::vector<std::size_t> spans() const {
        std::vector<std::size_t> spans;
        for (std::size_t j = degree_; j < control_.size(); ++j) {
            if (knots_[j + 1] > knots_[j]) {
                spans.push_back(j);
            }
        }
        return spans;
    }
    std::size_t degree() const { return degree_; }

    Coordinate operator()(double u) const {
        // The span that holds u; the last one holds the end.
        const auto upper = std::upper_bound(knots_.begin() + static_cast<std::ptrdiff_t>(degree_),
                                            knots_.begin() + static_cast<std::ptrdiff_t>(control_.size()), u);
        std::size_t j = static_cast<std::size_t>(upper - knots_.begin()) - 1;
        while (j > degree_ && !(knots_[j + 1] > knots_[j])) {
            --j;
        }
        std::array<std::array<double, 4>, mostSplineDegree + 1> d{};
        for (std::size_t i = 0; i <= degree_; ++i) {
            const Coordinate& p = control_[j - degree_ + i];
            const double w = weights_.empty() ? 1.0 : weights_[j - degree_ + i];
            d[i] = {p.x * w, p.y * w, p.z * w, w};
        }
        for (std::size_t r = 1; r <= degree_; ++r) {
            for (std::size_t i = degree_; i >= r; --i) {
                const double low = knots_[i + j - degree_];
                const double high = knots_[i + 1 + j - r];
                const double alpha = high > low ? (u - low) / (high - low) : 0.0;
                for (std::size_t c = 0; c < 4; ++c) {
                    d[i][c] = (1.0 - alpha) * d[i - 1][c] + alpha * d[i][c];
                }
            }
        }
        const auto& p = d[degree_];
        return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
    }

  private:
    std::size_t degree_;
    const std::vector<double>& knots_;
    const std::vector<Coordinate>& control_;
    const std::vector<double>& weights_;
};

// The cubic through the fit points, each piece over the distance between its
// two points, with no bend at either end.
class FitCubic {
  public:
    explicit FitCubic(const std::vector<Coordinate>& fitPoints) {
        for (const Coordinate& p : fitPoints) {
            if (points_.empty() || std::hypot(p.x - points_.back().x, p.y - points_.back().y) > 0.0) {
                points_.push_back(p);
                along_.push_back(points_.size() == 1
                                     ? 0.0
                                     : along_.back() + std::hypot(p.x - points_[points_.size() - 2].x,
                                                                  p.y - points_[points_.size() - 2].y));
            }
        }
        bendX_ = bends(&Coordinate::x);
        bendY_ = bends(&Coordinate::y);
    }

    std::size_t pieces() const { return points_.size() - 1; }
    double start(std::size_t piece) const { return along_[piece]; }
    double end(std::size_t piece) const { return along_[piece + 1]; }
    const Coordinate& firstPoint() const { return points_.front(); }

    Coordinate operator()(double u) const {
        const auto upper = std::upper_bound(along_.begin(), along_.end() - 1, u);
        const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::ptrdiff_t>(upper - along_.begin(), 1)) - 1,
                                                    pieces() - 1);
        const double h = along_[i + 1] - along_[i];
        const double a = (along_[i + 1] - u) / h, b = (u - along_[i]) / h;
        const auto value = [&](double Coordinate::*axis, const std::vector<double>& bend) {
            return a * points_[i].*axis + b * points_[i + 1].*axis +
                   ((a * a * a - a) * bend[i] + (b * b * b - b) * bend[i + 1]) * h * h / 6.0;
        };
        return {value(&Coordinate::x, bendX_), value(&Coordinate::y, bendY_), points_.front().z};
    }

  private:
    // The second derivatives at the points along one axis, 0 at both ends.
    std::vector<double> bends(double Coordinate::*axis) const {
        const std::size_t n = points_.size();
        std::vector<double> bend(n, 0.0);
        if (n < 3) {
            return bend;
        }
        std::vector<double> diagonal(n, 1.0), right(n, 0.0), value(n, 0.0);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double h0 = along_[i] - along_[i - 1], h1 = along_[i + 1] - along_[i];
            const double rhs = 6.0 * ((points_[i + 1].*axis - points_[i].*axis) / h1 -
                                      (points_[i].*axis - points_[i - 1].*axis) / h0);
            // Eliminating the left neighbour, whose row is already reduced.
            const double factor = h0 / diagonal[i - 1];
            diagonal[i] = 2.0 * (h0 + h1) - factor * right[i - 1];
            right[i] = h1;
            value[i] = rhs - factor * value[i - 1];
        }
        for (std::size_t i = n - 2; i >= 1; --i) {
            bend[i] = (value[i] - right[i] * bend[i + 1]) / diagonal[i];
        }
        return bend;
    }

    std::vector<Coordinate> points_;
    std::vector<double> along_;
    std::vector<double> bendX_;
    std::vector<double> bendY_;
};

bool controlSplineIsReadable(const DXFEntity::Spline& spline) {
    const std::size_t n = spline.controlPoints.size();
    const auto degree = static_cast<std::size_t>(spline.degree);
    const auto& knots = spline.knotValues;
    if (n < degree + 1 || knots.size() != n + degree + 1 || !allFinite(spline.controlPoints)) {
        return false;
    }
    if (!std::all_of(knots.begin(), knots.end(), [](double k) { return std::isfinite(k); }) ||
        !std::is_sorted(knots.begin(), knots.end()) || !(knots[n] > knots[degree])) {
        return false;
    }
    return spline.weights.empty() ||
           (spline.weights.size() == n && std::all_of(spline.weights.begin(), spline.weights.end(),
                                                      [](double w) { return std::isfinite(w) && w > 0.0; }));
}

} // namespace

namespace {

// The ellipse's size and the sweep of its arc, when it has them.
struct EllipseShape {
    double a = 0.0;     // the major semi-axis
    double b = 0.0;     // the minor one
    double start = 0.0; // the parameter of the start, radians
    double sweep = 0.0; // counter-clockwise, up to a whole turn
    bool whole = false;
};

std::optional<EllipseShape> shapeOf(const DXFEntity::Ellipse& ellipse) {
    const Coordinate& major = ellipse.majorAxisVector;
    EllipseShape shape;
    shape.a = std::hypot(major.x, major.y);
    shape.b = shape.a * ellipse.radiusRatio;
    shape.start = ellipse.startAngle.value(Zovudidova::AngleUnit::radians);
    const double end = ellipse.endAngle.value(Zovudidova::AngleUnit::radians);
    if (!finite(ellipse.center) || !std::isfinite(shape.a) || !std::isfinite(shape.b) || !(shape.a > 0.0) ||
        !(shape.b > 0.0) || !std::isfinite(shape.start) || !std::isfinite(end)) {
        return std::nullopt;
    }
    shape.sweep = std::fmod(end - shape.start, fullTurn);
    if (shape.sweep < 0.0) {
        shape.sweep += fullTurn;
    }
    shape.whole = !(shape.sweep > 1e-12) || shape.sweep >= fullTurn - 1e-12;
    if (shape.whole) {
        shape.sweep = fullTurn;
    }
    return shape;
}

} // namespace

// The ellipse is the circle of its larger semi-axis squeezed along the other
// axis, which brings points no further apart: the circle's chords within the
// sag, squeezed, keep within it too, and chords that enclose the circular
// arc's area (outlineArcChords) enclose the elliptical arc's, as squeezing
// scales every area alike.
std::optional<std::vector<Coordinate>> ellipseArcPoints(const DXFEntity::Ellipse& ellipse, double sag,
                                                        std::size_t mostPoints) {
    const std::optional<EllipseShape> shape = shapeOf(ellipse);
    if (!shape || mostPoints < 3) {
        return std::nullopt;
    }
    const OutlineArcChords chords = outlineArcChords(shape->sweep, std::max(shape->a, shape->b), sag, mostPoints - 1);
    if (chords.capped) {
        return std::nullopt;
    }
    const Coordinate& c = ellipse.center;
    const double ux = ellipse.majorAxisVector.x / shape->a, uy = ellipse.majorAxisVector.y / shape->a;
    const auto at = [&](double t, double scale) {
        const double along = scale * shape->a * std::cos(t), across = scale * shape->b * std::sin(t);
        return Coordinate{c.x + along * ux - across * uy, c.y + along * uy + across * ux, c.z};
    };
    const std::size_t n = chords.count;
    std::vector<Coordinate> points;
    points.reserve(n + 1);
    points.push_back(at(shape->start, 1.0));
    for (std::size_t k = 1; k < n; ++k) {
        points.push_back(
            at(shape->start + shape->sweep * static_cast<double>(k) / static_cast<double>(n), chords.innerRadiusScale));
    }
    // The whole ellipse ends exactly where it starts.
    points.push_back(shape->whole ? points.front() : at(shape->start + shape->sweep, 1.0));
    return points;
}

bool splineIsReadable(const DXFEntity::Spline& spline) {
    if (spline.degree < 1 || spline.degree > mostSplineDegree) {
        return false;
    }
    if (!spline.controlPoints.empty()) {
        return controlSplineIsReadable(spline);
    }
    return spline.fitPoints.size() >= 2 && allFinite(spline.fitPoints) &&
           std::any_of(spline.fitPoints.begin() + 1, spline.fitPoints.end(), [&](const Coordinate& p) {
               return p.x != spline.fitPoints.front().x || p.y != spline.fitPoints.front().y;
           });
}

std::optional<std::vector<Coordinate>> splinePoints(const DXFEntity::Spline& spline, double sag,
                                                    std::size_t mostPoints) {
    if (!splineIsReadable(spline)) {
        return std::nullopt;
    }
    std::vector<Coordinate> points;
    if (!spline.controlPoints.empty()) {
        const NURBS curve(spline);
        points.push_back(curve(curve.first()));
        Follower follow(curve, sag, mostPoints, points);
        const std::size_t pieces = std::max<std::size_t>(4, 2 * curve.degree());
        for (const std::size_t j : curve.spans()) {
            if (!follow.span(spline.knotValues[j], spline.knotValues[j + 1], pieces)) {
                return std::nullopt;
            }
        }
    } else {
        const FitCubic curve(spline.fitPoints);
        points.push_back(curve.firstPoint());
        Follower follow(curve, sag, mostPoints, points);
        for (std::size_t i = 0; i < curve.pieces(); ++i) {
            if (!follow.span(curve.start(i), curve.end(i), 4)) {
                return std::nullopt;
            }
        }
    }
    if (!finite(points.front())) {
        return std::nullopt;
    }
    return points;
}

std::size_t hatchEdgePointEstimate(const DXFEntity& edge, double sag) {
    if (const auto* arc = edge.getIf<DXFEntity::Arc>()) {
        double sweep = std::fmod((arc->endAngle - arc->startAngle).value(Zovudidova::AngleUnit::radians), fullTurn);
        if (!(sweep > 1e-12)) {
            sweep += fullTurn;
        }
        return outlineArcChords(sweep, arc->radius, sag, mostOutlineArcChords).count;
    }
    if (const auto* ellipse = edge.getIf<DXFEntity::Ellipse>()) {
        const std::optional<EllipseShape> shape = shapeOf(*ellipse);
        return shape ? outlineArcChords(shape->sweep, std::max(shape->a, shape->b), sag, mostCurveEdgePoints).count : 1;
    }
    if (const auto* spline = edge.getIf<DXFEntity::Spline>()) {
        const std::size_t pieces = std::max<std::size_t>(4, 2 * static_cast<std::size_t>(std::max(spline->degree, 1)));
        return spline->controlPoints.empty() ? 4 * spline->fitPoints.size() : pieces * spline->controlPoints.size();
    }
    return 1;
}

} // namespace VeltranePatterns
