// Hatches made to cost: thousands of concentric circles, loops stacked in a
// column, loops lying over one another. Each is filled exactly or left out
// with a note that names it, and what is kept stays within the import's
// bound on vertices, whatever the machine's speed.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFHatchStyles.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFImport.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemAreas.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"
#include "Zovudidova/NumberText.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

// Named, not anonymous: the test files of a folder are compiled together.
namespace DXFHostileHatches {

std::string written(double value) {
    return Zovudidova::formatDouble(value);
}

Groups circleLoop(double x, double y, double r) {
    return {{72, "2"}, {10, written(x)}, {20, written(y)}, {40, written(r)}, {50, "0"}, {51, "360"}, {73, "1"}};
}

Groups rectangleLoop(double x, double y, double w, double h) {
    Groups loop;
    const double xs[] = {x, x + w, x + w, x, x}, ys[] = {y, y, y + h, y + h, y};
    for (int i = 0; i < 4; ++i) {
        loop.insert(loop.end(), {{72, "1"}, {10, written(xs[i])}, {20, written(ys[i])}, {11, written(xs[i + 1])},
                                 {21, written(ys[i + 1])}});
    }
    return loop;
}

Groups styled(const std::string& layer, const std::vector<Groups>& loops, int style) {
    Groups hatch = hatchOf(layer, loops);
    hatch.push_back({75, std::to_string(style)});
    return hatch;
}

struct Imported {
    std::vector<std::string> notes;
    std::vector<DXFImportState::Layer> layers;
};

Imported import(const Groups& hatches) {
    auto state = readDXFDrawing(writeTemporaryFile("hostile.dxf", entitiesSection(hatches)));
    EXPECT_TRUE(state.has_value());
    return {state->notes, state->takeLayers()};
}

std::size_t polygonVertices(const std::vector<PatternItemPtr>& items) {
    std::size_t vertices = 0;
    for (const PatternItemPtr& item : items) {
        if (const auto polygon = patternItemAs<Polygon>(item)) {
            vertices += polygon->points().size();
        }
    }
    return vertices;
}

} // namespace DXFHostileHatches

using namespace DXFHostileHatches;

// Concentric loops in any number fill exactly by every style: how they nest
// is found by a sweep, not by comparing pairs, and the "outer" and "ignore"
// styles fill only the levels they name. The hatch after them is filled too.
TEST(DXFHostileHatches, ConcentricLoopsFillExactlyInEveryStyle) {
    constexpr double pi = 3.141592653589793;
    constexpr int squares = 8000;
    std::vector<Groups> circles, nested;
    for (int k = 0; k < 20; ++k) {
        circles.push_back(circleLoop(0, 0, 10.0 + k));
    }
    // From the outermost in, each written from another corner.
    const auto side = [](int k) { return 2.0 * (squares - k) + 1; };
    for (int k = 0; k < squares; ++k) {
        nested.push_back(rectangleLoop(-(squares - k), -(squares - k), side(k), side(k)));
    }
    for (const int style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        Groups hatches = styled("Circles", circles, style);
        const Groups squaresHatch = styled("Squares", nested, style);
        hatches.insert(hatches.end(), squaresHatch.begin(), squaresHatch.end());
        const Groups after = styled("After", {rectangleLoop(0, 0, 2, 3)}, style);
        hatches.insert(hatches.end(), after.begin(), after.end());
        const Imported imported = import(hatches);
        EXPECT_TRUE(imported.notes.empty()) << (imported.notes.empty() ? "" : imported.notes.front());
        ASSERT_EQ(imported.layers.size(), 3u);
        double circlesArea = 0.0, squaresArea = 0.0;
        if (style == 0) {
            for (int k = 0; k < 20; k += 2) {
                circlesArea += pi * ((29.0 - k) * (29.0 - k) - (28.0 - k) * (28.0 - k));
            }
            for (int k = 0; k < squares; k += 2) {
                squaresArea += side(k) * side(k) - side(k + 1) * side(k + 1);
            }
        } else if (style == 1) {
            circlesArea = pi * (29.0 * 29.0 - 28.0 * 28.0);
            squaresArea = side(0) * side(0) - side(1) * side(1);
        } else {
            circlesArea = pi * 29.0 * 29.0;
            squaresArea = side(0) * side(0);
        }
        const auto areaOf = [&](std::size_t layer) {
            const auto [polygons, slices] = polygonAndSliceAreas(imported.layers[layer].items);
            return polygons + slices;
        };
        EXPECT_EQ(imported.layers[0].name, "Circles");
        EXPECT_NEAR(areaOf(0), circlesArea, 1e-9 * circlesArea);
        EXPECT_NEAR(areaOf(1), squaresArea, 1e-9 * squaresArea);
        EXPECT_NEAR(areaOf(2), 6.0, 1e-9);
    }
}

// Thin rectangles stacked in one column, by the outer style: none inside
// another, so all are filled, and telling so looks only at the pairs that
// overlap along y, which are none.
TEST(DXFHostileHatches, AColumnOfThinRectanglesIsFilledWhole) {
    constexpr int count = 20'000;
    std::vector<Groups> column;
    for (int k = 0; k < count; ++k) {
        column.push_back(rectangleLoop(0, 2.0 * k, 50, 1));
    }
    const Imported imported = import(styled("Column", column, 1));
    EXPECT_TRUE(imported.notes.empty());
    ASSERT_EQ(imported.layers.size(), 1u);
    EXPECT_EQ(imported.layers[0].items.size(), static_cast<std::size_t>(count));
    const auto [polygons, slices] = polygonAndSliceAreas(imported.layers[0].items);
    EXPECT_NEAR(polygons, 50.0 * count, 1e-9 * 50.0 * count);
}

// Loops that would be cut into more pieces, or cross each other more often,
// than an import allows are left out and told; what the import keeps stays
// within its bound.
TEST(DXFHostileHatches, HatchesPastTheBoundsAreLeftOutAndTold) {
    std::vector<Groups> largeCircles, overlapping;
    // Circles of 400 mm, each followed in thousands of chords.
    for (int k = 0; k < 3000; ++k) {
        largeCircles.push_back(circleLoop(0, 0, 400.0 + 0.001 * k));
    }
    // Squares of 50 mm, each shifted by a little: every side crosses the
    // sides of nearly every other square.
    for (int k = 0; k < 2000; ++k) {
        const double shift = 0.001 * k;
        Groups square = rectangleLoop(shift, 2 * shift, 50, 50);
        overlapping.push_back(square);
    }
    Groups hatches = styled("Circles", largeCircles, 0);
    const Groups squares = styled("Squares", overlapping, 0);
    hatches.insert(hatches.end(), squares.begin(), squares.end());
    const Imported imported = import(hatches);
    // Told in one line, however many hatches it concerns.
    EXPECT_EQ(imported.notes,
              (std::vector<std::string>{"2 hatches were not imported: filling them would take more time and memory "
                                        "than an import is allowed (the first: hatch 1 on layer \"Circles\", of "
                                        "3000 loops)"}));
    std::size_t kept = 0;
    for (const auto& layer : imported.layers) {
        kept += polygonVertices(layer.items);
    }
    EXPECT_LE(kept, mostImportHatchVertices);
}
