// What hatches fill: the area bounded by their loops by the hatch's style,
// holes left empty, whatever way the file writes each edge. Areas and probe
// points are worked out from the drawn shapes, not from the import.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemAreas.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace {

constexpr double pi = 3.141592653589793;

Groups line(double x0, double y0, double x1, double y1) {
    return {{72, "1"}, {10, num(x0)}, {20, num(y0)}, {11, num(x1)}, {21, num(y1)}};
}

// A counter-clockwise arc edge as drawn.
Groups arc(double cx, double cy, double r, double start, double end) {
    return {{72, "2"},        {10, num(cx)},  {20, num(cy)}, {40, num(r)},
            {50, num(start)}, {51, num(end)}, {73, "1"}};
}

Groups edges(std::initializer_list<Groups> parts) {
    Groups all;
    for (const Groups& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The hatch with the style (group 75) after its loops.
Groups styledHatch(const std::vector<Groups>& loops, int style) {
    Groups hatch = hatchOf("H", loops);
    hatch.push_back({75, std::to_string(style)});
    return hatch;
}

struct Probe {
    double x, y; // in the drawing's axes
    bool filled;
};

struct HatchCase {
    std::string name;
    std::vector<Groups> loops;
    int style;
    double area;
    double tolerance; // what chords along arcs take from a hole or a bite
    std::vector<Probe> probes;
};

} // namespace

TEST(DXFHatchArea, LoopsBoundFilledAreasAndHolesByTheHatchStyle) {
    const Groups outer = square(0, 0, 10);
    const Groups middle = square(2, 2, 6);
    const Groups inner = square(4, 4, 2);
    const Groups halfDiscHole = edges({line(3, 5, 7, 5), arc(5, 5, 2, 0, 180)});
    const Groups circleHole = arc(5, 5, 2, 0, 360);
    // A 4 by 4 square with a half disc of radius 1 bitten out of its right side.
    const Groups bitten = edges({line(0, 0, 4, 0), line(4, 0, 4, 1), arc(4, 2, 1, 90, 270), line(4, 3, 4, 4),
                                 line(4, 4, 0, 4), line(0, 4, 0, 0)});
    // A -> B, A -> C, B -> C: a right triangle of legs 4 and 3 with its edges
    // written in no running order.
    const Groups unordered = edges({line(0, 0, 4, 0), line(0, 0, 0, 3), line(4, 0, 0, 3)});
    const std::vector<HatchCase> cases{
        {"square hole", {outer, inner}, 0, 96, 1e-9, {{5, 5, false}, {1, 1, true}, {9, 5, true}}},
        {"half-disc hole", {outer, halfDiscHole}, 0, 100 - 2 * pi, 0.01, {{5, 6, false}, {5, 4.5, true}}},
        {"circle hole",
         {outer, circleHole},
         0,
         100 - 4 * pi,
         0.02,
         {{5, 5, false}, {6.5, 5, false}, {1, 9, true}}},
        {"island in a hole",
         {outer, middle, inner},
         0,
         100 - 36 + 4,
         1e-9,
         {{5, 5, true}, {3, 3, false}, {1, 1, true}}},
        {"outermost only",
         {outer, middle, inner},
         1,
         100 - 36,
         1e-9,
         {{5, 5, false}, {3, 3, false}, {1, 1, true}}},
        {"ignore inner loops", {outer, middle, inner}, 2, 100, 1e-9, {{5, 5, true}, {3, 3, true}}},
        {"hole listed first", {inner, outer}, 0, 96, 1e-9, {{5, 5, false}}},
        {"two apart", {square(0, 0, 2), square(5, 0, 3)}, 0, 4 + 9, 1e-9, {{4, 1, false}, {6, 1, true}}},
        {"bitten side", {bitten}, 0, 16 - pi / 2, 0.01, {{3.5, 2, false}, {2, 2, true}}},
        {"edges in no running order", {unordered}, 0, 6, 1e-9, {{1, 1, true}, {3.5, 2, false}}},
    };
    for (const HatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        const auto state =
            readDXFDrawing(writeTemporaryFile("hatch.dxf", entitiesSection(styledHatch(c.loops, c.style))));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(state.has_value());
        ASSERT_EQ(state->layers().size(), 1u);
        const auto& items = state->layers().front().items;
        const auto [polygons, slices] = polygonAndSliceAreas(items);
        // Pieces that overlapped or reached outside would add to the area.
        EXPECT_NEAR(polygons + slices, c.area, c.tolerance);
        for (const Probe& probe : c.probes) {
            EXPECT_EQ(covered(items, probe.x, -probe.y), probe.filled)
                << "at (" << probe.x << ", " << probe.y << ")";
        }
        EXPECT_TRUE(state->notes.empty());
    }
}
