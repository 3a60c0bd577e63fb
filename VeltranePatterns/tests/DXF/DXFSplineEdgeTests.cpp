// Spline edges of hatch boundaries are followed as the file writes them:
// control points of any degree the import follows, rational or not, over
// knots anywhere in the range of numbers, and fit points with or without
// the tangents at their ends. The curves are worked out here on their own,
// in long double, by the B-spline basis functions and by the moments of the
// cubic through the fit points, never by the import's code; every point of
// a curve must lie within the sag of the chords the import follows it by.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/BulgeArcs.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFCurveEdges.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemAreas.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFLoopEdges.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace DXFSplineEdges {

using DXFLoopEdges::written;
using Real = long double;

struct Place {
    Real x = 0, y = 0;
};

// A rational B-spline by its basis functions (the triangular recurrence of
// Cox and de Boor), in long double, whose range holds the difference of any
// two knots.
struct ControlSpline {
    int degree = 3;
    std::vector<double> knots;
    std::vector<Place> control;
    std::vector<double> weights; // one per control point

    Real first() const { return knots[static_cast<std::size_t>(degree)]; }
    Real last() const { return knots[control.size()]; }

    Place at(Real u) const {
        const auto p = static_cast<std::size_t>(degree);
        // The span of some length that holds u, the last one holding the end.
        std::size_t span = p;
        for (std::size_t j = p; j < control.size(); ++j) {
            if (knots[j + 1] > knots[j] && static_cast<Real>(knots[j]) <= u) {
                span = j;
            }
        }
        std::vector<Real> basis(p + 1, 0), left(p + 1, 0), right(p + 1, 0);
        basis[0] = 1;
        for (std::size_t j = 1; j <= p; ++j) {
            left[j] = u - static_cast<Real>(knots[span + 1 - j]);
            right[j] = static_cast<Real>(knots[span + j]) - u;
            Real saved = 0;
            for (std::size_t r = 0; r < j; ++r) {
                const Real temp = basis[r] / (right[r + 1] + left[j - r]);
                basis[r] = saved + right[r + 1] * temp;
                saved = left[j - r] * temp;
            }
            basis[j] = saved;
        }
        Real x = 0, y = 0, w = 0;
        for (std::size_t r = 0; r <= p; ++r) {
            const std::size_t i = span - p + r;
            const Real nw = basis[r] * weights[i];
            x += nw * control[i].x, y += nw * control[i].y, w += nw;
        }
        return {x / w, y / w};
    }
};

// The cubic through the fit points, each piece over the distance between its
// points, by its second derivatives (moments): an end with a tangent leaves
// in its direction at unit speed, one without has no bend.
struct FitSpline {
    std::vector<Place> points;
    std::optional<Place> startTangent, endTangent;
    std::vector<Real> along, momentX, momentY;

    void prepare() {
        along = {0};
        for (std::size_t i = 1; i < points.size(); ++i) {
            along.push_back(along.back() + std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
        }
        momentX = moments(&Place::x);
        momentY = moments(&Place::y);
    }

    static std::optional<Real> unit(const std::optional<Place>& t, Real Place::*axis) {
        if (!t) {
            return std::nullopt;
        }
        return (*t).*axis / std::hypot(t->x, t->y);
    }

    std::vector<Real> moments(Real Place::*axis) const {
        const std::size_t n = points.size();
        const auto h = [&](std::size_t k) { return along[k + 1] - along[k]; };
        const auto slope = [&](std::size_t k) { return (points[k + 1].*axis - points[k].*axis) / h(k); };
        std::vector<std::vector<Real>> a(n, std::vector<Real>(n + 1, 0));
        if (const auto t = unit(startTangent, axis)) {
            a[0][0] = 2 * h(0), a[0][1] = h(0), a[0][n] = 6 * (slope(0) - *t);
        } else {
            a[0][0] = 1;
        }
        for (std::size_t i = 1; i + 1 < n; ++i) {
            a[i][i - 1] = h(i - 1), a[i][i] = 2 * (h(i - 1) + h(i)), a[i][i + 1] = h(i);
            a[i][n] = 6 * (slope(i) - slope(i - 1));
        }
        if (const auto t = unit(endTangent, axis)) {
            a[n - 1][n - 2] = h(n - 2), a[n - 1][n - 1] = 2 * h(n - 2), a[n - 1][n] = 6 * (*t - slope(n - 2));
        } else {
            a[n - 1][n - 1] = 1;
        }
        // Gaussian elimination with partial pivoting.
        for (std::size_t c = 0; c < n; ++c) {
            std::size_t pivot = c;
            for (std::size_t r = c + 1; r < n; ++r) {
                if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                    pivot = r;
                }
            }
            std::swap(a[c], a[pivot]);
            for (std::size_t r = 0; r < n; ++r) {
                if (r != c) {
                    const Real f = a[r][c] / a[c][c];
                    for (std::size_t k = c; k <= n; ++k) {
                        a[r][k] -= f * a[c][k];
                    }
                }
            }
        }
        std::vector<Real> m(n);
        for (std::size_t i = 0; i < n; ++i) {
            m[i] = a[i][n] / a[i][i];
        }
        return m;
    }

