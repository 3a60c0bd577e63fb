// What the preview remembers of each layer's drawing: a segment is given back
// only for the pen it was drawn with, and a reset forgets every layer, also
// those the painting after it never reached (hidden ones).

#include <gtest/gtest.h>

#include <QPen>

#include "VeltranePatterns/Source/Drawing/PatternItemLayerSegments.hpp"

namespace VeltranePatterns {
namespace {

TEST(PatternItemLayerSegments, GivesASegmentBackForItsPenUntilTheNextReset) {
    PatternItemLayerSegments segments;
    segments.reset(3);
    const QPen pen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QLineF segment(1, 2, 3, 4);
    segments.remember(0, DisplayState::normal, &segment, pen);
    segments.remember(1, DisplayState::normal, nullptr, pen);
    ASSERT_NE(segments.segment(0, DisplayState::normal), nullptr);
    EXPECT_EQ(*segments.segment(0, DisplayState::normal), segment);
    EXPECT_EQ(segments.pen(DisplayState::normal), pen);
    EXPECT_EQ(segments.segment(1, DisplayState::normal), nullptr);  // drew something else
    EXPECT_EQ(segments.segment(2, DisplayState::normal), nullptr);  // never painted
    EXPECT_EQ(segments.segment(0, DisplayState::printed), nullptr); // its pen is not known
    EXPECT_EQ(segments.segment(7, DisplayState::normal), nullptr);

    // A pen of another width does not match what was drawn.
    const QPen wider(Qt::black, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    segments.remember(2, DisplayState::normal, &segment, wider);
    EXPECT_EQ(segments.segment(0, DisplayState::normal), nullptr);
    EXPECT_NE(segments.segment(2, DisplayState::normal), nullptr);

    for (const std::size_t count : {3U, 2U, 5U}) {
        segments.reset(count);
        segments.remember(1, DisplayState::normal, &segment, pen);
        EXPECT_EQ(segments.segment(0, DisplayState::normal), nullptr) << count;
        EXPECT_EQ(segments.segment(2, DisplayState::normal), nullptr) << count;
        EXPECT_NE(segments.segment(1, DisplayState::normal), nullptr) << count;
    }
}

} // namespace
} // namespace VeltranePatterns
