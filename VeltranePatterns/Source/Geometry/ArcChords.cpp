#include "VeltranePatterns/Source/Geometry/ArcChords.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VeltranePatterns {

double largestArcStepWithinSag(double radius, double sag) {
    if (radius <= sag) {
        return std::numbers::pi;
    }
    return 2.0 * std::acos(1.0 - sag / radius);
}

std::size_t arcChordCount(double sweepRadians, double radius, double sag, std::size_t mostChords) {
    const double turn = std::fabs(sweepRadians);
    const double size = std::fabs(radius);
    const double most = static_cast<double>(std::max<std::size_t>(mostChords, 1));
    if (!std::isfinite(turn) || !std::isfinite(size) || !(turn > 0.0) || !(size > 0.0) || !(sag > 0.0)) {
        return 1;
    }
    const double count = std::ceil(turn / largestArcStepWithinSag(size, sag));
    // Also catches a step that rounds to 0 for a radius far above the sag.
    return static_cast<std::size_t>(std::clamp(std::isfinite(count) ? count : most, 1.0, most));
}

namespace {

// The scale of the inner points for chords of equal steps over the sweep that
// keep the arc's area: seen from the centre, the two end chords span
// triangles of r x ρ sin θ / 2, the n - 2 others of ρ² sin θ / 2, and together
// they make the sector's r² φ / 2. With x = ρ / r that is
// (n - 2) sin θ x² / 2 + sin θ x - φ / 2 = 0, solved in the form that does not
// lose digits for small steps.
double areaKeepingScale(double turn, std::size_t count) {
    const double n = static_cast<double>(count);
    const double sine = std::sin(turn / n);
    if (count < 2 || !(sine > 0.0)) {
        return 1.0;
    }
    return turn / (sine + std::sqrt(sine * sine + (n - 2.0) * sine * turn));
}

// The farthest the chords stray from an arc of the size r, the points between
// the ends on the radius ρ = x r: those points stand out by ρ - r; a chord
// between two of them comes within ρ cos(θ / 2) of the centre at its middle,
// and a chord from an end (at r) to the next point (at ρ, θ on) at the foot
// of the perpendicular from the centre, r ρ sin θ / L for its length L.
// Written in forms that keep their digits where r and ρ nearly agree:
// r - ρ cos θ = (r - ρ) + 2 ρ sin²(θ / 2), L² = (ρ - r)² + 4 r ρ sin²(θ / 2),
// and r - r ρ sin θ / L = r (r - ρ cos θ)² / (L (L + ρ sin θ)).
double chordStray(double turn, double size, const OutlineArcChords& chords) {
    const double step = turn / static_cast<double>(chords.count);
    const double inner = size * chords.innerRadiusScale;
    const auto squaredSine = [](double angle) { return std::sin(angle) * std::sin(angle); };
    if (chords.count < 2) {
        return 2.0 * size * squaredSine(0.25 * step);
    }
    double stray = inner - size;
    const double across = (size - inner) + 2.0 * inner * squaredSine(0.5 * step);
    const double endChord = std::sqrt((inner - size) * (inner - size) + 4.0 * size * inner * squaredSine(0.5 * step));
    // The foot lies on the end chord where it is at most the chord's length from the end.
    if (across > 0.0 && endChord > 0.0 && size * across <= endChord * endChord) {
        stray = std::max(stray, size * across * across / (endChord * (endChord + inner * std::sin(step))));
    }
    if (chords.count > 2) {
        stray = std::max(stray, (size - inner) + 2.0 * inner * squaredSine(0.25 * step));
    }
    return stray;
}

} // namespace

OutlineArcChords outlineArcChords(double sweepRadians, double radius, double sag, std::size_t mostChords) {
    const double turn = std::fabs(sweepRadians);
    const double size = std::fabs(radius);
    OutlineArcChords chords{arcChordCount(sweepRadians, radius, sag, mostChords), 1.0};
    if (!std::isfinite(turn) || !std::isfinite(size) || !(turn > 0.0) || !(size > 0.0) || mostChords < 2) {
        return chords;
    }
    // One chord within the sag would still cut off the arc's segment: two
    // keep its area, their middle point a little outside the arc.
    chords.count = std::max<std::size_t>(chords.count, 2);
    // The inner points stand out by (x - 1) r, about 2/3 of the chords' sag
    // for many chords but more for two or three: a chord more where needed.
    chords.innerRadiusScale = areaKeepingScale(turn, chords.count);
    while (chords.count < mostChords && (chords.innerRadiusScale - 1.0) * size > sag) {
        ++chords.count;
        chords.innerRadiusScale = areaKeepingScale(turn, chords.count);
    }
    if (chords.count >= mostChords) {
        // Only where the cap may have cut the count short is the stray worked out.
        const double stray = chordStray(turn, size, chords);
        chords.capped = stray > sag;
        chords.stray = chords.capped ? stray : 0.0;
    }
    return chords;
}

} // namespace VeltranePatterns
