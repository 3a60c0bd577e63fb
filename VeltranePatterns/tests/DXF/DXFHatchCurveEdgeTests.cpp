// Hatch loops bounded by lines, circular arcs, ellipse arcs and splines fill
// the area their curves enclose, within the half micron the curves are
// followed in, whichever way each edge is written. The areas are worked out
// by Green's theorem, integrated over each curve's own equation with its
// derivative, not from the points the import follows it by.

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/BulgeArcs.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemAreas.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFLoopEdges.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace DXFHatchCurveEdges {

using DXFLoopEdges::halfTurn;
using DXFLoopEdges::Place;
using DXFLoopEdges::written;

// One edge of a loop: its point and derivative at each parameter, run from
// the first parameter to the second along the loop, and its groups as the
// file writes it.
struct Curve {
    std::function<Place(double)> at;
    std::function<Place(double)> derivative;
    double from = 0.0, to = 1.0;
    Groups groups;
};

// Twice the signed area that the curve sweeps about the origin, x dy - y dx
// integrated by eight-point Gauss-Legendre over many pieces, and its length.
struct Swept {
    double twiceArea = 0.0;
    double length = 0.0;
};

Swept swept(const Curve& curve) {
    static constexpr double nodes[] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                                       -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                                       0.7966664774136267,  0.9602898564975363};
    static constexpr double weights[] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                         0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                         0.2223810344533745, 0.1012285362903763};
    constexpr int pieces = 64;
    Swept total;
    const double step = (curve.to - curve.from) / pieces;
    for (int k = 0; k < pieces; ++k) {
        const double middle = curve.from + step * (k + 0.5);
        for (int n = 0; n < 8; ++n) {
            const double t = middle + 0.5 * step * nodes[n];
            const Place p = curve.at(t), d = curve.derivative(t);
            total.twiceArea += 0.5 * step * weights[n] * (p.x * d.y - p.y * d.x);
            total.length += 0.5 * std::fabs(step) * weights[n] * std::hypot(d.x, d.y);
        }
    }
    return total;
}

