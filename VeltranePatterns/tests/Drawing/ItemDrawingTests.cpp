#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"
#include "VeltranePatterns/Source/Drawing/ItemLocalMapping.hpp"
#include "VeltranePatterns/Source/Drawing/PainterDrawingContext.hpp"
#include "VeltranePatterns/Source/Drawing/RecordingDrawingContext.hpp"
#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/tests/Drawing/DrawingTestPrinters.hpp"
#include "VeltranePatterns/tests/Items/ArcSweepCases.hpp"

namespace VeltranePatterns {
namespace {

namespace Op = RecordedOperation;
using Zovudidova::degrees;
using Zovudidova::radians;
using Zovudidova::seconds;

constexpr double pi = std::numbers::pi;

// What an item paints, as text, one line per fill or stroke with the path it consumed.
std::vector<std::string> painted(const PatternItemPtr& item, const Coordinate& offset,
                                 const ScaleFactors& scale, double rotation = 0.0) {
    const auto drawable = makeDrawablePatternItem(item);
    EXPECT_NE(drawable, nullptr);
    RecordingDrawingContext context;
    drawable->drawAtOffset(offset, scale, rotation, context);
    std::vector<std::string> result;
    for (const auto& op : context.paintOperations()) {
        result.push_back(describe(op));
    }
    return result;
}

// The path of the only paint operation of the given kind.
template <typename Paint>
Op::Path pathOf(const PatternItemPtr& item, const Coordinate& offset, const ScaleFactors& scale) {
    RecordingDrawingContext context;
    makeDrawablePatternItem(item)->drawAtOffset(offset, scale, 0.0, context);
    for (const auto& op : context.paintOperations()) {
        if (const auto* paint = std::get_if<Paint>(&op)) {
            return paint->path;
        }
    }
    ADD_FAILURE() << "nothing painted";
    return {};
}

constexpr ScaleFactors unitScale{1.0, 1.0, 1.0};

void expectPoint(DrawingPoint actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
}

TEST(ItemDrawing, LineIsStrokedRelativeToItsBox) {
    const auto line = std::make_shared<Line>(Coordinate(10, 10, 0), Coordinate(30, 20, 0));
    EXPECT_EQ(painted(line, {2, 2, 0}, {0.5, 0.5, 0.5}),
              std::vector<std::string>{"strokePath [moveTo (2.0, 2.0); lineTo (12.0, 7.0)]"});

    // Drawn from its own start to its end, whichever corner of the box that is.
    const auto backwards = std::make_shared<Line>(Coordinate(30, 20, 0), Coordinate(10, 40, 0));
    EXPECT_EQ(painted(backwards, {0, 0, 0}, {2, 3, 1}),
              std::vector<std::string>{"strokePath [moveTo (40.0, 0.0); lineTo (0.0, 60.0)]"});
}

TEST(ItemDrawing, PointIsATinySegmentAtTheOffset) {
    const auto point = std::make_shared<Point>(Coordinate(400, -70, 3), seconds(1));
    EXPECT_EQ(painted(point, {5, 5, 0}, {7, 7, 7}),
              std::vector<std::string>{"strokePath [moveTo (4.99, 5.0); lineTo (5.01, 5.0)]"});
}

// Where the arcs of a path start and how far they turn together, as the
// preview's context sweeps each (positive towards larger angles); the arcs
// must join end to start.
struct DrawnSweep {
    double start = 0.0;
    double sweep = 0.0;
    std::size_t arcs = 0;
};

DrawnSweep drawnSweep(const Op::Path& path, std::size_t from = 0) {
    DrawnSweep drawn;
    for (std::size_t i = from; i < path.size() && std::holds_alternative<Op::Arc>(path[i]); ++i) {
        const auto& arc = std::get<Op::Arc>(path[i]);
        if (drawn.arcs == 0) {
            drawn.start = arc.startAngle;
        } else {
            EXPECT_NEAR(std::remainder(arc.startAngle - (drawn.start + drawn.sweep), 2 * pi), 0.0, 1e-12);
        }
        drawn.sweep += arcSweep(arc.startAngle, arc.endAngle, arc.clockwise);
        ++drawn.arcs;
    }
    return drawn;
}

// A negative angle is drawn a turn on (in its own unit); the arc then turns
// through the sweep the item prints: clockwise items towards larger angles
// (the preview's y axis points down), equal angles and whole turns a full
// circle, and one a hair short of a whole turn not rounded to nothing.
TEST(ItemDrawing, ArcTurnsThroughTheSweepItPrintsFromItsNormalisedStart) {
    for (const ArcSweepTables::ArcSweepCase& c : ArcSweepTables::arcSweepCases()) {
        SCOPED_TRACE(c.name());
        const auto arc = std::make_shared<Arc>(Coordinate(100, 100, 5), c.start, c.end, 10.0, c.direction);
        const Op::Path path = pathOf<Op::StrokePath>(arc, {3, 4, 0}, {2, 2, 2});
        ASSERT_FALSE(path.empty());
        const DrawnSweep drawn = drawnSweep(path);
        ASSERT_EQ(drawn.arcs, path.size());
        for (const auto& element : path) {
            const auto& piece = std::get<Op::Arc>(element);
            expectPoint(piece.center, 23, 24); // the box's corner is centre - radius
            EXPECT_EQ(piece.radius, 20.0);
        }
        const Zovudidova::Angle start = c.start < degrees(0) ? c.start + degrees(360) : c.start;
        EXPECT_NEAR(drawn.start, start.value(Zovudidova::AngleUnit::radians), 1e-12);
        EXPECT_NEAR(drawn.sweep, c.signedSweep(), 1e-12);
    }
}

TEST(ItemDrawing, ArcFillIsADiscARingSectorOrAPieAndShowsNoOutline) {
    // Outside radius 10 about (50, 50): mapped with scale 1 and no offset the centre is (10, 10).
    const Coordinate center(50, 50, 0);
    const auto ccw = RotationalDirection::counterClockwise;

    // Equal angles and a whole turn apart alike: the whole disc.
    for (const double end : {0.0, 360.0}) {
        const auto disc = std::make_shared<ArcFill>(0.0, 10.0, center, degrees(0), degrees(end), ccw);
        const Op::Path discPath = pathOf<Op::FillPath>(disc, {}, unitScale);
        const DrawnSweep drawn = drawnSweep(discPath);
        EXPECT_EQ(drawn.arcs, discPath.size()) << "the disc is its circle alone";
        EXPECT_NEAR(drawn.sweep, -2 * pi, 1e-12);
        EXPECT_EQ(std::get<Op::Arc>(discPath[0]).radius, 10.0);
        expectPoint(std::get<Op::Arc>(discPath[0]).center, 10, 10);
        EXPECT_EQ(painted(disc, {}, unitScale).back(), "strokePath []");
    }

    const auto ring = std::make_shared<ArcFill>(2.0, 10.0, center, degrees(0), degrees(360), ccw);
    const Op::Path ringPath = pathOf<Op::FillPath>(ring, {}, unitScale);
    expectPoint(std::get<Op::MoveTo>(ringPath[0]).point, 12, 10);
    const DrawnSweep inner = drawnSweep(ringPath, 1);
    EXPECT_EQ(std::get<Op::Arc>(ringPath[1]).radius, 2.0);
    EXPECT_NEAR(inner.sweep, -2 * pi, 1e-12);
    const std::size_t out = 1 + inner.arcs;
    expectPoint(std::get<Op::LineTo>(ringPath[out]).point, 20, 10);
    const DrawnSweep outer = drawnSweep(ringPath, out + 1);
    EXPECT_EQ(std::get<Op::Arc>(ringPath[out + 1]).radius, 10.0);
    EXPECT_NEAR(outer.sweep, 2 * pi, 1e-12) << "the way back runs the other way";
    ASSERT_EQ(ringPath.size(), out + outer.arcs + 2);
    EXPECT_TRUE(std::holds_alternative<Op::ClosePath>(ringPath.back()));

    const auto pie =
        std::make_shared<ArcFill>(0.0, 10.0, center, degrees(0), degrees(90), RotationalDirection::clockwise);
    const auto piePaint = painted(pie, {1, 1, 0}, {2, 2, 2});
    ASSERT_EQ(piePaint.size(), 2U);
    EXPECT_EQ(piePaint[0],
              "fillPath [moveTo (21.0, 21.0); lineTo (41.0, 21.0); arc center (21.0, 21.0) radius 20.0 "
              "from 0.0 to 1.5707963267948966 counterclockwise; closePath]");
    EXPECT_EQ(piePaint[1], "strokePath []");

    // Angles that nearly meet make the sector they print, not a disc.
    const auto sliver = std::make_shared<ArcFill>(0.0, 10.0, center, degrees(0), degrees(0.5),
                                                  RotationalDirection::clockwise);
    const Op::Path sliverPath = pathOf<Op::FillPath>(sliver, {}, unitScale);
    ASSERT_EQ(sliverPath.size(), 4U);
    EXPECT_NEAR(drawnSweep(sliverPath, 2).sweep, 0.5 * pi / 180, 1e-15);

    // A negative inside radius over a whole turn: the band runs through the
    // centre, so it covers the whole disc of the larger circle.
    const auto negative = std::make_shared<ArcFill>(-1.0, 10.0, center, degrees(0), degrees(360), ccw);
    const Op::Path negativePath = pathOf<Op::FillPath>(negative, {}, unitScale);
    const DrawnSweep negativeDisc = drawnSweep(negativePath);
    EXPECT_EQ(negativeDisc.arcs, negativePath.size());
    EXPECT_NEAR(negativeDisc.sweep, -2 * pi, 1e-12);
    EXPECT_EQ(std::get<Op::Arc>(negativePath[0]).radius, 10.0);
}

TEST(ItemDrawing, FillIsFilledAndOutlined) {
    // Negative dimensions extend the other way; the box, and so the drawing, is the same.
    for (const FillDimensions dimensions : {FillDimensions{30, 20, 1}, FillDimensions{-30, -20, 1}}) {
        const auto fill = std::make_shared<Fill>(Coordinate(5, 5, 0), dimensions, Fill::FillType::horizontal);
        EXPECT_EQ(painted(fill, {3, 4, 0}, {0.5, 2, 1}),
                  (std::vector<std::string>{"fillRect (3.0, 4.0, 15.0, 40.0)",
                                            "strokePath [addRect (3.0, 4.0, 15.0, 40.0)]"}));
    }
    // Without area it covers nothing and prints nothing: no line is drawn for it either.
    for (const FillDimensions dimensions : {FillDimensions{0, 400, 1}, FillDimensions{-30, 0, 1}}) {
        RecordingDrawingContext context;
        makeDrawablePatternItem(
            std::make_shared<Fill>(Coordinate(5, 5, 0), dimensions, Fill::FillType::horizontal))
            ->drawAtOffset({3, 4, 0}, unitScale, 0.0, context);
        EXPECT_TRUE(context.operations().empty());
    }
}

// No polygon has a point that cannot be placed: making one is refused.
TEST(ItemDrawing, PolygonIsFilledWithoutOutlineAndHasNoUnplaceablePoints) {
    EXPECT_THROW((void)Polygon(std::vector<Coordinate>{
                     {10, 10, 0}, {30, 10, 0}, {NAN, 20, 0}, {30, 40, 0}, {20, INFINITY, 0}}),
                 UnsoundPatternItem);
    const auto polygon =
        std::make_shared<Polygon>(std::vector<Coordinate>{{10, 10, 0}, {30, 10, 0}, {30, 40, 0}});
    EXPECT_EQ(painted(polygon, {1, 2, 0}, {2, 2, 2}),
              (std::vector<std::string>{"fillPath [moveTo (1.0, 2.0); lineTo (1.0, 2.0); lineTo (41.0, 2.0); "
                                        "lineTo (41.0, 62.0); closePath]",
                                        "strokePath []"}));

    RecordingDrawingContext context;
    makeDrawablePatternItem(std::make_shared<Polygon>(std::vector<Coordinate>{}))
        ->drawAtOffset({1, 1, 0}, unitScale, 0.0, context);
    EXPECT_TRUE(context.operations().empty()) << "an empty polygon draws nothing";
}

TEST(ItemDrawing, RotationAndZPlayNoPart) {
    const std::vector<PatternItemPtr> items = {
        std::make_shared<Line>(Coordinate(1, 2, 3), Coordinate(4, 8, -9)),
        std::make_shared<Point>(Coordinate(1, 2, 3), seconds(1)),
        std::make_shared<Arc>(Coordinate(1, 2, 3), degrees(10), degrees(-20), 5.0,
                              RotationalDirection::clockwise),
        std::make_shared<ArcFill>(1.0, 5.0, Coordinate(1, 2, 3), degrees(10), degrees(200),
                                  RotationalDirection::counterClockwise),
        std::make_shared<Fill>(Coordinate(1, 2, 3), FillDimensions{4, 5, 6}, Fill::FillType::vertical),
        std::make_shared<Polygon>(std::vector<Coordinate>{{0, 0, 1}, {5, 0, 2}, {0, 5, 3}}),
    };
    for (const auto& item : items) {
        EXPECT_EQ(painted(item, {7, 8, 0}, {2, 3, 1}), painted(item, {7, 8, 99}, {2, 3, -4}, 1.25))
            << patternItemKindName(item->kind());
    }
}

TEST(DrawablePatternItems, EveryKindButAPauseDrawsWithTheItemsOwnLimits) {
    EXPECT_EQ(makeDrawablePatternItem(std::make_shared<PatternPause>(2.0)), nullptr);
    EXPECT_EQ(makeDrawablePatternItem(nullptr), nullptr);

    const auto line = std::make_shared<Line>(Coordinate(0, 0, 0), Coordinate(100, 50, 0));
    const auto drawable = makeDrawablePatternItem(line);
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->limits(), line->limits());
    EXPECT_EQ(drawable->frame(0.5, 50, {0, 0}), (DrawingRect{-12.5, -12.5, 75, 50}));

