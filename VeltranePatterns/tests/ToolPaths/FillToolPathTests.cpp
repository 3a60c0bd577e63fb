/*
 * Checks the coordinates a Fill expands into and the Fill's own derived values. Passes run back
 * and forth across the long side, stepping half the feature width over the scale factor between
 * them, and the path must end at the Fill's ending coordinate. The Fill's reversed and scaled
 * copies are checked against hand-worked corners. Undefined spacing and pass counts too large to
 * draw give an empty path, and fillToolPathExceedsLimit tells the second case apart from the
 * first.
 */
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/ItemSoundness.hpp"
#include "VeltranePatterns/Source/ToolPaths/FillToolPath.hpp"

using namespace VeltranePatterns;

namespace {

// One table row: a Fill's start, extent and pass direction, and the path expected for feature
// width 10 and scale factor 1.
struct FillCase {
    const char* name;
    Coordinate start;
    FillDimensions dimensions;
    Fill::FillType type;
    // The expected coordinates follow the start; the start itself is not listed.
    std::vector<Coordinate> path;
};

const Fill::FillType horizontal = Fill::FillType::horizontal;
const Fill::FillType vertical = Fill::FillType::vertical;

} // namespace

TEST(FillToolPath, PassesStepHalfAFeatureWidthAndEndAtTheFarCorner) {
    const std::vector<FillCase> cases{
        {"height 10",
         {0, 0, 5},
         {100, 10, 0},
         horizontal,
         {{100, 0, 5}, {100, 5, 5}, {0, 5, 5}, {0, 10, 5}, {100, 10, 5}}},
        {"height 15: last row swept out and back",
         {0, 0, 5},
         {100, 15, 0},
         horizontal,
         {{100, 0, 5},
          {100, 5, 5},
          {0, 5, 5},
          {0, 10, 5},
          {100, 10, 5},
          {100, 15, 5},
          {0, 15, 5},
          {100, 15, 5}}},
        {"height 12: last step stops on the far edge",
         {0, 0, 5},
         {100, 12, 0},
         horizontal,
         {{100, 0, 5},
          {100, 5, 5},
          {0, 5, 5},
          {0, 10, 5},
          {100, 10, 5},
          {100, 12, 5},
          {0, 12, 5},
          {100, 12, 5}}},
        {"vertical",
         {0, 0, 0},
         {10, 100, 0},
         vertical,
         {{0, 100, 0}, {5, 100, 0}, {5, 0, 0}, {10, 0, 0}, {10, 100, 0}}},
        {"negative dimensions",
         {0, 0, 0},
         {-100, -10, 0},
         horizontal,
         {{-100, 0, 0}, {-100, -5, 0}, {0, -5, 0}, {0, -10, 0}, {-100, -10, 0}}},
        {"no passes", {0, 0, 0}, {100, 0, 0}, horizontal, {{100, 0, 0}}},
        {"no passes, far corner within 1", {3, 4, 1}, {0.5, 0, 0}, horizontal, {{2.5, 4, 1}, {3.5, 4, 1}}},
    };
    // With width 10 and scale 1 each step is 5. A height of 15 puts a row on the far edge, which
    // is then swept out and back. A height of 12 has its last step stopped at 12.
    for (const FillCase& c : cases) {
        const Fill fill(c.start, c.dimensions, c.type);
        const std::vector<Coordinate> path = calculateFillDrawingCoordinates(fill, 10, 1);
        EXPECT_EQ(path, c.path) << c.name;
        EXPECT_EQ(path.back(), *fill.endingCoordinate()) << c.name;
    }
    // 310 is the drawn length of the first case: three passes of 100 plus two steps of 5.
    EXPECT_DOUBLE_EQ(Fill({0, 0, 5}, {100, 10, 0}, horizontal).itemLengthForFeatureWidth(10, 1), 310.0);
    // The scale factor divides the spacing.
    EXPECT_EQ(calculateFillDrawingCoordinates(Fill({0, 0, 5}, {100, 10, 0}, horizontal), 20, 2),
              cases.front().path);
}

