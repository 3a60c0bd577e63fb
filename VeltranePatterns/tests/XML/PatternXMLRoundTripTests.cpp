// What the writer writes, the reader reads back the same: writing the read
// pattern again gives the same bytes, layer for layer and item for item.

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"
#include "Zovudidova/NumberText.hpp"

using namespace VeltranePatterns;

namespace {

// Reduces a pattern to each layer's solution name and item count, in order, so that two patterns
// can be compared by their layer layout without comparing the items themselves.
std::vector<std::pair<std::string, std::size_t>> layerShapes(const Pattern& pattern) {
    std::vector<std::pair<std::string, std::size_t>> shapes;
    for (const SolutionLayer& layer : pattern.solutionLayers()) {
        shapes.emplace_back(layer.solutionName(), layer.patternItems().size());
    }
    return shapes;
}

// Every polygon built here shares the same remaining constructor arguments, so the test polygons
// differ only in their outlines.
std::shared_ptr<const Polygon> polygon(std::vector<Coordinate> points) {
    return std::make_shared<const Polygon>(std::move(points), 3.0, std::nullopt, true);
}

} // namespace

// Every kind and every empty layer reads back as written. Polygons whose
// outlines enclose no area would print nothing: they are left out when read,
// and the notes say how many.
TEST(PatternXMLRoundTrip, WriteReadWriteKeepsEveryKindAndEmptyLayersAndLeavesOutPolygonsWithoutArea) {
    using Zovudidova::degrees;
    // Layer A holds these items, and they must come back unchanged: the byte comparison at the end
    // of this test fails if any item reads back differently.
    const std::vector<PatternItemPtr> everyKind{
        std::make_shared<const Line>(Coordinate{0, 1, 2}, Coordinate{3, 4, 5}, 6.0, 7.0, true),
        std::make_shared<const Point>(Coordinate{1, 2, 3}, Zovudidova::milliseconds(250), true),
        std::make_shared<const Fill>(Coordinate{0, 0, 0}, FillDimensions{-100, 50, 3},
                                     Fill::FillType::horizontal, 1.0, std::nullopt, false),
        std::make_shared<const Fill>(Coordinate{5, 5, 0}, FillDimensions{5, 95, 0}, Fill::FillType::vertical,
                                     std::nullopt, std::nullopt, false),
        std::make_shared<const Arc>(Coordinate{1, 2, 0}, degrees(350), degrees(10), 10.0,
                                    RotationalDirection::counterClockwise, std::nullopt, 2.0, false),
        std::make_shared<const ArcFill>(2.0, 10.0, Coordinate{1, 2, 4}, degrees(0), degrees(90),
                                        RotationalDirection::clockwise, std::nullopt, std::nullopt, true),
        polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}),
        std::make_shared<const PatternPause>(1.5),
    };
    // These four outlines enclose no area: no vertex, one vertex, two vertices, and three
    // collinear vertices at x 0, 5 and 10. The reader drops each of them, which gives the count of
    // 4 in the note.
    const std::vector<PatternItemPtr> withoutArea{
        polygon({}),
        polygon({{5, 5, 0}}),
        polygon({{0, 0, 0}, {10, 0, 1}}),
        polygon({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}),
    };
    // Builds the same five layers each time and varies only layer B. The empty layers at the
    // start, in the middle (with an empty name) and at the end check that the positions of empty
    // layers are kept.
    const auto patternOf = [&everyKind](const std::vector<PatternItemPtr>& layerB) {
        return Pattern(Zovudidova::DistanceUnit::microns, 1, 1, 50, 100.0, std::nullopt, std::nullopt,
                       std::nullopt, false, false, false,
                       {SolutionLayer({}, "empty first"), SolutionLayer(everyKind, "A"),
                        SolutionLayer({}, ""), SolutionLayer(layerB, "B"), SolutionLayer({}, "empty last")},
                       {}, {});
    };
    const Pattern original = patternOf(withoutArea);
    // Every call to dataForXMLRepresentation passes the same arguments, so the texts it produces
    // can be compared byte for byte.
    const ImportedPattern read = readPatternXMLData(original.dataForXMLRepresentation(1, std::nullopt, {}));
    ASSERT_TRUE(read.pattern);
    // One note covers all four dropped polygons, rather than one note for each.
    EXPECT_EQ(read.notes, (std::vector<std::string>{"4 polygons have no area and were left out"}));
    // The expected result keeps layer B in its place and under its name, but with no items.
    const Pattern kept = patternOf({});
    // The layer shapes are compared first, so that a lost or moved layer gives a clearer failure
    // than a text difference.
    EXPECT_EQ(layerShapes(*read.pattern), layerShapes(kept));
    EXPECT_EQ(read.pattern->dataForXMLRepresentation(1, std::nullopt, {}),
              kept.dataForXMLRepresentation(1, std::nullopt, {}));
}

