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

// A circle's centre mapped with the item-local minimum taken as centre - radius.
DrawingPoint mappedCenter(const Coordinate& center, double radius, const Coordinate& offset,
                          const ScaleFactors& scale) {
    return mapToItemLocal(center.x, center.y, center.x - radius, center.y - radius, offset, scale);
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

} // namespace

void drawArc(const Arc& arc, const Coordinate& offset, const ScaleFactors& scale, DrawingContext& context) {
    addSweep(context, mappedCenter(arc.centerPoint(), arc.radius(), offset, scale), arc.radius() * scale.x,
             drawingAngle(arc.startAngle()),
             signedArcSweepRadians(arc.startAngle(), arc.endAngle(), arc.direction()));
    context.strokePath();
}

void drawArcFill(const ArcFill& arcFill, const Coordinate& offset, const ScaleFactors& scale,
                 DrawingContext& context) {
    const Coordinate& center = arcFill.centerPoint();
    const double outside = arcFill.outsideRadius();
    const double inside = arcFill.insideRadius();
    const DrawingPoint mapped = mappedCenter(center, outside, offset, scale);
    const double ri = inside * scale.x;
    const double ro = outside * scale.x;
    const double start = drawingAngle(arcFill.startAngle());
    const double sweep = signedArcSweepRadians(arcFill.startAngle(), arcFill.endAngle(), arcFill.direction());

    // Points on the circles are taken at the stored angles; the arcs start at
    // the normalised start angle and run through the sweep the fill prints.
    const auto pointAt = [&](double radius, const Angle& angle) {
        const double x = center.x + radius * Zovudidova::cos(angle);
        const double y = center.y + radius * Zovudidova::sin(angle);
        return mapToItemLocal(x, y, center.x - outside, center.y - outside, offset, scale);
    };

    if (std::fabs(sweep) == Zovudidova::degrees(360.0).value(AngleUnit::radians) && inside == 0.0) {
        // A full disc.
        addSweep(context, mapped, ro, start, sweep);
    } else if (inside > 0.0) {
        // A ring sector: along the inside circle, out, and back along the outside one.
        context.moveTo(pointAt(inside, arcFill.startAngle()));
        addSweep(context, mapped, ri, start, sweep);
        context.addLineTo(pointAt(outside, arcFill.endAngle()));
        addSweep(context, mapped, ro, start + sweep, -sweep);
        context.closePath();
    } else {
        // A pie slice from the centre.
        context.moveTo(mapped);
        context.addLineTo(pointAt(outside, arcFill.startAngle()));
        addSweep(context, mapped, ro, start, sweep);
        context.closePath();
    }
    context.fillPath();
    context.strokePath();
}

} // namespace VeltranePatterns