Curve line(Place a, Place b, bool writtenBackwards) {
    const Place from = writtenBackwards ? b : a, to = writtenBackwards ? a : b;
    return {
        [=](double t) {
            return Place{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        },
        [=](double) {
            return Place{b.x - a.x, b.y - a.y};
        },
        0.0,
        1.0,
        {{72, "1"}, {10, written(from.x)}, {20, written(from.y)}, {11, written(to.x)}, {21, written(to.y)}}};
}

// The centre of the circle through the two places on which the arc from the
// first to the second turns counter-clockwise by the sweep (radians, below a
// half turn): it bulges to the right of the way from the first to the second.
Place centreTurningLeft(Place a, Place b, double sweep) {
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double off = 0.5 * chord / std::tan(0.5 * sweep);
    return {(a.x + b.x) / 2 - off * (b.y - a.y) / chord, (a.y + b.y) / 2 + off * (b.x - a.x) / chord};
}

double degreesOf(double radians) {
    return radians * 180 / halfTurn;
}

// The angles written for an arc counter-clockwise from the first angle to the
// second (degrees), or for the same stretch written clockwise.
Groups arcAngles(double startDegrees, double endDegrees, bool clockwise) {
    if (clockwise) {
        return {{50, written(360 - endDegrees)}, {51, written(360 - startDegrees)}, {73, "0"}};
    }
    return {{50, written(startDegrees)}, {51, written(endDegrees)}, {73, "1"}};
}

// A circular arc from a to b bulging to the right by the sweep.
Curve circularArc(Place a, Place b, double sweep, bool clockwise) {
    const Place c = centreTurningLeft(a, b, sweep);
    const double r = std::hypot(a.x - c.x, a.y - c.y);
    const double t0 = std::atan2(a.y - c.y, a.x - c.x);
    Curve curve{[=](double t) {
                    return Place{c.x + r * std::cos(t), c.y + r * std::sin(t)};
                },
                [=](double t) {
                    return Place{-r * std::sin(t), r * std::cos(t)};
                },
                t0,
                t0 + sweep,
                {{72, "2"}, {10, written(c.x)}, {20, written(c.y)}, {40, written(r)}}};
    const Groups angles = arcAngles(degreesOf(t0), degreesOf(t0 + sweep), clockwise);
    curve.groups.insert(curve.groups.end(), angles.begin(), angles.end());
    return curve;
}

// An ellipse arc from a to b: the major axis at the direction, the minor the
// ratio of it. Seen with the minor axis stretched to the major one, the arc
// is a circular one bulging right by the sweep.
Curve ellipseArc(Place a, Place b, double direction, double ratio, double sweep, bool clockwise) {
    const Place u{std::cos(direction), std::sin(direction)}, v{-u.y, u.x};
    const auto unstretched = [&](Place p) {
        return Place{p.x * u.x + p.y * u.y, (p.x * v.x + p.y * v.y) / ratio};
    };
    const Place a1 = unstretched(a), b1 = unstretched(b);
    const Place c1 = centreTurningLeft(a1, b1, sweep);
    const double major = std::hypot(a1.x - c1.x, a1.y - c1.y);
    const Place c{c1.x * u.x + ratio * c1.y * v.x, c1.x * u.y + ratio * c1.y * v.y};
    const double t0 = std::atan2(a1.y - c1.y, a1.x - c1.x);
    const Place big{major * u.x, major * u.y}, small{ratio * major * v.x, ratio * major * v.y};
    Curve curve{[=](double t) {
                    return Place{c.x + big.x * std::cos(t) + small.x * std::sin(t),
                                 c.y + big.y * std::cos(t) + small.y * std::sin(t)};
                },
                [=](double t) {
                    return Place{-big.x * std::sin(t) + small.x * std::cos(t),
                                 -big.y * std::sin(t) + small.y * std::cos(t)};
                },
                t0,
                t0 + sweep,
                {{72, "3"},
                 {10, written(c.x)},
                 {20, written(c.y)},
                 {11, written(big.x)},
                 {21, written(big.y)},
                 {40, written(ratio)}}};
    // The file gives the angles of the ends seen from the centre, from the
    // major axis.
    const auto angleOf = [&](double t) { return degreesOf(std::atan2(ratio * std::sin(t), std::cos(t))); };
    double start = angleOf(t0), end = angleOf(t0 + sweep);
    if (end < start) {
        end += 360;
    }
    const Groups angles = arcAngles(start, end, clockwise);
    curve.groups.insert(curve.groups.end(), angles.begin(), angles.end());
    return curve;
}

// A rational B-spline evaluated by the Cox-de Boor recursion of its basis
// functions, with the derivative of each.
struct BasisSpline {
    int degree;
    std::vector<double> knots;
    std::vector<Place> control;
    std::vector<double> weights;

    // N_{i,p}(u) and its derivative, the spans half open on the right.
    std::pair<double, double> basis(std::size_t i, int p, double u) const {
        if (p == 0) {
            return {knots[i] <= u && u < knots[i + 1] ? 1.0 : 0.0, 0.0};
        }
        double value = 0.0, slope = 0.0;
        const double left = knots[i + p] - knots[i], right = knots[i + p + 1] - knots[i + 1];
        const auto [n0, d0] = basis(i, p - 1, u);
        const auto [n1, d1] = basis(i + 1, p - 1, u);
        if (left > 0) {
            value += (u - knots[i]) / left * n0;
            slope += p / left * n0;
        }
        if (right > 0) {
            value += (knots[i + p + 1] - u) / right * n1;
            slope -= p / right * n1;
        }
        return {value, slope};
    }

    std::pair<Place, Place> pointAndDerivative(double u) const {
        double x = 0, y = 0, w = 0, dx = 0, dy = 0, dw = 0;
        for (std::size_t i = 0; i < control.size(); ++i) {
            const auto [n, d] = basis(i, degree, u);
            x += n * weights[i] * control[i].x, y += n * weights[i] * control[i].y, w += n * weights[i];
            dx += d * weights[i] * control[i].x, dy += d * weights[i] * control[i].y, dw += d * weights[i];
        }
        return {{x / w, y / w}, {(dx * w - x * dw) / (w * w), (dy * w - y * dw) / (w * w)}};
    }
};

// A clamped spline from a to b whose inner control points lie along the
// chord and to its right, written either way round.
Curve spline(std::mt19937& random, Place a, Place b, bool writtenBackwards) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int degree = 2 + static_cast<int>(unit(random) * 2);
    const int inner = degree - 1 + static_cast<int>(unit(random) * 4);
    const bool rational = unit(random) < 0.5;
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const Place right{(b.y - a.y) / chord, -(b.x - a.x) / chord};
    BasisSpline s{degree, {}, {a}, {1.0}};
    for (int k = 1; k <= inner; ++k) {
        const double along = static_cast<double>(k) / (inner + 1), off = unit(random) * 0.3 * chord;
        s.control.push_back(
            {a.x + (b.x - a.x) * along + right.x * off, a.y + (b.y - a.y) * along + right.y * off});
        s.weights.push_back(rational ? 0.5 + 1.5 * unit(random) : 1.0);
    }
    s.control.push_back(b);
    s.weights.push_back(1.0);
    // Knots over an interval of the spline's own, not 0 to 1.
    const double low = 10 * unit(random), span = 0.5 + 5 * unit(random);
    const int innerKnots = static_cast<int>(s.control.size()) - degree - 1;
    s.knots.assign(degree + 1, low);
    for (int k = 1; k <= innerKnots; ++k) {
        s.knots.push_back(low + span * k / (innerKnots + 1));
    }
    s.knots.insert(s.knots.end(), degree + 1, low + span);

    // What the file holds: reversed, the control points and weights run the
    // other way and the knots are mirrored in their interval.
    BasisSpline file = s;
    if (writtenBackwards) {
        std::reverse(file.control.begin(), file.control.end());
        std::reverse(file.weights.begin(), file.weights.end());
        std::reverse(file.knots.begin(), file.knots.end());
        for (double& k : file.knots) {
            k = 2 * low + span - k;
        }
    }
    Groups groups{{72, "4"},
                  {94, std::to_string(degree)},
                  {73, rational ? "1" : "0"},
                  {74, "0"},
                  {95, std::to_string(file.knots.size())},
                  {96, std::to_string(file.control.size())}};
    for (const double k : file.knots) {
        groups.push_back({40, written(k)});
    }
    for (std::size_t i = 0; i < file.control.size(); ++i) {
        groups.insert(groups.end(), {{10, written(file.control[i].x)}, {20, written(file.control[i].y)}});
        if (rational) {
            groups.push_back({42, written(file.weights[i])});
        }
    }
    if (unit(random) < 0.5) {
        groups.push_back({97, "0"}); // a newer file's count of fit points
    }
    // Just inside the last knot: the basis is half open.
    const double end = low + span * (1 - 1e-15);
    return {[s](double u) { return s.pointAndDerivative(u).first; },
            [s](double u) { return s.pointAndDerivative(u).second; }, low, end, std::move(groups)};
}

