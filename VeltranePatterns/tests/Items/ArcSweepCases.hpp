#pragma once
// Arcs and how far each turns, for every test of a place that takes an arc's
// sweep (its length, its drawing): modulo a turn in its direction, clockwise
// towards larger angles, equal angles or whole turns apart one whole turn,
// also when the angles are written in decimals that binary doubles cannot
// hold exactly (622.09 - 262.09 is 360.00000000000006).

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
        // Whole turns apart in decimals, either way and in either unit.
        {degrees(262.09), degrees(622.09), cw, 2 * pi},
        {degrees(262.09), degrees(622.09), ccw, 2 * pi},
        {degrees(255.06), degrees(615.06), ccw, 2 * pi},
        {degrees(-359.8), degrees(-719.8), cw, 2 * pi},
        {degrees(-359.8), degrees(-719.8), ccw, 2 * pi},
        {degrees(0.7), degrees(1080.7), cw, 2 * pi},
        {radians(0.1), radians(6.3831853071795865), cw, 2 * pi}, // 0.1 + 2 pi
        {radians(0.1), radians(6.3831853071795865), ccw, 2 * pi},
        {radians(-1.25), radians(-13.816370614359173), cw, 2 * pi},  // -1.25 - 4 pi
        {degrees(262.09), radians(10.857518743731525), cw, 2 * pi},  // 622.09 degrees
        {radians(4.5743334365519384), degrees(622.09), ccw, 2 * pi}, // 262.09 degrees
        // A hundredth of a degree off whole turns is no whole turn.
        {degrees(262.09), degrees(622.1), cw, 0.01 * pi / 180},
        {degrees(262.09), degrees(622.08), cw, 359.99 * pi / 180},
        {degrees(-359.8), degrees(-719.81), ccw, 0.01 * pi / 180},
    };
}

} // namespace VeltranePatterns::ArcSweepTables