    Real first() const { return 0; }
    Real last() const { return along.back(); }

    Place at(Real u) const {
        std::size_t i = 0;
        while (i + 2 < points.size() && u > along[i + 1]) {
            ++i;
        }
        const Real h = along[i + 1] - along[i], a = (along[i + 1] - u) / h, b = (u - along[i]) / h;
        const auto value = [&](Real Place::*axis, const std::vector<Real>& m) {
            return a * points[i].*axis + b * points[i + 1].*axis +
                   ((a * a * a - a) * m[i] + (b * b * b - b) * m[i + 1]) * h * h / 6;
        };
        return {value(&Place::x, momentX), value(&Place::y, momentY)};
    }
};

Real distanceToSegment(const Place& p, const Coordinate& a, const Coordinate& b) {
    const Real dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    Real t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp<Real>(t, 0, 1);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How well the points follow the curve: the furthest any of its samples lies
// from the chords, how far the first and last points lie from its ends, and
// the furthest a point lies from the samples beyond the largest step between
// two of them.
struct Following {
    Real furthestFromChords = 0;
    Real endsOff = 0;
    Real furthestOffCurve = 0;
};

Following following(const std::function<Place(Real)>& at, Real first, Real last,
                    const std::vector<Coordinate>& points, int samples = 1000) {
    Following result;
    std::vector<Place> curve;
    for (int k = 0; k <= samples; ++k) {
        curve.push_back(at(k == samples ? last : first + (last - first) * k / samples));
    }
    Real step = 0;
    for (std::size_t k = 1; k < curve.size(); ++k) {
        step = std::max(step, std::hypot(curve[k].x - curve[k - 1].x, curve[k].y - curve[k - 1].y));
    }
    const auto gap = [](const Place& p, const Coordinate& q) { return std::hypot(p.x - q.x, p.y - q.y); };
    // The nearest of a list to each of another, looked for first beside the
    // one found for the one before (both run along the curve), then, when
    // that is not near enough, everywhere.
    const auto nearest = [](std::size_t count, std::size_t& from, Real enough, const auto& distance) {
        Real best = std::numeric_limits<Real>::infinity();
        const std::size_t low = from > 3 ? from - 3 : 0, high = std::min(count, from + 4);
        for (std::size_t i = low; i < high; ++i) {
            if (const Real d = distance(i); d < best) {
                best = d, from = i;
            }
        }
        if (best > enough) {
            for (std::size_t i = 0; i < count; ++i) {
                if (const Real d = distance(i); d < best) {
                    best = d, from = i;
                }
            }
        }
        return best;
    };
    std::size_t chord = 0;
    for (const Place& p : curve) {
        const Real d = nearest(points.size() - 1, chord, 0,
                               [&](std::size_t i) { return distanceToSegment(p, points[i], points[i + 1]); });
        result.furthestFromChords = std::max(result.furthestFromChords, d);
    }
    result.endsOff = std::max(gap(curve.front(), points.front()), gap(curve.back(), points.back()));
    std::size_t sample = 0;
    for (const Coordinate& q : points) {
        const Real d = nearest(curve.size(), sample, step, [&](std::size_t i) { return gap(curve[i], q); });
        result.furthestOffCurve = std::max(result.furthestOffCurve, d - step);
    }
    return result;
}

std::vector<Coordinate> coordinates(const std::vector<Place>& places) {
    std::vector<Coordinate> c;
    for (const Place& p : places) {
        c.push_back({static_cast<double>(p.x), static_cast<double>(p.y), 0.0});
    }
    return c;
}

// The knots of a spline on [0, 1] moved to where the file may put them: as
// they are, near the lowest or the highest number, or across the whole
// range; each rounded to a double, which the evaluator takes as written.
std::vector<double> placedKnots(const std::vector<Real>& unitKnots, int where) {
    std::vector<double> knots;
    for (const Real t : unitKnots) {
        switch (where) {
        case 0: knots.push_back(static_cast<double>(t)); break;
        case 1: knots.push_back(static_cast<double>(-1.5e308L + t * 1e307L)); break;
        case 2: knots.push_back(static_cast<double>(1.4e308L + t * 1e307L)); break;
        default: knots.push_back(static_cast<double>(-1.5e308L + t * 3e308L)); break;
        }
    }
    return knots;
}

Groups controlSplineGroups(const ControlSpline& s, bool rational) {
    Groups groups{{72, "4"},
                  {94, std::to_string(s.degree)},
                  {73, rational ? "1" : "0"},
                  {74, "0"},
                  {95, std::to_string(s.knots.size())},
                  {96, std::to_string(s.control.size())}};
    for (const double k : s.knots) {
        groups.push_back({40, written(k)});
    }
    for (std::size_t i = 0; i < s.control.size(); ++i) {
        groups.insert(groups.end(), {{10, written(static_cast<double>(s.control[i].x))},
                                     {20, written(static_cast<double>(s.control[i].y))}});
        if (rational) {
            groups.push_back({42, written(s.weights[i])});
        }
    }
    return groups;
}

// The bottom and sides of a 10 by 5 rectangle, whose top the edge runs along
// from (10, 5) to (0, 5).
Groups rectangleUnder(const Groups& top) {
    Groups loop = top;
    const Groups rest = DXFLoopEdges::groupsOf({DXFLoopEdges::lineEdge({0, 5}, {0, 0}),
                                                DXFLoopEdges::lineEdge({0, 0}, {10, 0}),
                                                DXFLoopEdges::lineEdge({10, 0}, {10, 5})});
    loop.insert(loop.end(), rest.begin(), rest.end());
    return loop;
}

// The area under the curve from (10, 5) to (0, 5) and above the rectangle's
// bottom: x dy - y dx along the curve by five-point Gauss-Legendre over 400
// pieces, each derivative by central differences, then along the sides and
// the bottom, which add 50.
Real areaUnder(const std::function<Place(Real)>& at, Real first, Real last) {
    static constexpr Real nodes[] = {-0.9061798459386640L, -0.5384693101056831L, 0.0L, 0.5384693101056831L,
                                     0.9061798459386640L};
    static constexpr Real weights[] = {0.2369268850561891L, 0.4786286704993665L, 0.5688888888888889L,
                                       0.4786286704993665L, 0.2369268850561891L};
    constexpr int pieces = 400;
    const Real step = (last - first) / pieces, h = step * 1e-6L;
    Real twice = 0;
    for (int k = 0; k < pieces; ++k) {
        for (int n = 0; n < 5; ++n) {
            const Real u = first + step * (k + 0.5L + 0.5L * nodes[n]);
            const Place p = at(u), before = at(u - h), after = at(u + h);
            const Real dx = (after.x - before.x) / (2 * h), dy = (after.y - before.y) / (2 * h);
            twice += 0.5L * step * weights[n] * (p.x * dy - p.y * dx);
        }
    }
    // Counter-clockwise the curve runs from (10, 5) to (0, 5); the rest of the
    // way round adds twice 25.
    return twice / 2 + 25;
}

} // namespace DXFSplineEdges

