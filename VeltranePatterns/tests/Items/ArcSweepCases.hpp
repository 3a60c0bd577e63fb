#pragma once
// Arcs and how far each turns, for every test of a place that takes an arc's
// sweep (its length, its drawing): modulo a turn in its direction, clockwise
// towards larger angles, equal angles or whole turns apart one whole turn.

#include <numbers>
#include <string>
#include <vector>

#include "VeltranePatterns/Source/Items/RotationalDirection.hpp"
#include "Zovudidova/Quantity.hpp"

namespace VeltranePatterns::ArcSweepTables {

struct ArcSweepCase {
    Zovudidova::Angle start;
    Zovudidova::Angle end;
    RotationalDirection direction;
    // Radians, positive: how far the arc turns in its direction.
    double sweep;

    double signedSweep() const { return direction == RotationalDirection::clockwise ? sweep : -sweep; }
    std::string name() const {
        return start.description() + " to " + end.description() +
               (direction == RotationalDirection::clockwise ? " clockwise" : " counter-clockwise");
    }
};

inline std::vector<ArcSweepCase> arcSweepCases() {
    using Zovudidova::degrees;
    using Zovudidova::radians;
    constexpr double pi = std::numbers::pi;
    constexpr auto cw = RotationalDirection::clockwise;
    constexpr auto ccw = RotationalDirection::counterClockwise;
    return {
        {degrees(0), degrees(90), cw, pi / 2},
        {degrees(0), degrees(90), ccw, 3 * pi / 2},
        {degrees(350), degrees(10), cw, pi / 9},
        {degrees(350), degrees(10), ccw, 17 * pi / 9},
        {degrees(-90), degrees(0), cw, pi / 2},
        {degrees(-90), degrees(0), ccw, 3 * pi / 2},
        {degrees(0), degrees(-180), cw, pi},
        {radians(-pi / 2), radians(pi), ccw, pi / 2},
        {degrees(450), degrees(720), cw, 3 * pi / 2},
        {degrees(45), degrees(45), cw, 2 * pi},
        {degrees(45), degrees(45), ccw, 2 * pi},
        {degrees(0), degrees(360), cw, 2 * pi},
        {degrees(0), degrees(360), ccw, 2 * pi},
        {degrees(0), degrees(720), cw, 2 * pi},
        {degrees(-90), degrees(630), ccw, 2 * pi},
        {radians(1), radians(1 + 2 * pi), ccw, 2 * pi},
        {radians(5), radians(5 + 2 * pi - 1e-15), cw, 2 * pi - 1e-15},
        {degrees(0.001), degrees(0), cw, 2 * pi - 0.001 * pi / 180},
        {degrees(0.0001), degrees(0), cw, 2 * pi - 0.0001 * pi / 180},
        {degrees(0.0001), degrees(0), ccw, 0.0001 * pi / 180},
        {degrees(0), degrees(400), cw, 40 * pi / 180},
        {degrees(0), radians(pi), cw, pi}, // read in the start angle's unit
    };
}

} // namespace VeltranePatterns::ArcSweepTables
