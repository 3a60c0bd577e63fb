// Hatch loops bounded by arcs of any sweep, turning either way, fill exactly
// their area, and no two of their pieces cover one place. The areas are
// worked out from the drawn shapes with the circular segment's area,
// r^2 (phi - sin phi) / 2, not from the import.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemAreas.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFLoopEdges.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"
#include "Zovudidova/NumberText.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

// Named, not anonymous: the test files of a folder are compiled together.
namespace DXFHatchArcLoopShapes {

using namespace DXFLoopEdges;

struct ArcLoop {
    std::string kind;
    std::vector<Edge> edges;
    double area = 0.0;
};

// Random loops of the kinds a drawing bounds with arcs: an arc closed by its
// chord (a D), by two lines to a point beyond the chord, two arcs over one
// chord (a lens), a rectangle with an arc bitten out of a side, and a
// rectangle with rounded corners. Sweeps from 1 to 359 degrees, the arcs'
// turning either way, and the loop written in either order.
ArcLoop randomArcLoop(std::mt19937& random, int kind) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double low, double high) { return low + (high - low) * unit(random); };
    const Place c{between(-50, 50), between(-50, 50)};
    const double r = between(0.5, 30);
    const double start = between(0, 360);
    const double sweep = between(1, 359);
    const double turn = unit(random) < 0.5 ? 1.0 : -1.0;
    ArcLoop loop;
    switch (kind) {
    case 0: { // an arc and its chord
        const Edge arc = arcEdge(c, r, start, turn * sweep);
        loop = {"D", {arc, lineEdge(arc.to, arc.from)}, segmentArea(r, sweep)};
        break;
    }
    case 1: { // an arc and two lines to a point on the far side of its chord
        const Edge arc = arcEdge(c, r, start, turn * sweep);
        const Place mid{(arc.from.x + arc.to.x) / 2, (arc.from.y + arc.to.y) / 2};
        const double chord = std::hypot(arc.to.x - arc.from.x, arc.to.y - arc.from.y);
        // Away from the arc's middle, seen from the chord.
        const Place middle = onCircle(c, r, start + turn * sweep / 2);
        const double awayX = mid.x - middle.x, awayY = mid.y - middle.y;
        const double away = std::hypot(awayX, awayY);
        const double h = between(0.1, 2.0) * r;
        const Place apex{mid.x + h * awayX / away, mid.y + h * awayY / away};
        loop = {"arc and point", {arc, lineEdge(arc.to, apex), lineEdge(apex, arc.from)},
                segmentArea(r, sweep) + 0.5 * chord * h};
        break;
    }
    case 2: { // a lens: two arcs over one chord, bulging to either side
        const Edge first = arcEdge(c, r, start, turn * sweep);
        const double chord = std::hypot(first.to.x - first.from.x, first.to.y - first.from.y);
        const double otherSweep = between(1, 359);
        const double otherRadius = chord / (2 * std::sin(otherSweep * halfTurn / 360));
        // The other arc runs back from the first one's end to its start, on
        // the far side of the chord: its centre is the mirror image side.
        const Place mid{(first.from.x + first.to.x) / 2, (first.from.y + first.to.y) / 2};
        const double ux = (first.from.x - first.to.x) / chord, uy = (first.from.y - first.to.y) / chord;
        const Place middle = onCircle(c, r, start + turn * sweep / 2);
        double nx = -uy, ny = ux; // a normal to the chord, toward the far side
        if (nx * (middle.x - mid.x) + ny * (middle.y - mid.y) > 0) {
            nx = -nx, ny = -ny;
        }
        // The centre lies off the chord by r cos(phi / 2), toward the bulge
        // for sweeps below half a turn and away from it above.
        const double offset = otherRadius * std::cos(otherSweep * halfTurn / 360);
        const Place otherCenter{mid.x - nx * offset, mid.y - ny * offset};
        const double fromAngle =
            std::atan2(first.to.y - otherCenter.y, first.to.x - otherCenter.x) * 180 / halfTurn;
        // From the first one's end round the far side: the way that turns
        // like the first arc does along the loop.
        loop = {"lens", {first, arcEdge(otherCenter, otherRadius, fromAngle, turn * otherSweep)},
                segmentArea(r, sweep) + segmentArea(otherRadius, otherSweep)};
        break;
    }
    case 3: { // a rectangle with an arc bitten out of its top side
        const double w = between(10, 60), h = between(10, 60);
        const double a = between(0, w / 2), b = between(w / 2, w);
        const double chord = b - a;
        // The bite's depth r (1 - cos(phi/2)) stays above the bottom side.
        const double biteSweep = between(1, 179);
        const double biteRadius = chord / (2 * std::sin(biteSweep * halfTurn / 360));
        const double depth = biteRadius * (1 - std::cos(biteSweep * halfTurn / 360));
        if (depth >= h) {
            return randomArcLoop(random, kind);
        }
        const Place o{c.x, c.y};
        const Place biteCenter{o.x + (a + b) / 2, o.y + h + biteRadius * std::cos(biteSweep * halfTurn / 360)};
        const double from = 270 - biteSweep / 2;
        loop = {"bite",
                {lineEdge({o.x + b, o.y + h}, {o.x + w, o.y + h}), lineEdge({o.x + w, o.y + h}, {o.x + w, o.y}),
                 lineEdge({o.x + w, o.y}, o), lineEdge(o, {o.x, o.y + h}), lineEdge({o.x, o.y + h}, {o.x + a, o.y + h}),
                 arcEdge(biteCenter, biteRadius, from, biteSweep)},
                w * h - segmentArea(biteRadius, biteSweep)};
        break;
    }
    default: { // a rectangle with rounded corners
        const double w = between(2, 60), h = between(2, 60);
        const double k = between(0.05, 0.5) * std::min(w, h);
        const Place o = c;
        loop = {"rounded rectangle",
                {lineEdge({o.x + k, o.y}, {o.x + w - k, o.y}), arcEdge({o.x + w - k, o.y + k}, k, 270, 90),
                 lineEdge({o.x + w, o.y + k}, {o.x + w, o.y + h - k}), arcEdge({o.x + w - k, o.y + h - k}, k, 0, 90),
                 lineEdge({o.x + w - k, o.y + h}, {o.x + k, o.y + h}), arcEdge({o.x + k, o.y + h - k}, k, 90, 90),
                 lineEdge({o.x, o.y + h - k}, {o.x, o.y + k}), arcEdge({o.x + k, o.y + k}, k, 180, 90)},
                w * h - (4 - halfTurn) * k * k};
    }
    }
    if (unit(random) < 0.5) {
        // The loop written the other way round: edges in the reverse order,
        // each line from its other end (an arc stays as it is written).
        std::vector<Edge> reversed(loop.edges.rbegin(), loop.edges.rend());
        for (Edge& e : reversed) {
            if (!e.isArc) {
                std::swap(e.from, e.to);
            }
        }
        loop.edges = reversed;
    }
    return loop;
}

} // namespace DXFHatchArcLoopShapes