TEST(DXFSplineEdges, RandomControlSplinesAreFollowedWithinTheSagWhateverTheirDegreeAndKnots) {
    using namespace DXFSplineEdges;
    constexpr unsigned seed = 9701;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int c = 0; c < 120; ++c) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", spline " + std::to_string(c));
        ControlSpline s;
        // Low degrees mostly, up to the highest followed.
        s.degree = c % 3 == 0 ? pick(9, mostSplineDegree) : pick(1, 8);
        const auto p = static_cast<std::size_t>(s.degree);
        const std::size_t n = p + 1 + static_cast<std::size_t>(pick(0, 6));
        const bool rational = unit(random) < 0.4;
        for (std::size_t i = 0; i < n; ++i) {
            // Points that double back on themselves now and then: folds.
            s.control.push_back({20 * unit(random) - 10, 20 * unit(random) - 10});
            s.weights.push_back(rational ? 0.3 + 2.7 * unit(random) : 1.0);
        }
        // Clamped or not, inner knots repeated now and then.
        std::vector<Real> unitKnots;
        const bool clamped = unit(random) < 0.5;
        Real t = 0;
        for (std::size_t i = 0; i < n + p + 1; ++i) {
            const bool end = clamped && (i <= p || i >= n);
            if (i > 0 && !(end && i <= p) && !(end && i > n) && unit(random) > 0.15) {
                t += 0.2 + unit(random);
            }
            unitKnots.push_back(t);
        }
        for (Real& k : unitKnots) {
            k /= t;
        }
        s.knots = placedKnots(unitKnots, pick(0, 3));
        if (!(s.knots[n] > s.knots[p])) {
            continue; // no span of some length: no curve
        }
        DXFEntity::Spline edge{"L", {}, coordinates(s.control), s.knots, DXFSplineOptions(rational ? 4 : 0),
                               s.degree, rational ? s.weights : std::vector<double>{}};
        const double sag = 0.001 + 0.05 * unit(random);
        const auto points = splinePoints(edge, sag);
        ASSERT_TRUE(points.has_value());
        const Following f = following([&](Real u) { return s.at(u); }, s.first(), s.last(), *points);
        EXPECT_LE(f.furthestFromChords, sag * (1 + 1e-9) + 1e-9) << "degree " << s.degree;
        EXPECT_LE(f.endsOff, 1e-9);
        EXPECT_LE(f.furthestOffCurve, 1e-9);
    }
}

