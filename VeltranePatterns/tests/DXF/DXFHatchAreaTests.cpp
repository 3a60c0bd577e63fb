// What hatches fill: the area bounded by their loops by the hatch's style,
// holes left empty, whatever way the file writes each edge. Areas and probe
// points are worked out from the drawn shapes, not from the import.

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFHatchStyles.hpp"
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

// A polyline boundary path through the vertices, each with the bulge of the
// segment that leaves it.
Groups bulgedPath(const std::vector<std::array<double, 3>>& vertices) {
    Groups path{{92, "2"}, {72, "1"}, {73, "1"}, {93, std::to_string(vertices.size())}};
    for (const auto& [x, y, bulge] : vertices) {
        path.insert(path.end(), {{10, num(x)}, {20, num(y)}, {42, num(bulge)}});
    }
    return path;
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
    double tolerance;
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
        {"half-disc hole", {outer, halfDiscHole}, 0, 100 - 2 * pi, 1e-6, {{5, 6, false}, {5, 4.5, true}}},
        {"circle hole",
         {outer, circleHole},
         0,
         100 - 4 * pi,
         1e-6,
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
        {"bitten side", {bitten}, 0, 16 - pi / 2, 1e-6, {{3.5, 2, false}, {2, 2, true}}},
        // Two semicircles of radius 40 as bulges: a disc; the segment of a
        // bulge of 0.5 under a chord of 80 (radius 50, 4 atan 0.5 swept).
        {"bulged disc", {bulgedPath({{-40, 0, 1}, {40, 0, 1}})}, 0, pi * 1600, 1e-4, {{0, 39.9, true}}},
        {"bulged segment",
         {bulgedPath({{0, 0, 0.5}, {80, 0, 0}})},
         0,
         0.5 * 2500 * (4 * std::atan(0.5) - std::sin(4 * std::atan(0.5))),
         1e-6,
         {{40, -19.9, true}, {40, 1, false}}},
        // Loops that overlap in part bound no hole in each other: the
        // even-odd rule leaves their overlap empty; ignoring islands fills
        // the union. Each order of the loops, and a loop whose first edge
        // starts inside the other.
        {"overlapping squares",
         {outer, square(5, 5, 10)},
         0,
         150,
         1e-9,
         {{7, 7, false}, {2, 2, true}, {12, 12, true}}},
        {"overlapping squares, outer",
         {square(5, 5, 10), outer},
         1,
         150,
         1e-9,
         {{7, 7, false}, {12, 12, true}}},
        {"overlapping squares, ignore",
         {outer, square(5, 5, 10)},
         2,
         175,
         1e-9,
         {{7, 7, true}, {12, 12, true}}},
        {"first edge inside the other",
         {outer, square(4, 2, 10)},
         0,
         104,
         1e-9,
         {{6, 5, false}, {12, 5, true}}},
        {"first edge inside the other, ignore", {square(4, 2, 10), outer}, 2, 152, 1e-9, {{6, 5, true}}},
        {"crossing bars",
         {edges({line(0, 4, 12, 4), line(12, 4, 12, 8), line(12, 8, 0, 8), line(0, 8, 0, 4)}),
          edges({line(4, 0, 8, 0), line(8, 0, 8, 12), line(8, 12, 4, 12), line(4, 12, 4, 0)})},
         0,
         64,
         1e-9,
         {{6, 6, false}, {2, 6, true}, {6, 2, true}}},
        {"crossing bars, ignore",
         {edges({line(0, 4, 12, 4), line(12, 4, 12, 8), line(12, 8, 0, 8), line(0, 8, 0, 4)}),
          edges({line(4, 0, 8, 0), line(8, 0, 8, 12), line(8, 12, 4, 12), line(4, 12, 4, 0)})},
         2,
         80,
         1e-9,
         {{6, 6, true}}},
        // An island of each of two overlapping loops: the outer style keeps it
        // (level 1), ignoring islands does not.
        {"island in one of two overlapping loops, outer",
         {outer, square(5, 5, 10), square(1, 1, 2)},
         1,
         150 - 4,
         1e-9,
         {{2, 2, false}, {7, 7, false}, {12, 12, true}}},
        {"island in one of two overlapping loops, ignore",
         {outer, square(5, 5, 10), square(1, 1, 2)},
         2,
         175,
         1e-9,
         {{2, 2, true}}},
        {"circle hole in a large square",
         {square(-200, -200, 400), arc(0, 0, 100, 0, 360)},
         0,
         160000 - pi * 10000,
         1e-4,
         {{0, 99.9, false}, {0, 100.1, true}}},
        {"edges in no running order", {unordered}, 0, 6, 1e-9, {{1, 1, true}, {3.5, 2, false}}},
    };
    for (const HatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state =
            readDXFDrawing(writeTemporaryFile("hatch.dxf", entitiesSection(styledHatch(c.loops, c.style))));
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

// Many loops nested in one another, by each style.
TEST(DXFHatchArea, ManyNestedLoopsFillTheirOuterLevels) {
    constexpr int loops = 60;
    std::vector<Groups> squares;
    for (int k = 0; k < loops; ++k) {
        squares.push_back(square(k, k, 2.0 * (loops - k)));
    }
    const auto side = [](int k) { return 2.0 * (loops - k); };
    for (const int style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        const auto state =
            readDXFDrawing(writeTemporaryFile("nested.dxf", entitiesSection(styledHatch(squares, style))));
        ASSERT_TRUE(state.has_value());
        ASSERT_EQ(state->layers().size(), 1u);
        const auto [polygons, slices] = polygonAndSliceAreas(state->layers().front().items);
        double expected = 0.0;
        if (style == 0) {
            for (int k = 0; k < loops; k += 2) {
                expected += side(k) * side(k) - side(k + 1) * side(k + 1);
            }
        } else {
            expected = style == 1 ? side(0) * side(0) - side(1) * side(1) : side(0) * side(0);
        }
        EXPECT_NEAR(polygons + slices, expected, 1e-9 * expected);
    }
}

// Within the bound on the work of telling how rings nest, each ring's level
// is told; past it there are none, rather than a guess. Rings that nest as a
// tree cost their vertices once each; rings that cross cost pairs.
TEST(DXFHatchArea, NestingPastTheWorkBoundGivesNoLevels) {
    std::vector<std::vector<Coordinate>> rings;
    for (int k = 0; k < 30; ++k) {
        const double a = k, b = 60.0 - k;
        rings.push_back({{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}});
    }
    std::vector<std::size_t> expected(rings.size());
    for (std::size_t k = 0; k < rings.size(); ++k) {
        expected[k] = k;
    }
    EXPECT_EQ(hatchLoopLevels(rings), expected);
    EXPECT_EQ(hatchLoopLevels(rings, 10'000), expected);
    EXPECT_FALSE(hatchLoopLevels(rings, 0).has_value());
    // A C-shaped loop and a rectangle in its box, five sixths of it in the
    // mouth: not inside it, though the middle of its first edge is.
    const std::vector<std::vector<Coordinate>> mouth{
        {{0, 0, 0}, {100, 0, 0}, {100, 20, 0}, {20, 20, 0}, {20, 80, 0}, {100, 80, 0}, {100, 100, 0}, {0, 100, 0}},
        {{5, 70, 0}, {5, 30, 0}, {95, 30, 0}, {95, 70, 0}},
    };
    EXPECT_EQ(hatchLoopLevels(mouth), (std::vector<std::size_t>{0, 0}));
    EXPECT_FALSE(hatchLoopLevels(mouth, 10).has_value());
}
