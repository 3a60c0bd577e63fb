/*
 * Checks lines, points and pauses: their lengths, extents, connection and the new items that
 * reversal and scaling return. Each derived item is recovered through patternItemAs, which gives
 * null for another kind. The original is left unchanged. A line carries its optional velocity and
 * acceleration and its surface-sensing flag into every item derived from it, and a point keeps its
 * duration. A pause reverses to the very same pointer.
 */
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"

using namespace VeltranePatterns;
using Zovudidova::milliseconds;

TEST(Line, LengthLimitsReversalAndScaling) {
    const auto line =
        std::make_shared<const Line>(Coordinate{0, 0, 0}, Coordinate{3, 4, 100}, 7.0, 8.0, true);
    // The length is the x-y distance, √(3²+4²) = 5. If z counted it would be about 100.1, and the
    // feature width of 50 is not added.
    EXPECT_DOUBLE_EQ(line->itemLengthForFeatureWidth(50, 3), 5.0);
    // Limits hold min x, max x, min y, max y, min z, max z. From (5,1,9) and (2,7,3) that is
    // {2,5,1,7,3,9}.
    EXPECT_EQ(Line({5, 1, 9}, {2, 7, 3}).limits(), (Limits{2, 5, 1, 7, 3, 9}));

    // ASSERT, because the lines after dereference the result, and patternItemAs gives null for
    // another kind.
    const auto reversed = patternItemAs<Line>(line->reversed());
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->startingPoint(), (Coordinate{3, 4, 100}));
    EXPECT_EQ(reversed->endingPoint(), (Coordinate{0, 0, 0}));
    EXPECT_EQ(reversed->velocity(), 7.0);
    EXPECT_EQ(reversed->acceleration(), 8.0);
    EXPECT_TRUE(reversed->surfaceSensing());
    // Reversing twice gives back the original start.
    EXPECT_EQ(patternItemAs<Line>(reversed->reversed())->startingPoint(), line->startingPoint());

    // Each coordinate is doubled, z included (100 becomes 200), so a start at the origin stays
    // put. Velocity and acceleration are not scaled.
    const auto scaled = patternItemAs<Line>(line->scaledBy(2));
    EXPECT_EQ(scaled->startingPoint(), (Coordinate{0, 0, 0}));
    EXPECT_EQ(scaled->endingPoint(), (Coordinate{6, 8, 200}));
    EXPECT_EQ(scaled->velocity(), 7.0);
    EXPECT_EQ(scaled->acceleration(), 8.0);
    // The original never changes.
    EXPECT_EQ(line->endingPoint(), (Coordinate{3, 4, 100}));
}

// Two velocities, two accelerations and two flags give eight lines, each checked on itself and on
// its reversal and scaling.
TEST(Line, KeepsItsMotionAndSurfaceSensingInEveryCombination) {
    // The flag is held with the velocity and acceleration: each may come
    // without the others, and reversing or scaling keeps all three.
    for (const std::optional<double> velocity : {std::optional<double>(), std::optional<double>(7.0)}) {
        for (const std::optional<double> acceleration :
             {std::optional<double>(), std::optional<double>(0.0)}) {
            for (const bool sensing : {false, true}) {
                // The trace reads as three digits, such as "101" for velocity, no acceleration,
                // sensing.
                SCOPED_TRACE(std::to_string(velocity.has_value()) + std::to_string(acceleration.has_value()) +
                             std::to_string(sensing));
                const auto line = std::make_shared<const Line>(Coordinate{1, 2, 3}, Coordinate{4, 5, 6},
                                                               velocity, acceleration, sensing);
                for (const PatternItemPtr& item :
                     {PatternItemPtr(line), line->reversed(), line->scaledBy(3)}) {
                    EXPECT_EQ(item->velocity(), velocity);
                    EXPECT_EQ(item->acceleration(), acceleration);
                    EXPECT_EQ(item->surfaceSensing(), sensing);
                }
            }
        }
    }
}

TEST(PatternItem, ConnectsWithIsInclusiveAndNeedsAnEnd) {
    const Line line({0, 0, 0}, {10, 10, 0});
    // A point 0.01 off the line's end in both x and y connects; one 0.02 off in x does not.
    EXPECT_TRUE(line.connectsWith(Point({10.01, 9.99, 0}, milliseconds(0))));
    EXPECT_FALSE(line.connectsWith(Point({10.02, 10, 0}, milliseconds(0))));
    // No item has a place that is not a number to connect with.
    EXPECT_THROW(Point({10, 10, std::numeric_limits<double>::quiet_NaN()}, milliseconds(0)),
                 UnsoundPatternItem);
    // A point has no ending coordinate, so it connects with nothing, not even a point at the same
    // place.
    EXPECT_FALSE(Point({0, 0, 0}, milliseconds(0)).connectsWith(Point({0, 0, 0}, milliseconds(0))));
}

TEST(Point, HasNoTravelAndScalesItsLocationOnly) {
    const auto point = std::make_shared<const Point>(Coordinate{1, 2, 3}, milliseconds(250), true);
    // Unlike a line, a point's length is the feature width, 50.
    EXPECT_DOUBLE_EQ(point->itemLengthForFeatureWidth(50, 3), 50.0);
    EXPECT_FALSE(point->endingCoordinate());
    EXPECT_FALSE(point->velocity());
    EXPECT_FALSE(point->acceleration());
    EXPECT_EQ(point->limits(), (Limits{1, 1, 2, 2, 3, 3}));

    const auto reversed = patternItemAs<Point>(point->reversed());
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->location(), point->location());
    EXPECT_TRUE(reversed->surfaceSensing());

    const auto scaled = patternItemAs<Point>(point->scaledBy(2));
    EXPECT_EQ(scaled->location(), (Coordinate{2, 4, 6}));
    EXPECT_EQ(scaled->duration(), milliseconds(250));
    EXPECT_TRUE(scaled->surfaceSensing());
}

TEST(PatternPause, StartsHighAboveTheOriginAndReversesToItself) {
    const PatternItemPtr pause = std::make_shared<const PatternPause>(3.5);
    EXPECT_EQ(pause->startingCoordinate(), (Coordinate{0, 0, 100000.0}));
    EXPECT_FALSE(pause->endingCoordinate());
    EXPECT_EQ(pause->itemLengthForFeatureWidth(50, 1), 0.0);
    // A pause has no place, so its limits are the default-built ones.
    EXPECT_EQ(pause->limits(), Limits{});
    EXPECT_FALSE(pause->surfaceSensing());
    // The same pointer comes back, not a copy.
    EXPECT_EQ(pause->reversed(), pause);
    // Scaling leaves the pause's duration of 3.5 unchanged.
    const auto scaled = patternItemAs<PatternPause>(pause->scaledBy(10));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->duration(), 3.5);
    EXPECT_FALSE(patternItemAs<Line>(pause));
}
