#include "VeltranePatterns/Source/Import/DXF/DXFCurveEdges.hpp"
#include "VeltranePatterns/Source/Items/ArcSweep.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"

namespace VeltranePatterns {

namespace {

constexpr double fullTurn = 2.0 * std::numbers::pi;

// How many times a piece of a curve may be halved: 2^-48 of a knot span is
// far below any sag a drawing can ask for. A piece still not within the sag
// there (its numbers too large for their rounding to keep within it) cannot
// be followed.
constexpr int deepestHalving = 48;

bool finite(const Coordinate& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool allFinite(const std::vector<Coordinate>& points) {
    return std::all_of(points.begin(), points.end(), finite);
}

// How far the point lies from the chord between the two others, in the plane.
double offChord(const Coordinate& p, const Coordinate& a, const Coordinate& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A control point with its weight: x, y and z multiplied by the weight, then
// the weight.
using Weighted = std::array<double, 4>;

Coordinate pointOf(const Weighted& p) {
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
}

// a + (b - a) * alpha, written so that neither the difference nor the sum can
// pass the range of numbers on its way.
Weighted between(const Weighted& a, const Weighted& b, double alpha) {
    Weighted mixed{};
    for (std::size_t c = 0; c < 4; ++c) {
        mixed[c] = (1.0 - alpha) * a[c] + alpha * b[c];
    }
    return mixed;
}

// Where x lies between the knots low and high (high above low), from 0 to 1.
// Knots near either end of the range of numbers may lie further apart than
// any number: their halves do not.
double knotRatio(double x, double low, double high) {
    double ratio = (x - low) / (high - low);
    if (!std::isfinite(high - low)) {
        ratio = (0.5 * x - 0.5 * low) / (0.5 * high - 0.5 * low);
    }
    return std::clamp(ratio, 0.0, 1.0);
}

// Follows curves given piece by piece in Bezier form (rational, with weights
// above 0), the first point already given. A piece lies within the hull of
// its control points, so once every one of them lies within the sag of the
// chord between its ends, so does the whole piece, and the chord is taken;
// else the piece is halved (de Casteljau) and each half followed. False once
// the points would pass the most, or a piece cannot be followed.
class BezierFollower {
  public:
    BezierFollower(double sag, std::size_t mostPoints, std::vector<Coordinate>& points)
        : sag_(sag), mostPoints_(mostPoints), points_(points) {}

    bool follow(const std::vector<Weighted>& piece) {
        const std::size_t n = piece.size();
        // The pieces still to follow, the next one last, each n points long.
        pending_.assign(piece.begin(), piece.end());
        depths_.assign(1, 0);
        while (!depths_.empty()) {
            const int depth = depths_.back();
            depths_.pop_back();
            halves_.assign(pending_.end() - static_cast<std::ptrdiff_t>(n), pending_.end());
            pending_.resize(pending_.size() - n);
            if (withinSag(halves_)) {
                const Coordinate end = pointOf(halves_.back());
                if (points_.size() >= mostPoints_ || !finite(end)) {
                    return false;
                }
                points_.push_back(end);
                continue;
            }
            if (depth >= deepestHalving) {
                return false;
            }
            // The first half's points are the first of each step's, the
            // second half's the last of each, in reverse.
            first_.resize(n);
            second_.resize(n);
            for (std::size_t r = 0; r < n; ++r) {
                first_[r] = halves_[0];
                second_[n - 1 - r] = halves_[n - 1 - r];
                for (std::size_t i = 0; i + 1 < n - r; ++i) {
                    halves_[i] = between(halves_[i], halves_[i + 1], 0.5);
                }
            }
            pending_.insert(pending_.end(), second_.begin(), second_.end());
            pending_.insert(pending_.end(), first_.begin(), first_.end());
            depths_.insert(depths_.end(), {depth + 1, depth + 1});
        }
        return true;
    }

  private:
    bool withinSag(const std::vector<Weighted>& piece) const {
        const Coordinate a = pointOf(piece.front()), b = pointOf(piece.back());
        for (std::size_t i = 1; i + 1 < piece.size(); ++i) {
            if (!(offChord(pointOf(piece[i]), a, b) <= sag_)) {
                return false;
            }
        }
        return finite(a) && finite(b);
    }

    double sag_;
    std::size_t mostPoints_;
    std::vector<Coordinate>& points_;
    std::vector<Weighted> pending_;
    std::vector<int> depths_;
    std::vector<Weighted> halves_;
    std::vector<Weighted> first_;
    std::vector<Weighted> second_;
};

// A rational B-spline piece by piece: each knot span of some length as the
// Bezier piece it is, found by two rounds of de Boor's steps over the span's
// control points, one at each end of the span (each keeps the control points
// that the end's knot, repeated, gives).
class NURBSPieces {
  public:
    explicit NURBSPieces(const DXFEntity::Spline& spline)
        : degree_(static_cast<std::size_t>(spline.degree)), knots_(spline.knotValues) {
        weighted_.reserve(spline.controlPoints.size());
        for (std::size_t i = 0; i < spline.controlPoints.size(); ++i) {
            const Coordinate& p = spline.controlPoints[i];
            const double w = spline.weights.empty() ? 1.0 : spline.weights[i];
            weighted_.push_back({p.x * w, p.y * w, p.z * w, w});
        }
    }

    // The spans of some length, by the index of their first knot.
    std::vector<std::size_t> spans() const {
        std::vector<std::size_t> spans;
        for (std::size_t j = degree_; j < weighted_.size(); ++j) {
            if (knots_[j + 1] > knots_[j]) {
                spans.push_back(j);
            }
        }
        return spans;
    }

    // The Bezier control points of the span from knot j to knot j + 1.
    void piece(std::size_t j, std::vector<Weighted>& bezier) const {
        const std::size_t p = degree_;
        const double a = knots_[j], b = knots_[j + 1];
        bezier.assign(weighted_.begin() + static_cast<std::ptrdiff_t>(j - p),
                      weighted_.begin() + static_cast<std::ptrdiff_t>(j + 1));
        // The steps towards a, keeping the last point of each: with a
        // repeated, the control points of the curve from a on.
        ends_.assign(p + 1, Weighted{});
        ends_[p] = bezier[p];
        for (std::size_t r = 1; r <= p; ++r) {
            for (std::size_t i = p; i >= r; --i) {
                bezier[i] =
                    between(bezier[i - 1], bezier[i], knotRatio(a, knots_[j + i - p], knots_[j + i + 1 - r]));
            }
            ends_[p - r] = bezier[p];
        }
        // The steps towards b over those, whose knots before the span are all
        // a: the first point of each step is one of the piece's.
        bezier = ends_;
        for (std::size_t r = 1; r <= p; ++r) {
            for (std::size_t i = p; i >= r; --i) {
                bezier[i] = between(bezier[i - 1], bezier[i], knotRatio(b, a, knots_[j + i + 1 - r]));
            }
        }
    }

  private:
    std::size_t degree_;
    const std::vector<double>& knots_;
    std::vector<Weighted> weighted_;
    mutable std::vector<Weighted> ends_;
};

// The cubic through the fit points, each piece over the distance between its
// two points: its direction at an end the tangent the file gives there, and
// without one, no bend at that end.
class FitCubicPieces {
  public:
    FitCubicPieces(const std::vector<Coordinate>& fitPoints, const std::optional<Coordinate>& startTangent,
                   const std::optional<Coordinate>& endTangent) {
        for (const Coordinate& p : fitPoints) {
            if (points_.empty() || std::hypot(p.x - points_.back().x, p.y - points_.back().y) > 0.0) {
                if (!points_.empty()) {
                    lengths_.push_back(std::hypot(p.x - points_.back().x, p.y - points_.back().y));
                }
                points_.push_back(p);
            }
        }
        slopeX_ = slopes(&Coordinate::x, direction(startTangent, &Coordinate::x),
                         direction(endTangent, &Coordinate::x));
        slopeY_ = slopes(&Coordinate::y, direction(startTangent, &Coordinate::y),
                         direction(endTangent, &Coordinate::y));
    }

    std::size_t pieces() const { return lengths_.size(); }
    const Coordinate& firstPoint() const { return points_.front(); }

    void piece(std::size_t i, std::vector<Weighted>& bezier) const {
        const double third = lengths_[i] / 3.0, z = points_.front().z;
        const Coordinate& a = points_[i];
        const Coordinate& b = points_[i + 1];
        bezier = {Weighted{a.x, a.y, z, 1.0},
                  Weighted{a.x + third * slopeX_[i], a.y + third * slopeY_[i], z, 1.0},
                  Weighted{b.x - third * slopeX_[i + 1], b.y - third * slopeY_[i + 1], z, 1.0},
                  Weighted{b.x, b.y, z, 1.0}};
    }

  private:
    // The tangent's direction along the axis, as a part of its length; none
    // for a tangent of no length.
    static std::optional<double> direction(const std::optional<Coordinate>& tangent,
                                           double Coordinate::*axis) {
        if (!tangent) {
            return std::nullopt;
        }
        const double scale = std::max(std::fabs(tangent->x), std::fabs(tangent->y));
        if (!(scale > 0.0) || !std::isfinite(scale)) {
            return std::nullopt;
        }
        const double x = tangent->x / scale, y = tangent->y / scale;
        return (*tangent.*axis / scale) / std::hypot(x, y);
    }

    // The curve's slope along the axis at each point, per unit of distance:
    // the bend runs on without a jump through every inner point, and each end
    // takes its tangent's direction or has no bend. Each row is multiplied
    // by the lengths beside its point, so no number is divided by a length
    // twice.
    std::vector<double> slopes(double Coordinate::*axis, std::optional<double> start,
                               std::optional<double> end) const {
        const std::size_t n = points_.size();
        const auto rise = [&](std::size_t k) {
            return (points_[k + 1].*axis - points_[k].*axis) / lengths_[k];
        };
        std::vector<double> below(n, 0.0), diagonal(n, 0.0), above(n, 0.0), value(n, 0.0);
        if (start) {
            diagonal[0] = 1.0, value[0] = *start;
        } else {
            diagonal[0] = 2.0, above[0] = 1.0, value[0] = 3.0 * rise(0);
        }
        for (std::size_t i = 1; i + 1 < n; ++i) {
            below[i] = lengths_[i];
            diagonal[i] = 2.0 * (lengths_[i - 1] + lengths_[i]);
            above[i] = lengths_[i - 1];
            value[i] = 3.0 * (lengths_[i] * rise(i - 1) + lengths_[i - 1] * rise(i));
        }
        if (end) {
            diagonal[n - 1] = 1.0, value[n - 1] = *end;
        } else {
            below[n - 1] = 1.0, diagonal[n - 1] = 2.0, value[n - 1] = 3.0 * rise(n - 2);
        }
        // Eliminating each row's left neighbour, whose row is already reduced.
        for (std::size_t i = 1; i < n; ++i) {
            const double factor = below[i] / diagonal[i - 1];
            diagonal[i] -= factor * above[i - 1];
            value[i] -= factor * value[i - 1];
        }
        std::vector<double> slope(n, 0.0);
        slope[n - 1] = value[n - 1] / diagonal[n - 1];
        for (std::size_t i = n - 1; i-- > 0;) {
            slope[i] = (value[i] - above[i] * slope[i + 1]) / diagonal[i];
        }
        return slope;
    }

    std::vector<Coordinate> points_;
    std::vector<double> lengths_;
    std::vector<double> slopeX_;
    std::vector<double> slopeY_;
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
    shape.sweep = arcSweepRadians(Zovudidova::radians(shape.start), Zovudidova::radians(end),
                                  RotationalDirection::clockwise);
    shape.whole = shape.sweep == fullTurnRadians;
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
    const OutlineArcChords chords =
        outlineArcChords(shape->sweep, std::max(shape->a, shape->b), sag, mostPoints - 1);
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
        points.push_back(at(shape->start + shape->sweep * static_cast<double>(k) / static_cast<double>(n),
                            chords.innerRadiusScale));
    }
    // The whole ellipse ends exactly where it starts.
    points.push_back(shape->whole ? points.front() : at(shape->start + shape->sweep, 1.0));
    return points;
}

bool splineIsReadable(const DXFEntity::Spline& spline) {
    if (spline.degree < 1) {
        return false;
    }
    if (!spline.controlPoints.empty()) {
        return spline.degree <= mostSplineDegree && controlSplineIsReadable(spline);
    }
    const auto& fit = spline.fitPoints;
    if (fit.size() < 2 || !allFinite(fit)) {
        return false;
    }
    // Some length, and not more than numbers reach.
    double length = 0.0;
    for (std::size_t i = 1; i < fit.size(); ++i) {
        length += std::hypot(fit[i].x - fit[i - 1].x, fit[i].y - fit[i - 1].y);
    }
    return length > 0.0 && std::isfinite(length);
}

std::optional<std::vector<Coordinate>> splinePoints(const DXFEntity::Spline& spline, double sag,
                                                    std::size_t mostPoints) {
    if (!splineIsReadable(spline)) {
        return std::nullopt;
    }
    std::vector<Coordinate> points;
    BezierFollower follower(sag, mostPoints, points);
    std::vector<Weighted> piece;
    if (!spline.controlPoints.empty()) {
        const NURBSPieces curve(spline);
        const std::vector<std::size_t> spans = curve.spans();
        // Each span takes a point at least.
        if (spans.size() >= mostPoints) {
            return std::nullopt;
        }
        for (const std::size_t j : spans) {
            curve.piece(j, piece);
            // A knot repeated past the degree parts the curve: the points run
            // straight across the gap, as between edges that do not meet.
            const Coordinate start = pointOf(piece.front());
            if (points.empty() ||
                std::hypot(start.x - points.back().x, start.y - points.back().y) > 1e-3 * sag) {
                if (points.size() >= mostPoints) {
                    return std::nullopt;
                }
                points.push_back(start);
            }
            if (!follower.follow(piece)) {
                return std::nullopt;
            }
        }
    } else {
        const FitCubicPieces curve(spline.fitPoints, spline.startTangent, spline.endTangent);
        if (curve.pieces() >= mostPoints) {
            return std::nullopt;
        }
        points.push_back(curve.firstPoint());
        for (std::size_t i = 0; i < curve.pieces(); ++i) {
            curve.piece(i, piece);
            if (!follower.follow(piece)) {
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
        const double sweep = arcSweepRadians(arc->startAngle, arc->endAngle, RotationalDirection::clockwise);
        return outlineArcChords(sweep, arc->radius, sag, mostOutlineArcChords).count;
    }
    if (const auto* ellipse = edge.getIf<DXFEntity::Ellipse>()) {
        const std::optional<EllipseShape> shape = shapeOf(*ellipse);
        return shape ? outlineArcChords(shape->sweep, std::max(shape->a, shape->b), sag, mostCurveEdgePoints)
                           .count
                     : 1;
    }
    if (const auto* spline = edge.getIf<DXFEntity::Spline>()) {
        const std::size_t pieces =
            std::max<std::size_t>(4, 2 * static_cast<std::size_t>(std::max(spline->degree, 1)));
        return spline->controlPoints.empty() ? 4 * spline->fitPoints.size()
                                             : pieces * spline->controlPoints.size();
    }
    return 1;
}

} // namespace VeltranePatterns
