/*
 * Reads single records through parseText on an ENTITIES section built from code/value groups. It
 * also checks the number readers those records rely on. The tests cover which records give no
 * entity at all, which of two repeated groups wins, and how bulges, solid corners, spline knots
 * and hatch boundary paths are gathered. readOne collects one entity of an expected kind, and
 * degreesOf checks that angles keep degrees as their unit.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFNumbers.hpp"
#include "VeltranePatterns/Source/Import/ImportNumbers.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFParser.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;
using Zovudidova::AngleUnit;

namespace {

// The entities that one record of the ENTITIES section gives.
std::vector<DXFEntity> read(const Groups& record) { return parseText(entitiesSection(record)).entities; }

// Expects exactly one entity of kind Case. If none is present, it records the failure and returns
// a default value, so the caller's later checks fail without dereferencing a null pointer.
template <typename Case>
Case readOne(const Groups& record) {
    const auto entities = read(record);
    EXPECT_EQ(entities.size(), 1u);
    if (entities.empty() || entities[0].getIf<Case>() == nullptr) {
        ADD_FAILURE() << "no entity of the expected kind";
        return Case{};
    }
    return *entities[0].getIf<Case>();
}

// Also checks that the angle kept degrees as its unit, not only its value.
double degreesOf(const Angle& angle) {
    EXPECT_EQ(angle.unit(), AngleUnit::degrees);
    return angle.value(AngleUnit::degrees);
}

} // namespace

// A number must be the whole text and finite. Surrounding whitespace, a comma decimal, nan or
// infinity, hex and a value that overflows (1e999) are all refused. Integers take a sign but no
// decimal point; a lone "+" and a value too large are refused.
TEST(DXFNumbers, WholeTextFiniteNumbersOnly) {
    EXPECT_EQ(readDXFNumber("1.5"), 1.5);
    EXPECT_EQ(readDXFNumber("-2e3"), -2000.0);
    EXPECT_EQ(readDXFNumber("+.5"), 0.5);
    for (const char* text : {"", " 1", "1 ", "1\t", "1,5", "nan", "NAN", "-inf", "infinity", "0x10", "1e999", "abc"}) {
        EXPECT_EQ(readDXFNumber(text), std::nullopt) << text;
    }
    EXPECT_EQ(readImportInteger("+70"), 70);
    EXPECT_EQ(readImportInteger("-3"), -3);
    for (const char* text : {"", "1.0", " 7", "7 ", "99999999999999999999", "+"}) {
        EXPECT_EQ(readImportInteger(text), std::nullopt) << text;
    }
}

// None of these records gives an entity. A line with a bad later 10 is refused outright rather
// than keeping its earlier good 10. A circle lacks its radius (40), an arc its end angle (51) and
// an ellipse its end parameter (42). A polyline has one vertex, or a second vertex without y. The
// INSERT names a block that was never defined, and TEXT is not kept as an entity.
TEST(DXFEntityReaders, RecordsThatGiveNothing) {
    const Groups cases[] = {
        {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {10, "x"}, {21, "1"}}, // later 10 is no number
        {{0, "LINE"}, {10, "nan"}, {20, "0"}, {11, "1"}, {21, "1"}},
        {{0, "LINE"}, {10, "inf"}, {20, "0"}, {11, "1"}, {21, "1"}},
        {{0, "POINT"}, {10, "0x1p3"}, {20, "0"}},
        {{0, "CIRCLE"}, {10, "0"}, {20, "0"}},
        {{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}},
        {{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {40, "0.5"}, {41, "0"}},
        {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "1"}},
        {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {10, "1"}}, // second vertex lacks y
        {{0, "POLYLINE"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "1"}, {20, "1"}, {0, "SEQEND"}},
        {{0, "MLINE"}, {11, "0"}, {21, "0"}, {11, "1"}, {21, "1"}}, // no starting point
        {{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "1"}},
        {{0, "SPLINE"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {11, "0"}, {21, "0"}},
        {{0, "INSERT"}, {2, "Nowhere"}},
        {{0, "TEXT"}, {10, "0"}, {20, "0"}, {1, "Hello"}},
    };
    for (const Groups& record : cases) {
        // The failure message shows the record's kind and its full text, so the failing case can
        // be found.
        EXPECT_TRUE(read(record).empty()) << record[0].second << " " << dxfText(record);
    }
}

TEST(DXFEntityReaders, LinesPointsCirclesArcsAndEllipses) {
    // A record with no 8 group gets the layer "No Layer".
    const auto line = readOne<DXFEntity::Line>({{0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}});
    EXPECT_EQ(line.layerName, "No Layer");
    EXPECT_EQ(line.startPoint, (Coordinate{1, 2, 0}));
    EXPECT_EQ(line.endPoint, (Coordinate{3, 4, 0}));

    // For the layer the first 8 wins and the second is ignored. Coordinates behave the other way
    // round, as the point below shows.
    const auto twoLayers = readOne<DXFEntity::Line>(
        {{0, "LINE"}, {8, "First"}, {10, "0"}, {20, "0"}, {30, "5"}, {8, "Second"}, {11, "1"}, {21, "1"}, {31, "-1"}});
    EXPECT_EQ(twoLayers.layerName, "First");
    EXPECT_EQ(twoLayers.startPoint.z, 5.0);
    EXPECT_EQ(twoLayers.endPoint.z, -1.0);

    // Two 10 groups: the value 7 replaces 1.
    const auto point = readOne<DXFEntity::Point>({{0, "POINT"}, {10, "1"}, {10, "7"}, {20, "2"}, {30, "3"}});
    EXPECT_EQ(point.coordinate, (Coordinate{7, 2, 3})); // the later 10 wins

    const auto circle = readOne<DXFEntity::Circle>({{0, "CIRCLE"}, {8, "C"}, {10, "1"}, {20, "2"}, {40, "2.5"}});
    EXPECT_EQ(circle.radius, 2.5);

    const auto arc =
        readOne<DXFEntity::Arc>({{0, "ARC"}, {10, "1"}, {20, "2"}, {40, "3"}, {50, "0"}, {51, "90"}});
    EXPECT_EQ(degreesOf(arc.startAngle), 0.0);
    EXPECT_EQ(degreesOf(arc.endAngle), 90.0);
    EXPECT_EQ(arc.radius, 3.0);

    // The ellipse's parameters are taken in degrees as written.
    const auto ellipse = readOne<DXFEntity::Ellipse>({{0, "ELLIPSE"}, {10, "1"}, {20, "2"}, {11, "4"}, {21, "0"},
                                                      {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"}});
    EXPECT_EQ(ellipse.majorAxisVector, (Coordinate{4, 0, 0}));
    EXPECT_EQ(ellipse.radiusRatio, 0.5);
    EXPECT_EQ(degreesOf(ellipse.endAngle), 6.283185307179586);
}

TEST(DXFEntityReaders, PolylineVerticesBulgesAndFlags) {
    // Each 42 goes to the vertex read most recently. The 9 before any vertex has nowhere to go,
    // and the last vertex, with no 42 after it, keeps no bulge. The 30 between them sets the
    // second vertex's z to 2. Flag 70 = 1 marks the polyline closed.
    const auto lw = readOne<DXFEntity::LWPolyLine>({{0, "LWPOLYLINE"}, {8, "P"}, {42, "9"}, {90, "3"}, {70, "1"},
                                                    {10, "0"}, {20, "0"}, {42, "0.5"}, {10, "1"}, {20, "0"},
                                                    {30, "2"}, {42, "0"}, {10, "1"}, {20, "1"}});
    ASSERT_EQ(lw.pointsAndBulgeValues.size(), 3u);
    EXPECT_EQ(lw.pointsAndBulgeValues[0].second, 0.5); // the 42 before the first vertex is lost
    EXPECT_EQ(lw.pointsAndBulgeValues[1].first, (Coordinate{1, 0, 2}));
    EXPECT_EQ(lw.pointsAndBulgeValues[1].second, 0.0);
    EXPECT_EQ(lw.pointsAndBulgeValues[2].second, std::nullopt);
    EXPECT_TRUE(lw.options.contains(DXFPolylineOptions::closedPolyline));

    // The POLYLINE's own position and its vertices' flags are not used.
    const auto poly = readOne<DXFEntity::PolyLine>(
        {{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "9"}, {70, "1"}, {0, "VERTEX"}, {8, "P"},
         {10, "1"}, {20, "2"}, {42, "0"}, {70, "32"}, {0, "VERTEX"}, {10, "3"}, {20, "4"}, {30, "5"}, {0, "VERTEX"},
         {10, "6"}, {0, "SEQEND"}});
    EXPECT_EQ(poly.points, (std::vector<Coordinate>{{1, 2, 0}, {3, 4, 5}}));
    EXPECT_EQ(poly.options.rawValue(), 1);
    // One whose vertices carry bulges is a light-weight polyline in all but
    // its record: each bulge stays with the vertex its segment starts at.
    const auto bulged = readOne<DXFEntity::LWPolyLine>(
        {{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {70, "1"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}, {42, "1"},
         {70, "32"}, {0, "VERTEX"}, {10, "3"}, {20, "4"}, {30, "5"}, {0, "SEQEND"}});
    EXPECT_EQ(bulged.pointsAndBulgeValues,
              (std::vector<std::pair<Coordinate, std::optional<double>>>{{{1, 2, 0}, 1.0}, {{3, 4, 5}, std::nullopt}}));
    EXPECT_EQ(bulged.options.rawValue(), 1);

    // 10 is the start point and is not among the vertices. Each 11/21/31 starts a vertex, and the
    // 13/23 after it gives that vertex's offset, so two vertices pair with two offsets.
    const auto mline = readOne<DXFEntity::Multiline>(
        {{0, "MLINE"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "0"}, {13, "0"}, {23, "1"}, {11, "5"}, {21, "0"},
         {31, "1"}, {13, "0"}, {23, "2"}});
    EXPECT_EQ(mline.vertices, (std::vector<Coordinate>{{0, 0, 0}, {5, 0, 1}}));
    EXPECT_EQ(mline.offsetsFromBottom, (std::vector<Coordinate>{{0, 1, 0}, {0, 2, 0}}));
}

// The same four corners read differently by kind. For SOLID the third and fourth corners swap
// places, so the points run around the outline as (0,0), (1,0), (1,1), (0,1). For 3DFACE they stay
// in file order.
TEST(DXFEntityReaders, SolidCornersAndExtrusion) {
    const Groups corners{{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "1"}, {23, "1"}};
    Groups solid{{0, "SOLID"}};
    solid.insert(solid.end(), corners.begin(), corners.end());
    Groups face{{0, "3DFACE"}};
    face.insert(face.end(), corners.begin(), corners.end());
    EXPECT_EQ(readOne<DXFEntity::Solid>(solid).points,
              (std::vector<Coordinate>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(readOne<DXFEntity::Solid>(face).points,
              (std::vector<Coordinate>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    // Extrusion -1 mirrors in x; an incomplete corner is left out.
    EXPECT_EQ(readOne<DXFEntity::Solid>({{0, "SOLID"}, {10, "2"}, {20, "0"}, {11, "3"}, {21, "1"}, {12, "9"},
                                         {230, "-1"}})
                  .points,
              (std::vector<Coordinate>{{-2, 0, 0}, {-3, 1, 0}}));
}

// 10 groups are control points and 11 groups are fit points. The unreadable knot "x" is skipped
// while the record is kept, leaving knots 0 and 1. Flag 70 = 8 is the planar bit.
TEST(DXFEntityReaders, SplinesKeepFitPointsControlPointsAndKnots) {
    const auto spline = readOne<DXFEntity::Spline>(
        {{0, "SPLINE"}, {70, "8"}, {40, "0"}, {40, "x"}, {40, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"},
         {11, "0"}, {21, "0"}, {11, "2"}, {21, "2"}, {31, "1"}});
    EXPECT_EQ(spline.controlPoints, (std::vector<Coordinate>{{0, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(spline.fitPoints, (std::vector<Coordinate>{{0, 0, 0}, {2, 2, 1}}));
    EXPECT_EQ(spline.knotValues, (std::vector<double>{0, 1}));
    EXPECT_TRUE(spline.options.contains(DXFSplineOptions::planar));
}

// A hatch goes to the record's hatches, not its entities. 91 announces three paths, but the third
// path's line lacks its 21, so only two loops result. Each edge becomes an entity on the hatch's
// layer.
TEST(DXFEntityReaders, HatchLoopsOfLineAndArcEdges) {
    // Elevation point (10/20/30) and pattern values pass through the edge values and
    // are cleared at the first 72. A loop of three lines and an arc, then a polyline
    // path of two vertices, then an edge missing a value.
    const Groups hatch{
        {0, "HATCH"}, {8, "Hatched"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"},
        {91, "3"},    {92, "1"},      {93, "4"}, {72, "1"}, {10, "0"}, {20, "0"},    {11, "4"},   {21, "0"},
        {72, "1"},    {10, "4"},      {20, "0"}, {11, "4"}, {21, "4"}, {72, "2"},    {10, "2"},   {20, "4"},
        {40, "2"},    {50, "0"},      {51, "180"}, {73, "1"}, {72, "1"}, {10, "0"},  {20, "4"},   {11, "0"},
        {21, "0"},    {97, "0"},      {92, "2"}, {72, "0"}, {73, "1"}, {93, "2"},    {10, "0"},   {20, "0"},
        {10, "1"},    {20, "1"},      {97, "0"}, {92, "1"}, {93, "1"}, {72, "1"},    {10, "0"},   {20, "0"},
        {11, "1"},    {97, "0"},      {75, "0"}, {98, "0"}};
    const auto record = parseText(entitiesSection(hatch));
    EXPECT_TRUE(record.entities.empty());
    ASSERT_EQ(record.hatches.size(), 1u);
    const DXFHatch& h = record.hatches[0];
    EXPECT_EQ(h.layerName, "Hatched");
    EXPECT_TRUE(h.solid);
    EXPECT_EQ(h.boundaryPathType.rawValue(), 1); // the last 92
    ASSERT_EQ(h.loops.size(), 2u);
    ASSERT_EQ(h.loops[0].size(), 4u);
    // The polyline path closes on itself: there and back.
    ASSERT_EQ(h.loops[1].size(), 2u);
    EXPECT_EQ(h.loops[1][1].getIf<DXFEntity::Line>()->endPoint, (Coordinate{0, 0, 0}));
    const auto* first = h.loops[0][0].getIf<DXFEntity::Line>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->endPoint, (Coordinate{4, 0, 0}));
    const auto* arc = h.loops[0][2].getIf<DXFEntity::Arc>();
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->layerName, "Hatched");
    EXPECT_EQ(arc->center, (Coordinate{2, 4, 0}));
    EXPECT_EQ(degreesOf(arc->endAngle), 180.0);

    // A polyline boundary alone gives its loop; 70 other than 1 is not solid.
    const auto polylinePath = parseText(entitiesSection({{0, "HATCH"}, {70, "0"}, {91, "1"}, {92, "2"}, {72, "0"},
                                                         {93, "2"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"},
                                                         {97, "0"}}));
    ASSERT_EQ(polylinePath.hatches.size(), 1u);
    EXPECT_EQ(polylinePath.hatches[0].loops.size(), 1u);
    EXPECT_FALSE(polylinePath.hatches[0].solid);
    EXPECT_EQ(polylinePath.hatches[0].layerName, "No Layer");
    // 92 = 2 marks a polyline path, which is what description() names. 70 = 0 is not solid, and
    // the missing 8 gives "No Layer", as for other records.
    EXPECT_EQ(polylinePath.hatches[0].boundaryPathType.description(), "[\"Polyline\"]");
}
