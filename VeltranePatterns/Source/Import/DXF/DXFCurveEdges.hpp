#pragma once
// Ellipse arcs and splines as the points a hatch boundary follows them by:
// each chord within a sag of the curve, both ends on it.

#include <cstddef>
#include <optional>
#include <vector>

#include "VeltranePatterns/Source/Import/DXF/DXFEntity.hpp"

namespace VeltranePatterns {

// The most points one curved edge is followed in; a curve that would need
// more (an ellipse of kilometres, a spline of thousands of pieces) is given
// no points.
inline constexpr std::size_t mostCurveEdgePoints = 8192;

// The highest spline degree followed. A spline of a higher degree is left
// out and told: each of its pieces costs the square of its degree to find
// and to halve, so the degree bounds what following one edge costs.
inline constexpr int mostSplineDegree = 64;

// Points from the start to the end of the elliptical arc, counter-clockwise
// in its parameter (equal parameters: the whole ellipse, ending where it
// starts), both ends included, no chord further than the sag from the
// curve. Nothing for an ellipse without size, values that are not finite,
// or one that would take more than the most points.
std::optional<std::vector<Coordinate>> ellipseArcPoints(const DXFEntity::Ellipse& ellipse, double sag,
                                                        std::size_t mostPoints = mostCurveEdgePoints);

// Whether the spline describes a curve: control points with a knot vector
// of their count plus the degree plus 1, never decreasing, over a span of
// some length, and a weight above 0 for each when weights are given; or,
// without control points, two fit points or more, through which it runs
// as a cubic, over a length that numbers reach. Every number finite, the
// degree from 1 (to mostSplineDegree with control points).
bool splineIsReadable(const DXFEntity::Spline& spline);

// Points from the start to the end of the spline (its control points' curve,
// else the cubic through its fit points by their distances, leaving the
// first and reaching the last in the directions of its tangents, and
// without a bend at an end that has none), both ends included, no chord
// further than the sag from any point of it. Nothing for a spline that is
// not readable or would take more than the most points.
std::optional<std::vector<Coordinate>> splinePoints(const DXFEntity::Spline& spline, double sag,
                                                    std::size_t mostPoints = mostCurveEdgePoints);

// About how many points a hatch boundary edge at the sag is followed in, from
// its numbers alone, without making them: 1 for a line, its chords for a
// circular or elliptical arc, a few per knot span (or fit point) for a spline.
std::size_t hatchEdgePointEstimate(const DXFEntity& edge, double sag);

} // namespace VeltranePatterns
