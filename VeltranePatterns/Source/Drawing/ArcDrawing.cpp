#include <algorithm>
#include <cmath>
#include <numbers>

#include "VeltranePatterns/Source/Drawing/ItemDrawing.hpp"
#include "VeltranePatterns/Source/Drawing/ItemLocalMapping.hpp"
#include "VeltranePatterns/Source/Items/Arc.hpp"
#include "VeltranePatterns/Source/Items/ArcFill.hpp"

namespace VeltranePatterns {

namespace {

using Zovudidova::Angle;
using Zovudidova::AngleUnit;

constexpr double halfTurn = std::numbers::pi;

// A negative angle is drawn one turn further on (in its own unit); angles of a
// turn or more are drawn as they are.
double drawingAngle(const Angle& angle) {
    const Angle normalised = angle < Zovudidova::degrees(0.0) ? angle + Zovudidova::degrees(360.0) : angle;
    return normalised.value(AngleUnit::radians);
}

// The centre mapped into the item's box: the box of its whole (largest)
// circle, as the layer that shows the item holds it.
DrawingPoint mappedCenter(const PatternItem& item, const Coordinate& center, const Coordinate& offset,
                          const ScaleFactors& scale) {
    const Limits box = item.limits();
    return mapToItemLocal(center.x, center.y, box.minX, box.minY, offset, scale);
}

DrawingPoint pointAt(DrawingPoint center, double radius, double angle) {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// An arc about the centre from the drawing angle through the sweep (radians,
// positive towards larger angles). The context takes an arc as two angles and
// counts them modulo a turn, so a sweep of a whole turn, or one so near it
// that its end rounds past the turn, would come out as nothing: a sweep
// beyond half a turn is drawn as two halves.
void addSweep(DrawingContext& context, DrawingPoint center, double radius, double from, double sweep) {
    // The drawing's y axis points down in the preview, so a sweep towards
    // larger pattern angles is the context's counter-clockwise one.
    const bool clockwiseFlag = sweep < 0.0;
    if (std::fabs(sweep) > halfTurn) {
        const double middle = from + 0.5 * sweep;
        context.addArc(center, radius, from, middle, clockwiseFlag);
        context.addArc(center, radius, middle, from + sweep, clockwiseFlag);
        return;
    }
    context.addArc(center, radius, from, from + sweep, clockwiseFlag);
}

// A point at a negative radius lies on the circle of its size half a turn
// round: the angle the drawing starts from for a radius of this sign.
double turnedForSign(double from, double radius) {
    return radius < 0.0 ? from + halfTurn : from;
}

// The part of an arc fill between two radii (drawn, 0 <= inside < outside)
// from the angle through the sweep: a ring sector, or from the centre a pie
// slice, or a whole disc for a whole turn from the centre.
void addBandPart(DrawingContext& context, DrawingPoint center, double inside, double outside, double from,
                 double sweep, bool wholeTurn) {
    if (inside > 0.0) {
        // Along the inside circle, out, and back along the outside one.
        context.moveTo(pointAt(center, inside, from));
        addSweep(context, center, inside, from, sweep);
        context.addLineTo(pointAt(center, outside, from + sweep));
        addSweep(context, center, outside, from + sweep, -sweep);
        context.closePath();
    } else if (wholeTurn) {
        addSweep(context, center, outside, from, sweep);
    } else {
        context.moveTo(center);
        context.addLineTo(pointAt(center, outside, from));
        addSweep(context, center, outside, from, sweep);
        context.closePath();
    }
}

} // namespace

// A negative radius is drawn where it prints: across the centre, on the
// circle of its size.
void drawArc(const Arc& arc, const Coordinate& offset, const ScaleFactors& scale, DrawingContext& context) {
    addSweep(context, mappedCenter(arc, arc.centerPoint(), offset, scale), std::fabs(arc.radius()) * scale.x,
             turnedForSign(drawingAngle(arc.startAngle()), arc.radius()),
             signedArcSweepRadians(arc.startAngle(), arc.endAngle(), arc.direction()));
    context.strokePath();
}

// The fill prints arcs at every radius from the smaller of its two radii to
// the larger, whichever is called inside, each point at a negative radius
// half a turn round: that band is what is drawn. A fill whose radii are equal
// prints the one arc at that radius, and is drawn as that arc, stroked; with
// both radii 0 it prints nothing and nothing is drawn.
void drawArcFill(const ArcFill& arcFill, const Coordinate& offset, const ScaleFactors& scale,
                 DrawingContext& context) {
    const DrawingPoint center = mappedCenter(arcFill, arcFill.centerPoint(), offset, scale);
    const double start = drawingAngle(arcFill.startAngle());
    const double sweep = signedArcSweepRadians(arcFill.startAngle(), arcFill.endAngle(), arcFill.direction());
    const double smaller = std::min(arcFill.insideRadius(), arcFill.outsideRadius()) * scale.x;
    const double larger = std::max(arcFill.insideRadius(), arcFill.outsideRadius()) * scale.x;

    if (arcFill.insideRadius() == arcFill.outsideRadius()) {
        // Both radii 0: nothing prints, and nothing is drawn.
        if (larger != 0.0) {
            addSweep(context, center, std::fabs(larger), turnedForSign(start, larger), sweep);
            context.strokePath();
        }
        return;
    }
    const bool wholeTurn = std::fabs(sweep) == fullTurnRadians;
    if (smaller < 0.0 && larger > 0.0 && !wholeTurn) {
        // Across the centre: a slice on either side of it.
        addBandPart(context, center, 0.0, larger, start, sweep, false);
        addBandPart(context, center, 0.0, -smaller, start + halfTurn, sweep, false);
    } else {
        // On one side of the centre, or a whole turn, which covers both sides alike.
        const double inside =
            smaller < 0.0 && larger > 0.0 ? 0.0 : std::min(std::fabs(smaller), std::fabs(larger));
        const double outside = std::max(std::fabs(smaller), std::fabs(larger));
        const double from = larger <= 0.0 ? start + halfTurn : start;
        addBandPart(context, center, inside, outside, from, sweep, wholeTurn);
    }
    context.fillPath();
    context.strokePath();
}

} // namespace VeltranePatterns