using namespace DXFHatchArcLoopShapes;

TEST(DXFHatchArcLoops, QuotedArcLoopsFillTheirAreaOnce) {
    const Place o{0, 0};
    const double r = 10;
    const auto dShape = [&](double sweep) {
        const Edge arc = arcEdge(o, r, 90 - sweep / 2, sweep);
        return ArcLoop{"D of " + num(sweep), {arc, lineEdge(arc.to, arc.from)}, segmentArea(r, sweep)};
    };
    const double lensOffset = r * std::cos(55 * halfTurn / 180);
    // A D whose chord stops halfway: the loop closes straight to the arc's
    // start, as its ring does.
    ArcLoop shortChord = dShape(121);
    const Place chordEnd = shortChord.edges[1].to, chordStart = shortChord.edges[1].from;
    shortChord.edges[1].to = {(chordEnd.x + chordStart.x) / 2, (chordEnd.y + chordStart.y) / 2};
    shortChord.kind = "D of 121 whose chord stops halfway";
    const ArcLoop cases[] = {
        dShape(121), dShape(150), dShape(180), dShape(200), shortChord,
        ArcLoop{"lens of two 110 degree arcs",
                {arcEdge({0, -lensOffset}, r, 35, 110), arcEdge({0, lensOffset}, r, 215, 110)},
                2 * segmentArea(r, 110)},
    };
    for (const ArcLoop& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto state = readDXFDrawing(writeTemporaryFile("arcs.dxf", entitiesSection(hatchOf("H", {groupsOf(c.edges)}))));
        ASSERT_TRUE(state.has_value());
        ASSERT_EQ(state->layers().size(), 1u);
        const auto [polygons, slices] = polygonAndSliceAreas(state->layers().front().items);
        EXPECT_NEAR(polygons + slices, c.area, 1e-9 * c.area);
        EXPECT_TRUE(state->notes.empty());
    }
}

TEST(DXFHatchArcLoops, RandomArcLoopsFillTheirAreaOnce) {
    std::mt19937 random(8201);
    constexpr int loops = 400;
    std::vector<ArcLoop> drawn;
    Groups hatches;
    for (int i = 0; i < loops; ++i) {
        drawn.push_back(randomArcLoop(random, i % 5));
        const Groups hatch = hatchOf("H" + std::to_string(i), {groupsOf(drawn.back().edges)});
        hatches.insert(hatches.end(), hatch.begin(), hatch.end());
    }
    const auto state = readDXFDrawing(writeTemporaryFile("arcs.dxf", entitiesSection(hatches)));
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->notes.empty());
    ASSERT_EQ(state->layers().size(), drawn.size());
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < loops; ++i) {
        const ArcLoop& loop = drawn[i];
        SCOPED_TRACE("loop " + std::to_string(i) + ", " + loop.kind);
        const auto& items = state->layers()[i].items;
        const auto [polygons, slices] = polygonAndSliceAreas(items);
        EXPECT_NEAR(polygons + slices, loop.area, 1e-9 * loop.area);
        // No place lies in two pieces: probed at random places of the
        // pieces' box (the pattern's y is the drawing's mirrored).
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (const auto& item : items) {
            const Limits box = item->limits();
            minX = std::min(minX, box.minX), maxX = std::max(maxX, box.maxX);
            minY = std::min(minY, box.minY), maxY = std::max(maxY, box.maxY);
        }
        int twice = 0;
        for (int probe = 0; probe < 400; ++probe) {
            const double x = minX + (maxX - minX) * unit(random), y = minY + (maxY - minY) * unit(random);
            twice += coveringCount(items, x, y) > 1 ? 1 : 0;
        }
        EXPECT_EQ(twice, 0);
    }
}