TEST(DXFSplineEdges, FitPointsAreFollowedWithTheirTangentsWithinTheSag) {
    using namespace DXFSplineEdges;
    constexpr unsigned seed = 9702;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int c = 0; c < 80; ++c) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", spline " + std::to_string(c));
        FitSpline s;
        const int count = 2 + static_cast<int>(unit(random) * 7);
        for (int i = 0; i < count; ++i) {
            // Written as the file holds them, so that both read the same.
            s.points.push_back({std::stod(written(20 * unit(random) - 10)), std::stod(written(20 * unit(random) - 10))});
        }
        // Tangents at neither end, one or both, of any length.
        const auto tangent = [&]() -> std::optional<Place> {
            if (unit(random) < 0.3) {
                return std::nullopt;
            }
            const double angle = 2 * DXFLoopEdges::halfTurn * unit(random), length = 0.01 + 100 * unit(random);
            return Place{std::stod(written(length * std::cos(angle))), std::stod(written(length * std::sin(angle)))};
        };
        s.startTangent = tangent();
        s.endTangent = tangent();
        s.prepare();
        DXFEntity::Spline edge{"L", coordinates(s.points), {}, {}, DXFSplineOptions(0), 3, {}};
        if (s.startTangent) {
            edge.startTangent = Coordinate{static_cast<double>(s.startTangent->x), static_cast<double>(s.startTangent->y), 0.0};
        }
        if (s.endTangent) {
            edge.endTangent = Coordinate{static_cast<double>(s.endTangent->x), static_cast<double>(s.endTangent->y), 0.0};
        }
        const double sag = 0.001 + 0.05 * unit(random);
        const auto points = splinePoints(edge, sag);
        ASSERT_TRUE(points.has_value());
        const Following f = following([&](Real u) { return s.at(u); }, s.first(), s.last(), *points);
        EXPECT_LE(f.furthestFromChords, sag * (1 + 1e-9) + 1e-9);
        EXPECT_LE(f.endsOff, 1e-9);
        EXPECT_LE(f.furthestOffCurve, 1e-9);
    }
}

TEST(DXFSplineEdges, ABentTipIsReachedWithinTheSag) {
    using namespace DXFSplineEdges;
    // A quadratic folded back on itself: its tip, at (5, 0.2), lies between
    // the quarter points of the one piece it is.
    ControlSpline s{2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {10, 0.2}, {0, 0.4}}, {1, 1, 1}};
    DXFEntity::Spline edge{"L", {}, coordinates(s.control), s.knots, DXFSplineOptions(0), 2, {}};
    for (const double sag : {0.001, hatchArcChordSag}) {
        const auto points = splinePoints(edge, sag);
        ASSERT_TRUE(points.has_value());
        const Following f = following([&](Real u) { return s.at(u); }, s.first(), s.last(), *points, 20000);
        EXPECT_LE(f.furthestFromChords, sag * (1 + 1e-9)) << sag;
    }
}

