#pragma once
// Seeded random outlines for the tests that compare a quick check of an
// outline with the slow one it stands for: corners round a centre, and a
// corner moved to a given distance off the chord of its neighbours.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"

namespace VeltranePatterns::RandomRoundOutlines {

struct Shape {
    int corners = 3;
    // The radius of a convex outline; others draw each corner's between
    // least and least + 1 times it.
    double size = 1.0;
    bool convex = true;
    double least = 0.3;
    // The y of each corner is squashed toward the centre's by this.
    double squash = 1.0;
};

// Corners counter-clockwise round a centre within a thousand of the origin,
// each turned by up to 0.3 of its share of the turn.
inline std::vector<Coordinate> roundOutline(std::mt19937& random, const Shape& shape) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Coordinate at{(unit(random) - 0.5) * 1e3, (unit(random) - 0.5) * 1e3, 0.0};
    std::vector<Coordinate> outline;
    for (int k = 0; k < shape.corners; ++k) {
        const double angle = 2.0 * std::numbers::pi * (k + 0.3 * unit(random)) / shape.corners;
        const double radius = shape.size * (shape.convex ? 1.0 : shape.least + unit(random));
        outline.push_back({at.x + radius * std::cos(angle), at.y + shape.squash * radius * std::sin(angle), 0.0});
    }
    return outline;
}

// Moves corner k to the middle of its neighbours' chord and then off it by
// off, to the left of the chord (inward on a counter-clockwise outline).
inline void moveOffChord(std::vector<Coordinate>& outline, std::size_t k, double off) {
    const std::size_t n = outline.size();
    const Coordinate& a = outline[(k + n - 1) % n];
    const Coordinate& b = outline[(k + 1) % n];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length > 0.0) {
        outline[k] = {(a.x + b.x) / 2 - dy / length * off, (a.y + b.y) / 2 + dx / length * off, 0.0};
    }
}

} // namespace VeltranePatterns::RandomRoundOutlines
