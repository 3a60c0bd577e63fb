/*
 * Tests of importing a photoplot into a pattern. A fixture coupon gives its items in one Gerber
 * layer, with limits that its pads reach, and fixed pattern settings. Each import gives a separate
 * pattern, and a file that cannot be opened gives none. A region that doubles back becomes convex
 * polygons that survive an XML save and reopen. The helpers turn items and limits into text with
 * describe, so a whole result compares as one value.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GerberItemText.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"

using namespace VeltranePatterns;
using namespace GerberTestSupport;
using Zovudidova::DistanceUnit;

namespace {

// The items come in the layer's own order, one string each, so a test checks the whole layer in a
// single comparison.
std::vector<std::string> describeItems(const SolutionLayer& layer) {
    std::vector<std::string> items;
    for (const auto& item : layer.patternItems()) {
        items.push_back(describe(item));
    }
    return items;
}

// Limits takes x, then y, then z, each lower before upper, so the pattern's minimum and maximum
// triples are interleaved here.
std::string describeLimits(const Pattern& pattern) {
    const auto& lower = pattern.minimumLimits();
    const auto& upper = pattern.maximumLimits();
    return describe(Limits{lower.x, upper.x, lower.y, upper.y, lower.z, upper.z});
}

} // namespace

TEST(GerberImport, CouponGivesItsItemsInOneLayerWithThePadsInsideTheLimits) {
    const auto pattern = patternFromGerberFile(std::filesystem::path(GERBER_FIXTURE_DIRECTORY) / "coupon.gbr");
    ASSERT_NE(pattern, nullptr);
    // Inches first, then millimetres: the last declaration wins, nothing is converted.
    EXPECT_EQ(pattern->lengthUnit(), DistanceUnit::millimeters);
    ASSERT_EQ(pattern->solutionLayers().size(), 1u);
    const SolutionLayer& layer = pattern->solutionLayers().front();
    EXPECT_EQ(layer.solutionName(), "Gerber");
    // The pattern's y is the file's turned over: a pad at file y 2 shows as -2, and a zero y
    // prints as -0.0.
    EXPECT_EQ(describeItems(layer),
              (std::vector<std::string>{
                  "Line (0.0, -0.0, 0.0) to (10.0, -0.0, 0.0)",
                  "Line (10.0, -0.0, 0.0) to (10.0, -5.0, 0.0)",
                  "ArcFill (2.0, -2.0, 0.0) radii 0.2 to 0.5 angles 0.0 degrees to 360.0 degrees clockwise",
                  "Fill (4.0, 0.5, 0.0) size 2.0 x 1.0 x 0.0 horizontal",
                  "ArcFill (8.0, -4.0, 0.0) radii 0.0 to 0.5 angles 180.0 degrees to 360.0 degrees clockwise",
                  "Fill (7.5, -4.0, 0.0) size 1.0 x 2.0 x 0.0 vertical",
                  "ArcFill (8.0, -2.0, 0.0) radii 0.0 to 0.5 angles 0.0 degrees to 180.0 degrees clockwise",
                  "Polygon (3.6, -4) (3.3, -4.519615) (2.7, -4.519615) (2.4, -4) (2.7, -3.480385) (3.3, -3.480385)",
                  "Fill (-1.25, -6.75, 0.0) size 1.5 x 1.5 x 0.0 vertical",
              }));
    // The square pad at (-0.5, -6) reaches to x -1.25 and y -6.75; the rectangle
    // at (5, 1) up to y 1.5.
    EXPECT_EQ(describeLimits(*pattern), "x -1.25 to 10.0, y -6.75 to 1.5, z 0.0 to 0.0");
}

TEST(GerberImport, PatternSettingsAreFixed) {
    const auto pattern = patternFromGerberFile(std::filesystem::path(GERBER_FIXTURE_DIRECTORY) / "coupon.gbr");
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->xScaleFactor(), 1.0);
    EXPECT_EQ(pattern->yScaleFactor(), 1.0);
    EXPECT_EQ(pattern->featureWidth(), 50.0);
    // The optional settings are left unset, so each reads as false.
    EXPECT_FALSE(pattern->gridSpacing());
    EXPECT_FALSE(pattern->canvasWidth());
    EXPECT_FALSE(pattern->canvasHeight());
    EXPECT_FALSE(pattern->canvasUpperLeft());
    EXPECT_TRUE(pattern->continuous());
    EXPECT_FALSE(pattern->useSprayingInsteadOfDispensing());
    EXPECT_FALSE(pattern->stayAtEndOfPatternWhenDone());
}

TEST(GerberImport, EachImportBuildsAnIndependentPattern) {
    const auto path = std::filesystem::path(GERBER_FIXTURE_DIRECTORY) / "coupon.gbr";
    const auto first = patternFromGerberFile(path);
    const auto second = patternFromGerberFile(path);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The two pointers differ while the items match, so the two results share no pattern object.
    EXPECT_NE(first, second);
    EXPECT_EQ(describeItems(first->solutionLayers().front()), describeItems(second->solutionLayers().front()));
}

TEST(GerberImport, FileThatCannotBeOpenedGivesNoPattern) {
    // Both a missing path and a directory give a null pattern, not an empty one.
    EXPECT_EQ(patternFromGerberFile("/nonexistent/dotfield/board.gbr"), nullptr);
    EXPECT_EQ(patternFromGerberFile(scratchDirectory()), nullptr);
}

// A region whose outline runs out along one line and back short of where it
// started imports as strictly convex polygons without the zero-width spike,
// and the pattern saved and reopened holds the same items.
TEST(GerberImport, ARegionThatDoublesBackImportsAsConvexPolygonsThatReopenAsThemselves) {
    // In format 3.6, X5000000 is 5 mm and X5001 is 0.005001 mm. The outline goes out to (5, 0),
    // back to (0.005001, 0), up to (6, 3), down to (6, 0) and home. The stretch along y 0 encloses
    // nothing, leaving only that triangle.
    const std::string region =
        "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nG36*\nX0Y0D02*\nG01X5000000Y0D01*\n"
        "X5001Y0D01*\nX6000000Y3000000D01*\nX6000000Y0D01*\nX0Y0D01*\nG37*\nM02*\n";
    const ImportedPattern imported = importGerberFile(writeFile("doubling.gbr", region));
    ASSERT_NE(imported.pattern, nullptr);
    const auto& items = imported.pattern->solutionLayers().front().patternItems();
    ASSERT_FALSE(items.empty());
    double area = 0.0;
    for (const PatternItemPtr& item : items) {
        // Every item of the region is expected to be a polygon.
        const std::vector<Coordinate>& points = patternItemAs<Polygon>(item)->points();
        const std::size_t n = points.size();
        int left = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Coordinate& a = points[i];
            const Coordinate& b = points[(i + 1) % n];
            const Coordinate& c = points[(i + 2) % n];
            // This is the cross product of two edges in a row. A zero means three points lie on a
            // line, and a change of sign means a reflex corner. All signs alike proves the polygon
            // strictly convex.
            const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            EXPECT_NE(cross, 0.0) << describe(item);
            left += cross > 0.0 ? 1 : 0;
            // The signed shoelace terms are summed over all polygons, and the check takes the size
            // of the sum. For this triangle that is (6 - 0.005001) * 3 / 2 = 8.9924985.
            area += (a.x * b.y - b.x * a.y) / 2;
        }
        EXPECT_TRUE(left == 0 || left == static_cast<int>(n)) << describe(item);
    }
    // The triangle (0.005001, 0), (6, -3), (6, 0).
    EXPECT_NEAR(std::fabs(area), (6 - 0.005001) * 3 / 2, 1e-9);
    // The saved text is read back; the reopened pattern must give no notes and the same number of
    // items.
    const std::string saved = imported.pattern->dataForXMLRepresentation(1, std::nullopt, {});
    const ImportedPattern reopened = readPatternXMLData(saved);
    ASSERT_NE(reopened.pattern, nullptr);
    EXPECT_TRUE(reopened.notes.empty());
    ASSERT_EQ(reopened.pattern->solutionLayers().front().patternItems().size(), items.size());
    // Saving the reopened pattern must give the very same text, so nothing changed in the round
    // trip.
    EXPECT_EQ(reopened.pattern->dataForXMLRepresentation(1, std::nullopt, {}), saved);
}