struct CurvedLoop {
    std::vector<Curve> edges;
    double area = 0.0;
    double length = 0.0;
};

// A loop round a random centre through three to seven corners, each side a
// line, a circular arc, an ellipse arc or a spline bulging outward, each
// written either way round, the loop from a random edge.
CurvedLoop randomCurvedLoop(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double low, double high) { return low + (high - low) * unit(random); };
    const Place o{between(-40, 40), between(-40, 40)};
    const int corners = 3 + static_cast<int>(unit(random) * 5);
    std::vector<Place> at;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * halfTurn * (i + between(-0.2, 0.2)) / corners;
        const double r = between(8, 30);
        at.push_back({o.x + r * std::cos(angle), o.y + r * std::sin(angle)});
    }
    CurvedLoop loop;
    for (int i = 0; i < corners; ++i) {
        const Place a = at[i], b = at[(i + 1) % corners];
        const bool backwards = unit(random) < 0.5;
        const double sweep = between(5, 90) * halfTurn / 180;
        switch (static_cast<int>(unit(random) * 4)) {
        case 0:
            loop.edges.push_back(line(a, b, backwards));
            break;
        case 1:
            loop.edges.push_back(circularArc(a, b, sweep, backwards));
            break;
        case 2:
            loop.edges.push_back(
                ellipseArc(a, b, between(0, 2 * halfTurn), between(0.3, 1.0), sweep, backwards));
            break;
        default:
            loop.edges.push_back(spline(random, a, b, backwards));
            break;
        }
        const Swept s = swept(loop.edges.back());
        loop.area += 0.5 * s.twiceArea;
        loop.length += s.length;
    }
    std::rotate(loop.edges.begin(), loop.edges.begin() + static_cast<std::ptrdiff_t>(unit(random) * corners),
                loop.edges.end());
    return loop;
}