TEST(FillToolPath, ReversedFillEndsWhereTheFirstStarted) {
    const auto fill = std::make_shared<const Fill>(Coordinate{10, 10, 3}, FillDimensions{-4, 6, 99}, vertical,
                                                   1.0, 2.0, true);
    // The limits span the start and start plus extent in x and y: x from 6 to 10, y from 10 to 16.
    // The z extent of 99 leaves z at 3.
    EXPECT_EQ(fill->limits(), (Limits{6, 10, 10, 16, 3, 3}));
    const auto reversed = patternItemAs<Fill>(fill->reversed());
    ASSERT_TRUE(reversed);
    // The reversed fill starts at the first fill's far corner, (10 - 4, 10 + 6). Its x and y
    // extents are negated, but its z extent is not.
    EXPECT_EQ(reversed->startingCoordinate(), (Coordinate{6, 16, 3}));
    EXPECT_EQ(reversed->dimensions(), (FillDimensions{4, -6, 99}));
    EXPECT_EQ(reversed->fillType(), vertical);
    EXPECT_EQ(calculateFillDrawingCoordinates(*reversed, 1, 1).back(), fill->startingCoordinate());

    // Scaling multiplies the start and all three extents, and keeps velocity, acceleration and
    // surface sensing.
    const auto scaled = patternItemAs<Fill>(fill->scaledBy(2));
    EXPECT_EQ(scaled->startingCoordinate(), (Coordinate{20, 20, 6}));
    EXPECT_EQ(scaled->dimensions(), (FillDimensions{-8, 12, 198}));
    EXPECT_EQ(scaled->velocity(), 1.0);
    EXPECT_EQ(scaled->acceleration(), 2.0);
    EXPECT_TRUE(scaled->surfaceSensing());
}

TEST(FillToolPath, UndefinedSpacingOrTooManyPassesGiveNoPath) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Fill fill({0, 0, 0}, {100, 10, 0}, horizontal);
    for (const auto& [featureWidth, scaleFactor] : std::vector<std::pair<double, double>>{
             {0, 1}, {-10, 1}, {nan, 1}, {10, 0}, {10, inf}, {10, nan}, {inf, 1}}) {
        EXPECT_TRUE(calculateFillDrawingCoordinates(fill, featureWidth, scaleFactor).empty())
            << featureWidth << " / " << scaleFactor;
        EXPECT_EQ(fill.itemLengthForFeatureWidth(featureWidth, scaleFactor), 0.0);
    }
    // A spacing of half of 1e-300 over a height of 1e300 gives a pass count too large to
    // represent, and a height of 1e9 at step 0.5 gives too many passes.
    EXPECT_TRUE(
        calculateFillDrawingCoordinates(Fill({0, 0, 0}, {100, 1e300, 0}, horizontal), 1e-300, 1).empty());
    EXPECT_TRUE(calculateFillDrawingCoordinates(Fill({0, 0, 0}, {100, 1e9, 0}, horizontal), 1, 1).empty());
    // Only too many passes are told apart from a path that is not defined.
    EXPECT_TRUE(fillToolPathExceedsLimit(Fill({0, 0, 0}, {100, 1e300, 0}, horizontal), 1e-300, 1));
    EXPECT_TRUE(fillToolPathExceedsLimit(Fill({0, 0, 0}, {100, 1e9, 0}, horizontal), 1, 1));
    EXPECT_FALSE(fillToolPathExceedsLimit(fill, 10, 1));
    // A zero width is undefined spacing, not too many passes, so it is not flagged here.
    EXPECT_FALSE(fillToolPathExceedsLimit(fill, 0, 1));
    // No fill has a corner or an extent that is not a number.
    EXPECT_THROW((void)Fill({nan, 0, 0}, {100, 10, 0}, horizontal), UnsoundPatternItem);
    EXPECT_THROW((void)Fill({0, 0, 0}, {100, inf, 0}, vertical), UnsoundPatternItem);
}