TEST(PatternXMLRoundTrip, ADisabledLayerReadsBackEmptyInItsPlace) {
    const auto point = std::make_shared<const Point>(Coordinate{1, 2, 0}, Zovudidova::milliseconds(1));
    const Pattern original(
        Zovudidova::DistanceUnit::microns, 1, 1, 50, 100.0, std::nullopt, std::nullopt, std::nullopt, false,
        false, false,
        {SolutionLayer({point}, "on"), SolutionLayer({point}, "off"), SolutionLayer({point}, "also on")}, {},
        {});
    // The third argument lists "off" as the one disabled solution. That layer is still written,
    // and it reads back with no items, between the two layers that are still on.
    const std::shared_ptr<Pattern> read =
        patternFromXMLData(original.dataForXMLRepresentation(1, std::nullopt, {"off"}));
    ASSERT_TRUE(read);
    EXPECT_EQ(layerShapes(*read),
              (std::vector<std::pair<std::string, std::size_t>>{{"on", 1}, {"off", 0}, {"also on", 1}}));
}

// A saved pattern reopens as the pattern that was saved. Outlines that are not
// convex are split into convex parts when first read; the parts, once written,
// read back as themselves, also where a part of the first reading would split
// or thin again (spikes, vertices on straight edges, nearly straight runs).
TEST(PatternXMLRoundTrip, ReadWriteReadWriteGivesTheSameTextForManyOutlines) {
    // A fixed seed gives the same 400 outlines on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::string polygons;
    for (int outline = 0; outline < 400; ++outline) {
        // Each outline gets from 4 to 23 base vertices.
        const int count = 4 + static_cast<int>(unit(random) * 20);
        std::vector<Coordinate> points;
        for (int i = 0; i < count; ++i) {
            // The jitter is under 0.8 of a step, so the angles keep increasing around the circle.
            // For example, with count 4, i 1 and jitter 0.5, the angle is 2π·1.5/4 = 3π/4. Radii
            // between 100 and 1000 then make most outlines non-convex.
            const double angle = 2 * 3.141592653589793 * (i + 0.8 * unit(random)) / count;
            const double radius = 100 + 900 * unit(random);
            // Rounding to whole units keeps the written numbers short and exact.
            const Coordinate vertex{std::round(radius * std::cos(angle)),
                                    std::round(radius * std::sin(angle)), 0};
            const double shape = unit(random);
            // When points is still empty, a shape below 0.15 falls through to the spike branch
            // instead.
            if (shape < 0.15 && !points.empty()) {
                // A vertex on the straight line from the last one.
                points.push_back({(points.back().x + vertex.x) / 2, (points.back().y + vertex.y) / 2, 0});
            } else if (shape < 0.25) {
                // A spike out and back along one line.
                points.push_back(vertex);
                // This point lies 1.5 times farther out along the same ray. The push at the end of
                // the loop then returns to the vertex, so the outline goes out and back along one
                // line.
                points.push_back({vertex.x * 1.5, vertex.y * 1.5, 0});
            }
            points.push_back(vertex);
        }
        polygons += "<polygon>";
        for (const Coordinate& point : points) {
            polygons += "<vertex><x>" + Zovudidova::formatDouble(point.x) + "</x><y>" +
                        Zovudidova::formatDouble(point.y) + "</y></vertex>";
        }
        // Cycling the solution through 0, 1 and 2 spreads the outlines over three layers.
        polygons += "<solution>" + std::to_string(outline % 3) + "</solution></polygon>";
    }
    const std::shared_ptr<Pattern> first = patternFromXMLData("<pattern>" + polygons + "</pattern>");
    ASSERT_TRUE(first);
    // The first read has already split the outlines into convex parts. The check is that a second
    // read does not change those parts any further.
    const std::string saved = first->dataForXMLRepresentation(1, std::nullopt, {});
    const std::shared_ptr<Pattern> reopened = patternFromXMLData(saved);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(layerShapes(*reopened), layerShapes(*first));
    const std::string savedAgain = reopened->dataForXMLRepresentation(1, std::nullopt, {});
    // Finds the first differing byte for the failure message. If one text is a prefix of the
    // other, the reported position is the length of the shorter one.
    const auto differ = std::mismatch(saved.begin(), saved.end(), savedAgain.begin(), savedAgain.end());
    EXPECT_TRUE(savedAgain == saved) << "first difference at byte " << (differ.first - saved.begin());
}

TEST(PatternXMLRoundTrip, APatternWithoutGridSpacingOrCanvasReopensWithout) {
    // The fifth argument, which is 100.0 in the other tests, is nullopt here, as are the three
    // after it. No layers are given.
    const Pattern original(Zovudidova::DistanceUnit::microns, 1, 1, 50, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, false, false, false, {}, {}, {});
    const std::string saved = original.dataForXMLRepresentation(1, std::nullopt, {});
    const std::shared_ptr<Pattern> reopened = patternFromXMLData(saved);
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->gridSpacing());
    EXPECT_FALSE(reopened->canvasWidth());
    // Leaving these values out must also give exactly the same text when it is written again.
    EXPECT_EQ(reopened->dataForXMLRepresentation(1, std::nullopt, {}), saved);
}