Groups groupsOf(const std::vector<Curve>& edges) {
    Groups groups;
    for (const Curve& edge : edges) {
        groups.insert(groups.end(), edge.groups.begin(), edge.groups.end());
    }
    return groups;
}

} // namespace DXFHatchCurveEdges

TEST(DXFHatchCurveEdges, QuotedRectanglesWithACurvedTopFillTheirArea) {
    using namespace DXFHatchCurveEdges;
    // A 10 by 5 rectangle whose top runs back from (10, 5) to (0, 5) along
    // half an ellipse of semi-axes 5 and 2 (50 + 5 pi = 65.71), along a
    // quadratic spline through the control point (5, 8.15) (50 + 10 * 3.15 / 3
    // = 60.50), or along the cubic through fit points (10, 5), (5, 7), (0, 5).
    // An ellipse's chords enclose its area; those of a spline that bulges out
    // lie inside it, less than the sag along its length (some 12) from it.
    const Groups bottomAndSides = DXFLoopEdges::groupsOf({DXFLoopEdges::lineEdge({0, 5}, {0, 0}),
                                                          DXFLoopEdges::lineEdge({0, 0}, {10, 0}),
                                                          DXFLoopEdges::lineEdge({10, 0}, {10, 5})});
    const Groups ellipseTop{{72, "3"},   {10, "5"}, {20, "5"},   {11, "5"}, {21, "0"},
                            {40, "0.4"}, {50, "0"}, {51, "180"}, {73, "1"}};
    const Groups splineTop{{72, "4"},  {94, "2"}, {73, "0"}, {74, "0"},    {95, "6"}, {96, "3"},
                           {40, "0"},  {40, "0"}, {40, "0"}, {40, "1"},    {40, "1"}, {40, "1"},
                           {10, "10"}, {20, "5"}, {10, "5"}, {20, "8.15"}, {10, "0"}, {20, "5"}};
    // Without control points the spline runs through its fit points: over
    // the middle one its bend makes it higher than the parabola through
    // them, whose area is 50 + 2 * 10 / 3.
    const Groups fitTop{{72, "4"},  {94, "3"}, {73, "0"}, {74, "0"}, {95, "0"}, {96, "0"}, {97, "3"},
                        {11, "10"}, {21, "5"}, {11, "5"}, {21, "7"}, {11, "0"}, {21, "5"}};
    struct Case {
        const char* name;
        Groups top;
        double low, high;
    };
    const Case cases[] = {
        {"half an ellipse", ellipseTop, 50 + 5 * halfTurn - 1e-9, 50 + 5 * halfTurn + 1e-9},
        {"a quadratic spline", splineTop, 60.5 - 12 * hatchArcChordSag, 60.5 + 1e-9},
        {"a spline through fit points", fitTop, 50 + 20.0 / 3, 50 + 10 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Groups loop = c.top;
        loop.insert(loop.end(), bottomAndSides.begin(), bottomAndSides.end());
        const std::vector<double> areas = filledAreaOfEachLayer(hatchOf("H", {loop}));
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_GE(areas.front(), c.low);
        EXPECT_LE(areas.front(), c.high);
    }
}

TEST(DXFHatchCurveEdges, RandomLoopsOfEveryEdgeKindFillTheAreaTheyEnclose) {
    using namespace DXFHatchCurveEdges;
    std::mt19937 random(8801);
    constexpr int loops = 300;
    std::vector<CurvedLoop> drawn;
    Groups hatches;
    for (int i = 0; i < loops; ++i) {
        drawn.push_back(randomCurvedLoop(random));
        const Groups hatch = hatchOf("H" + std::to_string(i), {groupsOf(drawn.back().edges)});
        hatches.insert(hatches.end(), hatch.begin(), hatch.end());
    }
    const std::vector<double> areas = filledAreaOfEachLayer(hatches);
    ASSERT_EQ(areas.size(), drawn.size());
    for (int i = 0; i < loops; ++i) {
        SCOPED_TRACE("loop " + std::to_string(i));
        // Each curve is followed within the sag: the area differs by at most
        // the sag along the loop's length.
        EXPECT_NEAR(areas[i], drawn[i].area, drawn[i].length * hatchArcChordSag + 1e-9 * drawn[i].area);
    }
}

// An ellipse edge takes its sweep by the items' one rule, as an arc edge
// does: angles 370 degrees apart sweep 10 (a segment of 0.01106 mm² of a
// circle of 5 mm closed by its chord), angles 360 apart a whole turn (the
// disc, 78.54 mm²).
TEST(DXFHatchCurveEdges, EllipseEdgesSweepByTheOneRuleAsArcEdgesDo) {
    using namespace DXFHatchCurveEdges;
    const auto chordBack = [](double fromDegrees, double toDegrees) {
        const double a = fromDegrees * halfTurn / 180, b = toDegrees * halfTurn / 180;
        return Groups{{72, "1"},
                      {10, written(5 * std::cos(a))},
                      {20, written(5 * std::sin(a))},
                      {11, written(5 * std::cos(b))},
                      {21, written(5 * std::sin(b))}};
    };
    const Groups ellipseStart{{72, "3"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}, {40, "1"}};
    const Groups arcStart{{72, "2"}, {10, "0"}, {20, "0"}, {40, "5"}};
    const double segment = 0.5 * 25 * (10 * halfTurn / 180 - std::sin(10 * halfTurn / 180));
    const double disc = 25 * halfTurn;
    struct Case {
        const char* name;
        Groups edge;
        double start, end;
        double area;
    };
    const Case cases[] = {
        {"ellipse edge 10 to 380 degrees", ellipseStart, 10, 380, segment},
        {"arc edge 10 to 380 degrees", arcStart, 10, 380, segment},
        {"ellipse edge 10 to 370 degrees", ellipseStart, 10, 370, disc},
        {"arc edge 10 to 370 degrees", arcStart, 10, 370, disc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Groups loop = c.edge;
        loop.insert(loop.end(), {{50, written(c.start)}, {51, written(c.end)}, {73, "1"}});
        if (c.area == segment) {
            const Groups chord = chordBack(c.end, c.start);
            loop.insert(loop.end(), chord.begin(), chord.end());
        }
        const std::vector<double> areas = filledAreaOfEachLayer(hatchOf("H", {loop}));
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_NEAR(areas.front(), c.area, 1e-3 * c.area);
    }
}
