// What the preview remembers of each layer's drawing: a layer's item segment
// until the next reset, which forgets every layer, also those the painting
// after it never reached (hidden ones); and a pen per display state, given
// back only for the scale factor and feature width it was remembered with.

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <QPen>

#include "VeltranePatterns/Source/Drawing/PatternItemLayerSegments.hpp"

namespace VeltranePatterns {
namespace {

TEST(PatternItemLayerSegments, GivesASegmentBackUntilTheNextReset) {
    PatternItemLayerSegments segments;
    segments.reset(3);
    const ItemSegment segment{.start = {1, 2}, .end = {3, 4}, .reachX = 0.5};
    segments.remember(0, segment);
    segments.remember(1, std::nullopt);
    ASSERT_NE(segments.segment(0), nullptr);
    EXPECT_EQ(*segments.segment(0), segment);
    EXPECT_TRUE(segments.knows(1));
    EXPECT_EQ(segments.segment(1), nullptr); // draws something else
    EXPECT_FALSE(segments.knows(2));         // never painted
    EXPECT_EQ(segments.segment(2), nullptr);
    EXPECT_FALSE(segments.knows(7));
    segments.remember(7, segment); // past the layers: ignored
    EXPECT_EQ(segments.segment(7), nullptr);

    for (const std::size_t count : {3U, 2U, 5U}) {
        segments.reset(count);
        segments.remember(1, segment);
        EXPECT_FALSE(segments.knows(0)) << count;
        EXPECT_FALSE(segments.knows(2)) << count;
        EXPECT_NE(segments.segment(1), nullptr) << count;
    }
}

TEST(PatternItemLayerSegments, GivesEachOfManyLayersItsOwnSegmentInAnyOrderOfRemembering) {
    // Layers remembered out of their order, about a third of them drawing
    // something else, many thousands of segments; then fewer layers after a
    // reset, and more again.
    std::mt19937 random(5);
    PatternItemLayerSegments segments;
    for (const std::size_t count : {20000U, 3000U, 9000U}) {
        segments.reset(count);
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        const auto segmentOf = [&](std::size_t position) {
            const double p = static_cast<double>(position) + static_cast<double>(count);
            return ItemSegment{.start = {p, -p}, .end = {p * 2, 1}, .reachX = p / 4};
        };
        for (const std::size_t position : order) {
            segments.remember(position,
                              position % 3 == 1 ? std::nullopt : std::optional(segmentOf(position)));
        }
        for (std::size_t position = 0; position < count; ++position) {
            ASSERT_TRUE(segments.knows(position)) << count << ": " << position;
            if (position % 3 == 1) {
                EXPECT_EQ(segments.segment(position), nullptr) << count << ": " << position;
            } else {
                ASSERT_NE(segments.segment(position), nullptr) << count << ": " << position;
                EXPECT_EQ(*segments.segment(position), segmentOf(position)) << count << ": " << position;
            }
        }
        EXPECT_FALSE(segments.knows(count));
    }
}

TEST(PatternItemLayerSegments, GivesAPenBackForItsScaleFactorAndFeatureWidthOnly) {
    PatternItemLayerSegments segments;
    const QPen pen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen grey(Qt::gray, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
    EXPECT_EQ(segments.pen(DisplayState::normal, 0.0, 0.0), nullptr);
    segments.rememberPen(DisplayState::normal, 0.5, 40.0, pen);
    segments.rememberPen(DisplayState::printed, 0.5, 40.0, grey);
    ASSERT_NE(segments.pen(DisplayState::normal, 0.5, 40.0), nullptr);
    EXPECT_EQ(*segments.pen(DisplayState::normal, 0.5, 40.0), pen);
    EXPECT_EQ(segments.penWidth(DisplayState::normal), 2.0);
    EXPECT_EQ(segments.penCap(DisplayState::printed), Qt::SquareCap);
    EXPECT_EQ(segments.pen(DisplayState::selected, 0.5, 40.0), nullptr);
    EXPECT_EQ(segments.pen(DisplayState::normal, 0.25, 40.0), nullptr);
    EXPECT_EQ(segments.pen(DisplayState::normal, 0.5, 41.0), nullptr);

    // A reset keeps the pens: they do not depend on the layers' items.
    segments.reset(4);
    EXPECT_NE(segments.pen(DisplayState::printed, 0.5, 40.0), nullptr);

    // A pen of another scale forgets those of the old one.
    const QPen wider(Qt::black, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    segments.rememberPen(DisplayState::normal, 1.0, 40.0, wider);
    EXPECT_EQ(segments.pen(DisplayState::printed, 0.5, 40.0), nullptr);
    EXPECT_EQ(segments.pen(DisplayState::printed, 1.0, 40.0), nullptr);
    ASSERT_NE(segments.pen(DisplayState::normal, 1.0, 40.0), nullptr);
    EXPECT_EQ(segments.penWidth(DisplayState::normal), 4.0);

    // A scale that is not a number matches nothing, not even itself.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    segments.rememberPen(DisplayState::normal, nan, 40.0, pen);
    EXPECT_EQ(segments.pen(DisplayState::normal, nan, 40.0), nullptr);
}

} // namespace
} // namespace VeltranePatterns
