#pragma once
// How many equal chords follow a circular arc closely enough: each chord sags
// inside the arc by r (1 - cos(θ/2)) for an angle step θ, so the widest step
// within a sag s is 2 acos(1 - s / r). Drawn arcs and the arcs bounding filled
// areas take their chords by this one rule.

#include <cstddef>

namespace VeltranePatterns {

// How far a chord may stray from its arc, µm: the half micron below which a
// line leaves an axis where it is.
inline constexpr double largestChordSagMicrons = 0.5;

// The most chords one arc of a filled area's outline is followed in: few
// enough that no file can ask for chords without bound, and enough for every
// arc a positioner can print to keep within the half-micron sag. The largest
// travel is 387 mm by 307.5 mm: the largest whole circle it holds (153.75 mm
// in radius) takes 1232 chords, and the largest that 2048 chords follow
// within the sag is 425 mm in radius. An arc that needs more is over 850 mm
// across (beyond every travel), and the outline tells it (OutlineArcChords::capped).
inline constexpr std::size_t mostOutlineArcChords = 2048;

// The widest angle step (radians) whose chord sags at most the sag inside a
// circle of the radius (both in one unit and positive). A circle no larger
// than the sag is followed in half turns.
double largestArcStepWithinSag(double radius, double sag);

// The number of equal chords that follow the sweep (radians, either sign) of
// an arc of the radius (either sign) with each chord within the sag of the
// arc: at least 1, and at most mostChords, so that a hostile radius or sweep
// cannot ask for chords without bound (beyond it the chords sag further). An
// arc whose numbers are not finite, or that has no radius or sweep, takes 1.
std::size_t arcChordCount(double sweepRadians, double radius, double sag, std::size_t mostChords);

// Chords along the outline of a filled area: equal angle steps, the ends on
// the arc and the points between them on a circle of the arc's centre a
// little larger than the arc, so that the chords enclose exactly the area the
// arc does (chords through points on the arc would cut off a sliver of
// about 2/3 of the sag times the arc's length). Each chord then strays at
// most the sag from the arc, inward or outward. An arc with a sweep and a
// radius takes two chords at least, so that a short one keeps its area too.
struct OutlineArcChords {
    std::size_t count = 1;
    // The radius of the points between the ends, as a multiple of the arc's.
    double innerRadiusScale = 1.0;
    // The arc needs more than the most chords to keep within the sag: its
    // count chords stray up to stray from it (in the arc's unit), more than
    // the sag. For an arc within the sag, false and 0.
    bool capped = false;
    double stray = 0.0;
};

OutlineArcChords outlineArcChords(double sweepRadians, double radius, double sag, std::size_t mostChords);

} // namespace VeltranePatterns
