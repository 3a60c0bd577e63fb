/*
 * Works out the geometry of a drawing command: the sweep and box of an arc, how many items it may
 * become, and copies moved by an offset or mirrored about the x axis. Each operation visits the
 * command's variant and handles Line, Flash, Arc and Region in turn. mirrorInY changes the command
 * in place, while translated and mirroredInY return new commands and leave the original as it was.
 * limits uses sweep, so an arc's box follows the same turn its items draw.
 */
#include "VeltranePatterns/Source/Import/Gerber/GerberDrawingCommand.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "VeltranePatterns/Source/Geometry/ArcExtent.hpp"
#include "VeltranePatterns/Source/Items/ArcSweep.hpp"

namespace VeltranePatterns {

namespace {

// The end point's value wins ties for the maximum and loses them for the minimum,
// which only matters for signed zeros.
double lowerOf(double from, double to) {
    // With signed zeros, lowerOf(0.0, -0.0) returns 0.0.
    return to < from ? to : from;
}
double upperOf(double from, double to) {
    // With signed zeros, upperOf(0.0, -0.0) returns -0.0.
    return from <= to ? to : from;
}

} // namespace

// The items' one sweep rule, with its sense: a pattern's clockwise runs
// towards larger angles, the file's counter-clockwise.
double GerberDrawingCommand::sweep(const Arc& arc) {
    // Both angles are measured about the centre in the x-y plane only; z takes no part in the
    // sweep.
    const double start = std::atan2(arc.from.y - arc.center.y, arc.from.x - arc.center.x);
    const double end = std::atan2(arc.to.y - arc.center.y, arc.to.x - arc.center.x);
    // Passing the file's clockwise as counterClockwise is the swap of sense named above; without
    // it every arc would turn the other way round its centre.
    return signedArcSweepRadians(Zovudidova::radians(start), Zovudidova::radians(end),
                                 arc.clockwise ? RotationalDirection::counterClockwise
                                               : RotationalDirection::clockwise);
}

std::size_t GerberDrawingCommand::itemCountBound() const {
    if (const auto* region = asRegion()) {
        // An empty outline still counts one, so the bound is never zero: a region of 4 points
        // gives 4, one of 0 points gives 1.
        return std::max<std::size_t>(region->outline.size(), 1);
    }
    if (const auto* flash = asFlash()) {
        if (const auto* macro = flash->apertureTemplate.asMacro()) {
            // A macro with no shapes, such as one that could not be evaluated, still reports 1.
            return std::max<std::size_t>(macro->discs.size() + macro->outlines.size(), 1);
        }
        if (flash->apertureTemplate.asObround() != nullptr) {
            return 3;
        }
    }
    return 1;
}

GerberDrawingCommand GerberDrawingCommand::translated(const Coordinate& offset) const {
    return std::visit(
        [&offset](const auto& c) -> GerberDrawingCommand {
            using Case = std::decay_t<decltype(c)>;
            // Copying the whole case first keeps its aperture and, for an arc, its direction; only
            // coordinates change below.
            Case moved = c;
            if constexpr (std::is_same_v<Case, Line>) {
                moved.from = c.from + offset;
                moved.to = c.to + offset;
            } else if constexpr (std::is_same_v<Case, Flash>) {
                moved.location = c.location + offset;
            } else if constexpr (std::is_same_v<Case, Arc>) {
                moved.from = c.from + offset;
                moved.to = c.to + offset;
                moved.center = c.center + offset;
            } else {
                // The only case left is Region, so every outline point is moved.
                for (Coordinate& p : moved.outline) {
                    p = p + offset;
                }
            }
            return GerberDrawingCommand(std::move(moved));
        },
        kind_);
}

void GerberDrawingCommand::mirrorInY() {
    const auto flip = [](Coordinate& c) { c.y = -c.y; };
    std::visit(
        [&flip](auto& c) {
            using Case = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Case, Line>) {
                flip(c.from);
                flip(c.to);
            } else if constexpr (std::is_same_v<Case, Flash>) {
                flip(c.location);
            } else if constexpr (std::is_same_v<Case, Arc>) {
                // The mirror image turns the other way.
                flip(c.from);
                flip(c.to);
                flip(c.center);
                c.clockwise = !c.clockwise;
            } else {
                for (Coordinate& p : c.outline) {
                    flip(p);
                }
            }
        },
        kind_);
}

GerberDrawingCommand GerberDrawingCommand::mirroredInY() const {
    GerberDrawingCommand mirrored = *this;
    mirrored.mirrorInY();
    return mirrored;
}

Limits GerberDrawingCommand::limits() const {
    if (const Line* line = asLine()) {
        return Limits{lowerOf(line->from.x, line->to.x), upperOf(line->from.x, line->to.x),
                      lowerOf(line->from.y, line->to.y), upperOf(line->from.y, line->to.y),
                      lowerOf(line->from.z, line->to.z), upperOf(line->from.z, line->to.z)};
    }
    if (const Arc* arc = asArc()) {
        // The radius is taken from the start point alone; the end point's distance from the centre
        // is not used.
        const double radius = std::hypot(arc->from.x - arc->center.x, arc->from.y - arc->center.y);
        // A negative turn is walked back to its other end, so arcLimits always gets a start and a
        // non-negative span: start 0 with turn -π/2 becomes start -π/2 with span π/2.
        const double turn = sweep(*arc);
        const double start = std::atan2(arc->from.y - arc->center.y, arc->from.x - arc->center.x);
        // Counter-clockwise from whichever end the turn leaves from.
        return turn >= 0.0 ? arcLimits(arc->center, radius, start, turn)
                           : arcLimits(arc->center, radius, start + turn, -turn);
    }
    if (const Region* region = asRegion()) {
        // The qualified name calls the free limits of a list of points, not this member.
        return VeltranePatterns::limits(region->outline);
    }
    // The three other cases have returned above, so only a Flash reaches here, and its box is its
    // single location.
    const Coordinate& location = std::get<Flash>(kind_).location;
    return Limits{location.x, location.x, location.y, location.y, location.z, location.z};
}

} // namespace VeltranePatterns