    const auto point = makeDrawablePatternItem(std::make_shared<Point>(Coordinate(5, 5, 0), seconds(1)));
    EXPECT_EQ(point->frame(1.1, 50, {0, 0}).width, 56.0);
    EXPECT_EQ(point->frame(1.1, 50, {0, 0}).height, 56.0);
}

// A line's or a point's straight segment, placed, is exactly what the item
// strokes at every scale and offset, to the last bit, so that a segment kept
// from one drawing can be placed at another scale instead of drawing the item
// again. Other kinds have none.
TEST(ItemDrawing, StraightSegmentPlacedIsExactlyWhatTheItemStrokes) {
    const PatternItemPtr straight[] = {
        std::make_shared<Line>(Coordinate(10.3, 10.7, 0), Coordinate(30.1, -20.9, 0)),
        std::make_shared<Line>(Coordinate(-4e5 / 3, 1.0 / 3, 0), Coordinate(7.0 / 9, 2e5 / 7, 0)),
        std::make_shared<Point>(Coordinate(400.1, -70.3, 3), seconds(1)),
    };
    const double scales[] = {0.049975012493753123, 1.0, 1.0 / 3, 7.25, 1e-7};
    const double offsets[] = {0.0, 0.4997501249, 12.5, 1.0 / 7};
    for (const auto& item : straight) {
        const auto segment = makeDrawablePatternItem(item)->straightSegment();
        ASSERT_TRUE(segment.has_value());
        for (const double scale : scales) {
            for (const double offset : offsets) {
                const Op::Path path =
                    pathOf<Op::StrokePath>(item, {offset, offset, 0}, {scale, scale, scale});
                ASSERT_EQ(path.size(), 2U);
                const PlacedItemSegment placed = placeItemSegment(*segment, {offset, offset}, scale, scale);
                const DrawingPoint start = std::get<Op::MoveTo>(path[0]).point;
                const DrawingPoint end = std::get<Op::LineTo>(path[1]).point;
                EXPECT_TRUE(start == placed.start && end == placed.end) << scale << ", " << offset;
                // And a line's ends are still its item-local mapping, bit for bit.
                if (const auto* line = dynamic_cast<const Line*>(item.get())) {
                    const Limits box = line->limits();
                    const ScaleFactors factors{scale, scale, scale};
                    const Coordinate at(offset, offset, 0);
                    EXPECT_TRUE(start == mapToItemLocal(line->startingPoint().x, line->startingPoint().y,
                                                        box.minX, box.minY, at, factors) &&
                                end == mapToItemLocal(line->endingPoint().x, line->endingPoint().y, box.minX,
                                                      box.minY, at, factors))
                        << scale << ", " << offset;
                }
            }
        }
    }
    const PatternItemPtr others[] = {
        std::make_shared<Arc>(Coordinate(0, 0, 0), degrees(0), degrees(90), 10.0,
                              RotationalDirection::clockwise),
        std::make_shared<Polygon>(std::vector<Coordinate>{{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}),
        std::make_shared<Fill>(Coordinate(0, 0, 0), FillDimensions{4, 3, 0}, Fill::FillType::horizontal),
    };
    for (const auto& item : others) {
        EXPECT_FALSE(makeDrawablePatternItem(item)->straightSegment().has_value());
    }
}

} // namespace
} // namespace VeltranePatterns