TEST(DXFSplineEdges, RectanglesWithASplineTopFillTheAreaItsCurveEncloses) {
    using namespace DXFSplineEdges;
    // Fit points (10, 5), (5, 6), (0, 5): without tangents the cubic has no
    // bend at its ends (56.25); leaving straight up and arriving straight
    // down it bulges further (60.32).
    const Groups fitPoints{{72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "0"}, {96, "0"}, {97, "3"},
                           {11, "10"}, {21, "5"}, {11, "5"}, {21, "6"}, {11, "0"}, {21, "5"}};
    Groups withTangents = fitPoints;
    withTangents.insert(withTangents.end(), {{12, "0"}, {22, "1"}, {13, "0"}, {23, "-3"}});
    FitSpline natural{{{10, 5}, {5, 6}, {0, 5}}, std::nullopt, std::nullopt, {}, {}, {}};
    natural.prepare();
    FitSpline tangent{{{10, 5}, {5, 6}, {0, 5}}, Place{0, 1}, Place{0, -3}, {}, {}, {}};
    tangent.prepare();

    // Clamped tops of degree 16 and the highest followed over (10, 5) to (0, 5),
    // one over knots near the lowest number.
    const auto bezierTop = [](int degree, int where) {
        ControlSpline s;
        s.degree = degree;
        std::vector<Real> unitKnots;
        for (int i = 0; i <= degree; ++i) {
            const Real t = static_cast<Real>(i) / degree;
            s.control.push_back({10 - 10 * t, 5 + (i == 0 || i == degree ? 0 : 4 + 2 * std::sin(7.0L * t))});
            s.weights.push_back(1);
        }
        unitKnots.assign(static_cast<std::size_t>(degree) + 1, 0);
        unitKnots.insert(unitKnots.end(), static_cast<std::size_t>(degree) + 1, 1);
        s.knots = placedKnots(unitKnots, where);
        return s;
    };
    const ControlSpline sixteen = bezierTop(16, 0), highest = bezierTop(mostSplineDegree, 0),
                        lowKnots = bezierTop(16, 1);

    struct Case {
        const char* name;
        Groups top;
        Real area;
    };
    const Case cases[] = {
        {"fit points", fitPoints, areaUnder([&](Real u) { return natural.at(u); }, natural.first(), natural.last())},
        {"fit points and tangents", withTangents,
         areaUnder([&](Real u) { return tangent.at(u); }, tangent.first(), tangent.last())},
        {"degree 16", controlSplineGroups(sixteen, false),
         areaUnder([&](Real u) { return sixteen.at(u); }, sixteen.first(), sixteen.last())},
        {"the highest degree", controlSplineGroups(highest, false),
         areaUnder([&](Real u) { return highest.at(u); }, highest.first(), highest.last())},
        {"knots near the lowest number", controlSplineGroups(lowKnots, false),
         areaUnder([&](Real u) { return lowKnots.at(u); }, lowKnots.first(), lowKnots.last())},
    };
    EXPECT_NEAR(static_cast<double>(cases[0].area), 56.25, 1e-6);
    EXPECT_NEAR(static_cast<double>(cases[1].area), 60.3243, 1e-4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> areas = filledAreaOfEachLayer(hatchOf("H", {rectangleUnder(c.top)}));
        ASSERT_EQ(areas.size(), 1u);
        // The chords lie inside the curve, at most the sag from it along its
        // length (under 40).
        EXPECT_LE(areas.front(), static_cast<double>(c.area) + 1e-6);
        EXPECT_GE(areas.front(), static_cast<double>(c.area) - 40 * hatchArcChordSag);
    }
}

TEST(DXFSplineEdges, ASplineAboveTheHighestDegreeIsBridgedAndToldSo) {
    using namespace DXFSplineEdges;
    const int degree = mostSplineDegree + 1;
    ControlSpline s;
    s.degree = degree;
    for (int i = 0; i <= degree; ++i) {
        s.control.push_back({10.0L - 10.0L * i / degree, i == 0 || i == degree ? 5.0L : 8.0L});
        s.weights.push_back(1);
    }
    s.knots.assign(static_cast<std::size_t>(degree) + 1, 0.0);
    s.knots.insert(s.knots.end(), static_cast<std::size_t>(degree) + 1, 1.0);
    const auto state = readDXFDrawing(
        writeTemporaryFile("high-degree.dxf", entitiesSection(hatchOf("H", {rectangleUnder(controlSplineGroups(s, false))}))));
    ASSERT_TRUE(state.has_value());
    const std::string most = std::to_string(mostSplineDegree);
    EXPECT_EQ(state->notes,
              std::vector<std::string>{"1 hatch boundary spline edge is of degree " + std::to_string(degree) +
                                       ", above the highest followed (" + most +
                                       "): each loop was filled straight across the gap it leaves, from the end of "
                                       "the edge before it to the start of the edge after it"});
    ASSERT_EQ(state->layers().size(), 1u);
    const auto [polygons, slices] = polygonAndSliceAreas(state->layers().front().items);
    EXPECT_NEAR(polygons + slices, 50.0, 1e-9);
}
