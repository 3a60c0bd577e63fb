/*
 * Writes one pattern item as an element of the pattern XML format, through XMLElementWriter.
 * appendPatternItemElement switches on the item's kind, casts it to that kind's concrete type and
 * hands a small per-kind writer to appendLeafItem. appendLeafItem makes room for the most lines
 * that kind can write plus the "solution" line, then writes the leaves and the already escaped
 * layer name. Polygons take their own path: each vertex becomes a child element, followed by the
 * motion settings and the solution as leaves. Lengths are multiplied by s, while angles (in
 * degrees), durations, velocities and accelerations are written as stored.
 */
#include "VeltranePatterns/Source/XML/PatternItemElementWriters.hpp"

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLNames.hpp"

namespace VeltranePatterns {

namespace Names = PatternXMLNames;

namespace {

using Leaves = XMLElementWriter::LeafLines;

// Each kind's lines are written inline, into the leaf lines' cursor, so that
// it stays in a register and the names are known where the lines are written.
// Beside each writer stands the most lines it writes, for which room is made
// before it starts.

[[gnu::always_inline]] inline void addCoordinate(Leaves& leaves, const Coordinate& c, std::string_view x,
                                                 std::string_view y, std::string_view z) {
    leaves.addProperty(x, c.x);
    leaves.addProperty(y, c.y);
    leaves.addProperty(z, c.z);
}

[[gnu::always_inline]] inline void addDirection(Leaves& leaves, RotationalDirection direction) {
    // Exactly one of the two flags is written, and every direction other than clockwise is written
    // as counterClockwise.
    leaves.addFlag(direction == RotationalDirection::clockwise ? Names::clockwise : Names::counterClockwise);
}

// Velocity, acceleration and surface sensing, for the kinds that carry them;
// taken through the item's own (final) kind, so that they are plain reads
// rather than virtual calls. Each optional is tested where it lies rather
// than copied out first: the copy is put together on the stack from its
// flag and value and read back whole, which stalls until the parts are
// stored.
constexpr std::size_t motionLines = 3;

template <typename Item>
[[gnu::always_inline]] inline void addMotionSettings(Leaves& leaves, const Item& item) {
    // A setting that is absent writes no line, so motionLines (3) is the most these can add, not a
    // fixed count.
    if (item.velocity().has_value()) {
        leaves.addProperty(Names::velocity, *item.velocity());
    }
    if (item.acceleration().has_value()) {
        leaves.addProperty(Names::acceleration, *item.acceleration());
    }
    if (item.surfaceSensing()) {
        leaves.addFlag(Names::surfaceSensing);
    }
}

constexpr std::size_t lineLines = 6 + motionLines;
[[gnu::always_inline]] inline void writeLine(Leaves& leaves, const Line& line, double s) {
    // Each endpoint is scaled before it is split into its three leaves; with s = 2, a start of (1,
    // 2, 0) is written as x = 2, y = 4, z = 0.
    addCoordinate(leaves, line.startingPoint() * s, Names::x, Names::y, Names::z);
    addCoordinate(leaves, line.endingPoint() * s, Names::x2, Names::y2, Names::z2);
    addMotionSettings(leaves, line);
}

constexpr std::size_t fillLines = 6 + motionLines;
[[gnu::always_inline]] inline void writeFill(Leaves& leaves, const Fill& fill, double s) {
    const Coordinate start = fill.startingCoordinate();
    const FillDimensions& d = fill.dimensions();
    addCoordinate(leaves, start * s, Names::x, Names::y, Names::z);
    // The far corner is rebuilt from the start plus the dimensions, and the sum is scaled
    // afterwards; with start.x = 10, width = 5 and s = 2, x2 is written as 30.
    leaves.addProperty(Names::x2, (start.x + d.width) * s);
    leaves.addProperty(Names::y2, (start.y + d.height) * s);
    leaves.addProperty(Names::z2, (start.z + d.depth) * s);
    addMotionSettings(leaves, fill);
}

constexpr std::size_t arcLines = 7 + motionLines;
[[gnu::always_inline]] inline void writeArc(Leaves& leaves, const Arc& arc, double s) {
    addCoordinate(leaves, arc.centerPoint() * s, Names::x, Names::y, Names::z);
    addDirection(leaves, arc.direction());
    // Angles do not depend on the scale factor: they are always written in degrees.
    leaves.addProperty(Names::startAngle, arc.startAngle().value(Zovudidova::AngleUnit::degrees));
    leaves.addProperty(Names::endAngle, arc.endAngle().value(Zovudidova::AngleUnit::degrees));
    leaves.addProperty(Names::radius, arc.radius() * s);
    addMotionSettings(leaves, arc);
}

constexpr std::size_t arcFillLines = 8 + motionLines;
[[gnu::always_inline]] inline void writeArcFill(Leaves& leaves, const ArcFill& fill, double s) {
    addCoordinate(leaves, fill.centerPoint() * s, Names::x, Names::y, Names::z);
    leaves.addProperty(Names::insideRadius, fill.insideRadius() * s);
    // The outside radius goes under the same "radius" name an arc uses, and the inside radius
    // under a name of its own.
    leaves.addProperty(Names::radius, fill.outsideRadius() * s);
    leaves.addProperty(Names::startAngle, fill.startAngle().value(Zovudidova::AngleUnit::degrees));
    leaves.addProperty(Names::endAngle, fill.endAngle().value(Zovudidova::AngleUnit::degrees));
    addDirection(leaves, fill.direction());
    addMotionSettings(leaves, fill);
}

constexpr std::size_t pointLines = 5;
[[gnu::always_inline]] inline void writePoint(Leaves& leaves, const Point& point, double s) {
    addCoordinate(leaves, point.location() * s, Names::x, Names::y, Names::z);
    const double milliseconds = point.duration().value(Zovudidova::TimeUnit::milliseconds);
    // A duration of zero or less writes no line, so the five counted in pointLines are the three
    // coordinates, the duration and the flag.
    if (milliseconds > 0.0) {
        leaves.addProperty(Names::duration, milliseconds);
    }
    if (point.surfaceSensing()) {
        leaves.addFlag(Names::surfaceSensing);
    }
}

constexpr std::size_t pauseLines = 1;
[[gnu::always_inline]] inline void writePause(Leaves& leaves, const PatternPause& pause) {
    // The pause's duration is written as it is stored, neither scaled nor converted.
    leaves.addProperty(Names::duration, pause.duration());
}

// An item whose children are all leaves: at most `lines` of its own, then its
// layer's "solution".
template <typename T, typename Write>
[[gnu::always_inline]] inline bool appendLeafItem(XMLElementWriter& writer, std::string_view name,
                                                  const PatternItem& item, std::size_t lines,
                                                  std::string_view escapedLayerName, Write write) {
    // One line beyond the kind's own is reserved for "solution", along with the bytes of its
    // escaped name. The cast below relies on the caller having matched T to item.kind().
    writer.addElementOfLeaves(name, lines + 1, escapedLayerName.size(), [&](Leaves& leaves) {
        write(leaves, static_cast<const T&>(item));
        leaves.addEscapedProperty(Names::solution, escapedLayerName);
    });
    return true;
}

// A polygon's vertices are elements of their own; its other children leaves.
bool appendPolygon(XMLElementWriter& writer, const Polygon& polygon, std::string_view escapedLayerName,
                   double s) {
    writer.startElement(Names::polygon);
    for (const Coordinate& vertex : polygon.points()) {
        // Each vertex is an element of exactly three leaves and carries no escaped text, so no
        // extra bytes are reserved for it.
        writer.addElementOfLeaves(Names::vertex, 3, 0, [&](Leaves& leaves) {
            addCoordinate(leaves, vertex * s, Names::x, Names::y, Names::z);
        });
    }
    // The motion settings and "solution" come after every vertex, inside the same "polygon"
    // element.
    writer.addLeaves(motionLines + 1, escapedLayerName.size(), [&](Leaves& leaves) {
        addMotionSettings(leaves, polygon);
        leaves.addEscapedProperty(Names::solution, escapedLayerName);
    });
    writer.endElement();
    return true;
}

} // namespace

void appendSolutionLayerElement(XMLElementWriter& writer, const SolutionLayer& layer) {
    writer.startElement(Names::solutionLayer);
    writer.addProperty(Names::solutionName, layer.solutionName());
    writer.endElement();
}

bool appendPatternItemElement(XMLElementWriter& parent, const PatternItem& item,
                              std::string_view escapedLayerName, double s) {
    // Each case casts the item to the concrete type its kind names, so the per-kind writers can
    // read it without virtual calls.
    switch (item.kind()) {
    case PatternItemKind::line:
        return appendLeafItem<Line>(parent, Names::line, item, lineLines, escapedLayerName,
                                    [s](Leaves& leaves, const Line& line) { writeLine(leaves, line, s); });
    case PatternItemKind::fill: {
        // Only a horizontal fill is written as horizontalFill; every other fill type is written as
        // verticalFill.
        const bool horizontal = static_cast<const Fill&>(item).fillType() == Fill::FillType::horizontal;
        return appendLeafItem<Fill>(parent, horizontal ? Names::horizontalFill : Names::verticalFill, item,
                                    fillLines, escapedLayerName,
                                    [s](Leaves& leaves, const Fill& fill) { writeFill(leaves, fill, s); });
    }
    case PatternItemKind::arc:
        return appendLeafItem<Arc>(parent, Names::arc, item, arcLines, escapedLayerName,
                                   [s](Leaves& leaves, const Arc& arc) { writeArc(leaves, arc, s); });
    case PatternItemKind::arcFill:
        return appendLeafItem<ArcFill>(
            parent, Names::arcFill, item, arcFillLines, escapedLayerName,
            [s](Leaves& leaves, const ArcFill& fill) { writeArcFill(leaves, fill, s); });
    case PatternItemKind::point:
        return appendLeafItem<Point>(
            parent, Names::point, item, pointLines, escapedLayerName,
            [s](Leaves& leaves, const Point& point) { writePoint(leaves, point, s); });
    case PatternItemKind::polygon:
        return appendPolygon(parent, static_cast<const Polygon&>(item), escapedLayerName, s);
    case PatternItemKind::pause:
        return appendLeafItem<PatternPause>(
            parent, Names::pause, item, pauseLines, escapedLayerName,
            [](Leaves& leaves, const PatternPause& pause) { writePause(leaves, pause); });
    }
    // A kind outside the switch falls through to here and writes nothing.
    return false;
}

} // namespace VeltranePatterns
