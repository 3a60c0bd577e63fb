/*
 * Checks the geometry of single DXF entities. limits() gives each kind's bounding box, and
 * correctForOffset places an entity the way a block placement does: it scales by the factors,
 * turns by the rotation about the block origin, then adds the offset. The worked cases trace the
 * numbers. A point (1, 0, 3) turned 90 degrees and moved by (10, 20, 0) lands at (10, 21, 3).
 * Placements with exactly one negative scale factor are mirrors, and these must flip bulges and
 * swap arc ends so that arcs still run counterclockwise.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFEntity.hpp"

using namespace VeltranePatterns;
using Zovudidova::AngleUnit;
using Zovudidova::degrees;

namespace {

// Compares axis by axis, each within the same tolerance, so a point is off if any one coordinate
// is off.
void expectNear(const Coordinate& actual, const Coordinate& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Finds a point from centre, radius and angle rather than comparing angles. An arc's angles can
// then differ by whole turns, or be expressed differently, and still count as equal when they name
// the same point.
Coordinate drawnPointOnCircle(const Coordinate& center, double radius, const Angle& angle) {
    return {center.x + radius * Zovudidova::cos(angle), center.y + radius * Zovudidova::sin(angle), center.z};
}

} // namespace

// Each expected box is {minX, maxX, minY, maxY, minZ, maxZ}. The shallow arc shows why crossings
// matter: going from 89 to 91 degrees it passes 90, so maxY is the full radius 1000 and not
// 1000·sin 89 ≈ 999.85. A bulge of 1 is a half circle turning counterclockwise, so the segment
// (0,0)→(2,0) dips to y = -1. The last bulge of an open polyline starts no segment and adds
// nothing.
TEST(DXFEntityGeometry, LimitsPerCase) {
    struct Case {
        std::string name;
        DXFEntity entity;
        Limits expected;
    };
    const Case cases[] = {
        {"arc counts its end points", DXFEntity::Arc{"0", {1, 1, 0}, 2.0, degrees(0), degrees(90)},
         {1, 3, 1, 3, 0, 0}},
        {"shallow arc counts the top it passes", DXFEntity::Arc{"0", {0, 0, 0}, 1000.0, degrees(89), degrees(91)},
         {-17.452406437283, 17.452406437283, 999.847695156391, 1000, 0, 0}},
        {"arc across 0 degrees", DXFEntity::Arc{"0", {0, 0, 0}, 1.0, degrees(350), degrees(10)},
         {0.984807753012, 1, -0.173648177667, 0.173648177667, 0, 0}},
        {"arc with equal angles is the whole circle", DXFEntity::Arc{"0", {0, 0, 0}, 1.0, degrees(30), degrees(30)},
         {-1, 1, -1, 1, 0, 0}},
        {"circle", DXFEntity::Circle{"0", {0, 0, 4}, 1.5}, {-1.5, 1.5, -1.5, 1.5, 4, 4}},
        {"ellipse is its centre",
         DXFEntity::Ellipse{"0", {5, 6, 7}, {10, 0, 0}, 0.5, degrees(0), degrees(360)},
         {5, 5, 6, 6, 7, 7}},
        {"line", DXFEntity::Line{"0", {3, -1, 2}, {-2, 4, 0}}, {-2, 3, -1, 4, 0, 2}},
        {"point", DXFEntity::Point{"0", {1, 2, 3}}, {1, 1, 2, 2, 3, 3}},
        {"light-weight polyline counts its bulge arcs",
         DXFEntity::LWPolyLine{"0", {{{0, 0, 0}, 1.0}, {{2, 0, 0}, std::nullopt}, {{2, 1, 0}, 1.0}}, {}},
         {0, 2, -1, 1, 0, 0}},
        // A round pad: two vertices with bulge 1 closed into a circle of radius 5.
        {"closed polyline of two half circles",
         DXFEntity::LWPolyLine{"0", {{{0, 0, 0}, 1.0}, {{10, 0, 0}, 1.0}}, DXFPolylineOptions::closedPolyline},
         {0, 10, -5, 5, 0, 0}},
        {"negative bulge turns the other way", DXFEntity::LWPolyLine{"0", {{{0, 0, 0}, -1.0}, {{2, 0, 0}, {}}}, {}},
         {0, 2, 0, 1, 0, 0}},
        {"light-weight polyline without vertices", DXFEntity::LWPolyLine{"0", {}, {}}, {}},
        {"polyline without points", DXFEntity::PolyLine{"0", {}, {}}, {}},
        {"solid", DXFEntity::Solid{"0", {{0, 0, 0}, {4, 0, 0}, {4, -3, 1}}}, {0, 4, -3, 0, 0, 1}},
        {"multiline counts its vertices alone",
         DXFEntity::Multiline{"0", {100, 100, 100}, {{0, 0, 0}, {1, 1, 0}}, {{-50, -50, 0}, {50, 50, 0}}},
         {0, 1, 0, 1, 0, 0}},
        {"spline counts its fit points alone",
         DXFEntity::Spline{"0", {{1, 1, 0}, {2, 0, 0}}, {{-9, -9, 0}}, {}, {}, 3, {}}, {1, 2, 0, 1, 0, 0}},
        {"spline with control points only", DXFEntity::Spline{"0", {}, {{1, 1, 0}, {2, 2, 0}}, {0, 1}, {}, 3, {}}, {}},
    };
    // Uses the order of the expected arrays, so a failure's "bound i" names minX, maxX, minY,
    // maxY, minZ, maxZ for i = 0 to 5.
    for (const Case& c : cases) {
        const Limits box = c.entity.limits();
        const double actual[] = {box.minX, box.maxX, box.minY, box.maxY, box.minZ, box.maxZ};
        const double expected[] = {c.expected.minX, c.expected.maxX, c.expected.minY,
                                   c.expected.maxY, c.expected.minZ, c.expected.maxZ};
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(actual[i], expected[i], 1e-9) << c.name << " bound " << i;
        }
    }
}

// The point (1, 0) turned 90 degrees becomes (0, 1) and then moves to (10, 21); z gains only the
// offset's z, which is 0 here.
TEST(DXFEntityGeometry, OffsetScaleAndRotationMapPositions) {
    const DXFEntity point = DXFEntity::Point{"P", {1, 0, 3}};
    const auto moved = point.correctForOffset({10, 20, 0}, {1, 1, 1}, degrees(90));
    expectNear(moved.getIf<DXFEntity::Point>()->coordinate, {10, 21, 3});
    EXPECT_EQ(moved.layerName(), "P");

    // A point at the block origin is unchanged by the rotation, so it only moves by the offset.
    const DXFEntity origin = DXFEntity::Point{"P", {0, 0, 0}};
    expectNear(origin.correctForOffset({10, 20, 0}, {1, 1, 1}, degrees(90)).getIf<DXFEntity::Point>()->coordinate,
               {10, 20, 0});

    // The radius takes only the x factor (1 becomes 2, not 3), while the centre scales axis by
    // axis: (1, 1) becomes (2, 3).
    const DXFEntity circle = DXFEntity::Circle{"C", {1, 1, 0}, 1.0};
    const auto scaled = circle.correctForOffset({}, {2, 3, 1}, degrees(0));
    EXPECT_EQ(scaled.getIf<DXFEntity::Circle>()->radius, 2.0);
    expectNear(scaled.getIf<DXFEntity::Circle>()->center, {2, 3, 0});

    // The rotation adds to both angles: 10 becomes 40 and 50 becomes 80. The result keeps degrees
    // as its unit.
    const DXFEntity arc = DXFEntity::Arc{"A", {0, 0, 0}, 1.0, degrees(10), degrees(50)};
    const auto turned = *arc.correctForOffset({}, {1, 1, 1}, degrees(30)).getIf<DXFEntity::Arc>();
    EXPECT_EQ(turned.startAngle.value(AngleUnit::degrees), 40.0);
    EXPECT_EQ(turned.endAngle.value(AngleUnit::degrees), 80.0);
    EXPECT_EQ(turned.startAngle.unit(), AngleUnit::degrees);

    // The centre (1, 0) scales to (2, 0), turns to (0, 2) and moves to (0, 7). The axis vector is
    // a direction, so it gets no offset. The parameter angles stay as they are.
    const DXFEntity ellipse = DXFEntity::Ellipse{"E", {1, 0, 0}, {2, 0, 0}, 0.5, degrees(5), degrees(60)};
    const auto placedEllipse =
        *ellipse.correctForOffset({0, 5, 0}, {2, 2, 1}, degrees(90)).getIf<DXFEntity::Ellipse>();
    expectNear(placedEllipse.center, {0, 7, 0});
    expectNear(placedEllipse.majorAxisVector, {0, 4, 0}); // scaled and turned, not moved
    EXPECT_EQ(placedEllipse.startAngle.value(AngleUnit::degrees), 5.0);
    EXPECT_EQ(placedEllipse.endAngle.value(AngleUnit::degrees), 60.0);

    // Fit and control points both take the full offset, z included. Knots and the option bits (raw
    // 8) pass through untouched.
    const DXFEntity spline = DXFEntity::Spline{"S", {{1, 0, 0}, {2, 0, 0}}, {{3, 0, 0}}, {0.0, 1.0}, DXFSplineOptions(8), 3, {}};
    const auto placedSpline = *spline.correctForOffset({1, 1, 1}, {1, 1, 1}, degrees(0)).getIf<DXFEntity::Spline>();
    ASSERT_EQ(placedSpline.fitPoints.size(), 2u);
    expectNear(placedSpline.fitPoints[1], {3, 1, 1});
    expectNear(placedSpline.controlPoints[0], {4, 1, 1});
    EXPECT_EQ(placedSpline.knotValues, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(placedSpline.options.rawValue(), 8);
}

// The bulges are 0.5, absent and 0. Absence must survive placement, and the sign turns only under
// a mirror.
TEST(DXFEntityGeometry, BulgesKeepPresenceAndFollowTheTurningSense) {
    const DXFEntity polyline = DXFEntity::LWPolyLine{
        "L", {{{0, 0, 0}, 0.5}, {{1, 0, 0}, std::nullopt}, {{2, 0, 0}, 0.0}}, DXFPolylineOptions::closedPolyline};
    const auto bulgesUnder = [&](ScaleFactors scale) {
        const auto placed = *polyline.correctForOffset({}, scale, degrees(45)).getIf<DXFEntity::LWPolyLine>();
        EXPECT_EQ(placed.options, DXFPolylineOptions::closedPolyline);
        std::vector<std::optional<double>> bulges;
        for (const auto& [point, bulge] : placed.pointsAndBulgeValues) {
            bulges.push_back(bulge);
        }
        return bulges;
    };
    using Bulges = std::vector<std::optional<double>>;
    // Two positive factors are no mirror, whatever their sizes, so the bulges stay as read.
    EXPECT_EQ(bulgesUnder({3, 2, 1}), (Bulges{0.5, std::nullopt, 0.0}));
    EXPECT_EQ(bulgesUnder({-1, -1, 1}), (Bulges{0.5, std::nullopt, 0.0})); // a half turn, no mirror
    // -0.0 equals 0.0 under ==, so this zero bulge passes whichever sign it carries.
    EXPECT_EQ(bulgesUnder({-1, 1, 1}), (Bulges{-0.5, std::nullopt, -0.0}));
    EXPECT_EQ(bulgesUnder({1, -2, 1}), (Bulges{-0.5, std::nullopt, -0.0}));
}

// A mirrored block reference must put every arc where the mirror image of the
// drawn arc lies: same end points, same middle, positive radius.
TEST(DXFEntityGeometry, MirroredArcsLandOnTheImageOfTheDrawnArc) {
    // Drawn from 20 to 110 degrees, the arc has its middle at 65. Each placement is checked
    // against the image of the drawn circle's points.
    const DXFEntity::Arc drawn{"A", {2, 1, 0.5}, 1.5, degrees(20), degrees(110)};
    const Coordinate offset{10, -4, 1};
    const Angle rotation = degrees(30);
    // All placements keep |x| equal to |y|, so the image of the circle is still a circle. The {2,
    // 2, 1} placement is an unmirrored control.
    const ScaleFactors placements[] = {{-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-2, 2, 1}, {2, -2, 2}, {2, 2, 1}};
    for (const ScaleFactors& scale : placements) {
        SCOPED_TRACE("scale " + std::to_string(scale.x) + ", " + std::to_string(scale.y));
        const auto image = [&](const Angle& a) {
            return drawnPointOnCircle(drawn.center, drawn.radius, a).correctForOffset(offset, scale, rotation);
        };
        const auto placed = *DXFEntity(drawn).correctForOffset(offset, scale, rotation).getIf<DXFEntity::Arc>();
        EXPECT_DOUBLE_EQ(placed.radius, drawn.radius * std::fabs(scale.x));
        // A mirror reverses direction, so the counterclockwise placed arc must start at the image
        // of the drawn end and end at the image of the drawn start.
        const bool mirrored = (scale.x < 0) != (scale.y < 0);
        expectNear(drawnPointOnCircle(placed.center, placed.radius, placed.startAngle),
                   image(mirrored ? drawn.endAngle : drawn.startAngle));
        expectNear(drawnPointOnCircle(placed.center, placed.radius, placed.endAngle),
                   image(mirrored ? drawn.startAngle : drawn.endAngle));
        // Counter-clockwise from start to end passes through the image of the middle.
        const Angle middle = placed.startAngle + (placed.endAngle - placed.startAngle) / 2.0;
        expectNear(drawnPointOnCircle(placed.center, placed.radius, middle), image(degrees(65)));
        EXPECT_EQ(placed.startAngle.unit(), AngleUnit::degrees);
    }

    // A mirroring scale of -1 still leaves a positive radius of 1.
    const DXFEntity circle = DXFEntity::Circle{"C", {1, 1, 0}, 1.0};
    EXPECT_EQ(circle.correctForOffset({}, {-1, 1, 1}, degrees(0)).getIf<DXFEntity::Circle>()->radius, 1.0);
    // The circle is centred at (1, 1) with radius 1, so its box is 0 to 2 on both axes and flat at
    // z 0.
    EXPECT_EQ(circle.limits(), (Limits{0, 2, 0, 2, 0, 0}));
}
