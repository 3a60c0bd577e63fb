#pragma once
// Hatch boundary edges as a drawing writes them, for tests that build loops
// of lines and arcs and know their exact areas.

#include <cmath>
#include <string>
#include <vector>

#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"
#include "Zovudidova/NumberText.hpp"

namespace DXFLoopEdges {

using DXFTestSupport::Groups;

constexpr double halfTurn = 3.141592653589793; // pi

struct Place {
    double x, y;
};

// One edge of a loop as drawn: a line, or an arc counter-clockwise from its
// start angle to its end angle (degrees), as DXF writes arc edges.
struct Edge {
    bool isArc = false;
    Place from{}, to{};
    Place center{};
    double radius = 0.0, startDegrees = 0.0, endDegrees = 0.0;
};

inline Edge lineEdge(Place from, Place to) {
    return {false, from, to, {}, 0.0, 0.0, 0.0};
}

inline Place onCircle(Place c, double r, double degrees) {
    return {c.x + r * std::cos(degrees * halfTurn / 180), c.y + r * std::sin(degrees * halfTurn / 180)};
}

// The arc about the centre from the start angle, sweeping the signed angle
// (degrees; negative turns clockwise), stored counter-clockwise.
inline Edge arcEdge(Place c, double r, double startDegrees, double sweepDegrees) {
    const double low = sweepDegrees > 0 ? startDegrees : startDegrees + sweepDegrees;
    return {true, onCircle(c, r, startDegrees), onCircle(c, r, startDegrees + sweepDegrees), c, r, low,
            low + std::fabs(sweepDegrees)};
}

inline double segmentArea(double r, double sweepDegrees) {
    const double phi = std::fabs(sweepDegrees) * halfTurn / 180;
    return 0.5 * r * r * (phi - std::sin(phi));
}

// A number as the file holds it: every digit, so that the loop read is the
// loop drawn.
inline std::string written(double value) {
    return Zovudidova::formatDouble(value);
}

// The edges' groups; arcs written counter-clockwise (73 = 1), or, with
// clockwise, as a clockwise edge over the same stretch of circle (73 = 0,
// its angles taken from 360 degrees).
inline Groups groupsOf(const std::vector<Edge>& loop, bool clockwise = false) {
    Groups groups;
    for (const Edge& e : loop) {
        if (e.isArc) {
            groups.insert(groups.end(), {{72, "2"}, {10, written(e.center.x)}, {20, written(e.center.y)},
                                         {40, written(e.radius)}, {50, written(clockwise ? 360 - e.endDegrees : e.startDegrees)},
                                         {51, written(clockwise ? 360 - e.startDegrees : e.endDegrees)},
                                         {73, clockwise ? "0" : "1"}});
        } else {
            groups.insert(groups.end(), {{72, "1"}, {10, written(e.from.x)}, {20, written(e.from.y)},
                                         {11, written(e.to.x)}, {21, written(e.to.y)}});
        }
    }
    return groups;
}

} // namespace DXFLoopEdges
