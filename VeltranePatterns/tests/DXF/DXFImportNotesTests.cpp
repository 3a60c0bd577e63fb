// What a drawing gives besides its items: one line per kind of entity that
// cannot be printed, values that are no numbers, polylines whose width is not
// printed, and hatches bounded by polylines, which are filled like those
// bounded by edges.

#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "VeltranePatterns/Source/Import/PatternImportError.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemAreas.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"
#include "VeltranePatterns/tests/Import/WrittenOutput.hpp"
#include "Zovudidova/NumberText.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace {

const Groups oneLine{{0, "LINE"}, {8, "L"}, {10, "0"}, {20, "0"}, {11, "3"}, {21, "4"}};

Groups join(std::initializer_list<Groups> parts) {
    Groups all;
    for (const Groups& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct Import {
    ImportedPattern result;
};

// The import of the text; what it has to say comes back in its notes, and it
// writes nothing itself.
Import importGroupsText(const std::string& text) {
    Import import;
    const std::string written = ImportTestSupport::writtenOutput(
        [&] { import.result = importDXFFile(writeTemporaryFile("notes.dxf", text)); });
    EXPECT_EQ(written, "");
    EXPECT_NE(import.result.pattern, nullptr);
    return import;
}

Import importGroups(const Groups& entities) { return importGroupsText(entitiesSection(entities)); }

// A hatch whose one boundary is a polyline path of the vertices, each with its bulge.
Groups polylineHatch(const std::vector<std::array<double, 3>>& vertices) {
    Groups groups{{0, "HATCH"}, {8, "Filled"}, {70, "1"}, {91, "1"}, {92, "7"}, {72, "1"}, {73, "1"},
                  {93, std::to_string(vertices.size())}};
    for (const auto& [x, y, bulge] : vertices) {
        groups.push_back({10, num(x)});
        groups.push_back({20, num(y)});
        groups.push_back({42, num(bulge)});
    }
    groups.push_back({97, "0"});
    groups.push_back({75, "1"});
    groups.push_back({98, "1"});
    groups.push_back({10, "1"}); // a seed point, not a vertex
    groups.push_back({20, "1"});
    return groups;
}

double areaOf(const Pattern& pattern) {
    const auto [polygons, slices] = polygonAndSliceAreas(pattern.solutionLayers().front().patternItems().madeItems());
    EXPECT_EQ(slices, 0.0);
    return polygons;
}

} // namespace

TEST(DXFImportNotes, TheImportWritesNothingItselfNotEvenItsCapsOrRefusals) {
    // Blocks nested past the cap, a unit to name and a name to mend: all of
    // it comes back in the notes, and nothing reaches standard output or
    // standard error.
    std::vector<std::pair<std::string, Groups>> blocks{{"B0", oneLine}};
    for (int level = 1; level <= 70; ++level) {
        blocks.push_back({"B" + std::to_string(level), insertOf("B" + std::to_string(level - 1))});
    }
    const std::string header =
        dxfText({{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "1"}, {0, "ENDSEC"}});
    const auto import = importGroupsText(header + blocksSection(blocks) +
                                         entitiesSection(join({insertOf("B70"), {{0, "LINE"}, {8, "L\xFF"}, {10, "0"},
                                                                          {20, "0"}, {11, "1"}, {21, "1"}}})));
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{
                  "ERROR: Blocks are nested more than 64 deep; the deeper block references are skipped",
                  "Layer name \"L\\xFF\" was not valid text and was imported as \"L\uFFFD\"",
                  "The drawing's units are inches; it was imported as millimetres."}));

    // A file with nothing to print is refused with the reason alone.
    const std::string written = ImportTestSupport::writtenOutput([] {
        EXPECT_THROW(importDXFFile(writeTemporaryFile("texts.dxf", entitiesSection({{0, "TEXT"}, {1, "x"}}))),
                     PatternImportError);
    });
    EXPECT_EQ(written, "");
}

TEST(DXFImportNotes, TextsLeadersAndImagesAreCountedOneLinePerKind) {
    const Groups text{{0, "TEXT"}, {8, "Title"}, {10, "0"}, {20, "0"}, {1, "Board 7"}};
    const Groups mtext{{0, "MTEXT"}, {10, "0"}, {20, "5"}, {1, "Two\\Plines"}};
    const Groups leader{{0, "LEADER"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "5"}};
    const Groups image{{0, "IMAGE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}};
    const auto import = importGroups(join({text, oneLine, text, mtext, leader, image, image, image}));
    const std::vector<std::string> expected{"2 texts were not imported", "1 multiline text was not imported",
                                            "1 leader was not imported", "3 images were not imported"};
    EXPECT_EQ(import.result.notes, expected);
    // What can be printed is there all the same.
    EXPECT_EQ(describe(import.result.pattern->solutionLayers().front().patternItems().madeItems()),
              (std::vector<std::string>{"Line (0, 0, 0) (3, -4, 0)"}));
}

TEST(DXFImportNotes, ValuesThatAreNoNumbersAreNamedWithTheirFirstLine) {
    // The second line's end is written with decimal commas; the first line still imports.
    const Groups comma{{0, "LINE"}, {8, "L"}, {10, "0,5"}, {20, "0"}, {11, "3,25"}, {21, "4"}};
    const auto import = importGroups(join({oneLine, comma}));
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{
                  "2 values are written with a decimal comma, the first on line 22: \"0,5\" "
                  "(DXF numbers take a decimal point); what they belong to was not imported"}));
    EXPECT_EQ(import.result.pattern->solutionLayers().front().patternItems().size(), 1u);

    // Among other values that are no numbers, decimal commas are still named.
    const Groups mixed{{0, "LINE"}, {8, "L"}, {10, "x"}, {20, "0"}, {11, "3,25"}, {21, "4"}};
    EXPECT_EQ(importGroups(join({oneLine, mixed})).result.notes,
              (std::vector<std::string>{
                  "2 values are not DXF numbers, the first on line 22: \"x\" (1 of them written "
                  "with a decimal comma, where DXF numbers take a decimal point); what they "
                  "belong to was not imported"}));
}

TEST(DXFImportNotes, PolylineBoundedHatchesAreFilled) {
    // A square, mirrored into the pattern's axes.
    const auto square = importGroups(polylineHatch({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}));
    EXPECT_EQ(describe(square.result.pattern->solutionLayers().front().patternItems().madeItems()),
              (std::vector<std::string>{"Polygon (0, 0, 0) (4, 0, 0) (4, -4, 0) (0, -4, 0)"}));
    EXPECT_TRUE(square.result.notes.empty());

    // A slot: two half circles of radius 1 (bulge 1) on a 4 by 2 rectangle,
    // followed along their arcs in edges of 5 degrees.
    const auto slot = importGroups(polylineHatch({{0, 0, 0}, {4, 0, 1}, {4, 2, 0}, {0, 2, 1}}));
    const double exact = 4 * 2 + 3.141592653589793;
    EXPECT_NEAR(areaOf(*slot.result.pattern), exact, exact * 0.005);
    EXPECT_LT(areaOf(*slot.result.pattern), exact);

    // A hollow side (negative bulge) takes its half circle away.
    const auto bitten = importGroups(polylineHatch({{0, 0, 0}, {4, 0, -1}, {4, 2, 0}, {0, 2, 0}}));
    EXPECT_NEAR(areaOf(*bitten.result.pattern), 8 - 3.141592653589793 / 2, 0.02);
}

TEST(DXFImportNotes, AFileCutShortInsideASectionIsTold) {
    // The copy stopped in the middle of the second line: the first still imports,
    // and the operator learns that the drawing is not whole.
    const std::string cut = dxfText({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "L"}, {10, "0"}, {20, "0"},
                                     {11, "3"}, {21, "4"}, {0, "LINE"}, {8, "L"}, {10, "7"}});
    const auto result = importDXFFile(writeTemporaryFile("cut.dxf", cut));
    const std::string expected =
        "The file ends inside its ENTITIES section: it was cut short, and what it held after the cut is missing";
    EXPECT_EQ(result.notes, std::vector<std::string>{expected});
    ASSERT_NE(result.pattern, nullptr);
    EXPECT_EQ(describe(result.pattern->solutionLayers().front().patternItems().madeItems()),
              (std::vector<std::string>{"Line (0, 0, 0) (3, -4, 0)"}));

    // Whole files say nothing of the kind, also without the closing EOF marker.
    for (const std::string& whole : {entitiesSection(oneLine),
                                     dxfText({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "L"}, {10, "0"},
                                              {20, "0"}, {11, "3"}, {21, "4"}, {0, "ENDSEC"}})}) {
        EXPECT_TRUE(importGroupsText(whole).result.notes.empty());
    }
}

TEST(DXFImportNotes, RecordsOfEveryOtherKindAreCountedByTheirName) {
    // Traces, dimensions and solids are drawing content this import has no form
    // for: each kind is named with its count. A paper-space viewport is a view,
    // no content, and is passed over.
    const Groups trace{{0, "TRACE"}, {8, "L"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}};
    const Groups dimension{{0, "DIMENSION"}, {8, "L"}, {2, "*D1"}, {10, "0"}, {20, "0"}};
    const Groups solid3D{{0, "3DSOLID"}, {8, "L"}, {1, "ACIS data"}};
    const Groups viewport{{0, "VIEWPORT"}, {10, "0"}, {20, "0"}, {40, "10"}, {41, "10"}};
    const auto import = importGroups(join({viewport, trace, dimension, oneLine, dimension, solid3D}));
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{"1 TRACE record was not imported", "2 DIMENSION records were not imported",
                                        "1 3DSOLID record was not imported"}));
    EXPECT_EQ(import.result.pattern->solutionLayers().front().patternItems().size(), 1u);
}

TEST(DXFImportNotes, NumbersMadeOfNumberCharactersThatDoNotReadAreTold) {
    // Each of these lines loses its start point: a value beyond the range of
    // numbers, one with two decimal points, a sign inside and a bare exponent.
    std::vector<Groups> parts{oneLine};
    for (const std::string value : {"1e999", "1.2.3", "3-4", "e5", "."}) {
        parts.push_back({{0, "LINE"}, {8, "L"}, {10, value}, {20, "0"}, {11, "3"}, {21, "4"}});
    }
    Groups all;
    for (const Groups& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    const auto import = importGroups(all);
    EXPECT_EQ(import.result.notes, (std::vector<std::string>{"5 values are not DXF numbers, the first on line 22: "
                                                             "\"1e999\"; what they belong to was not imported"}));
    EXPECT_EQ(import.result.pattern->solutionLayers().front().patternItems().size(), 1u);

    // Every form of a number that reads is no such value.
    const Groups forms{{0, "LINE"}, {8, "L"}, {10, "+1.5"}, {20, "-.25"}, {11, "3."}, {21, "4E-3"}, {31, "1e+2"}};
    EXPECT_TRUE(importGroups(forms).result.notes.empty());
}

TEST(DXFImportNotes, ReferencesToBlocksThatAreNotDefinedAreTold) {
    // Block A holds a line and a reference to a block that is nowhere defined;
    // the drawing refers to A, and twice to another undefined block. A block
    // is built when it is first placed, so the first met is the drawing's.
    const std::string text =
        dxfText({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "A"}, {0, "LINE"}, {8, "L"}, {10, "0"}, {20, "0"},
                 {11, "1"}, {21, "0"}, {0, "INSERT"}, {2, "Gone"}, {0, "ENDBLK"}, {0, "ENDSEC"}}) +
        entitiesSection({{0, "INSERT"}, {2, "Missing"}, {10, "5"}, {20, "5"}, {0, "INSERT"}, {2, "A"},
                         {0, "INSERT"}, {2, "Missing"}});
    const auto import = importGroupsText(text);
    EXPECT_EQ(
        import.result.notes,
        (std::vector<std::string>{"3 block references name a block the drawing does not define (the first: "
                                  "\"Missing\"); they were not imported"}));
    EXPECT_EQ(describe(import.result.pattern->solutionLayers().front().patternItems().madeItems()),
              (std::vector<std::string>{"Line (0, 0, 0) (1, 0, 0)"}));

    EXPECT_EQ(importGroups(join({oneLine, {{0, "INSERT"}, {2, "Logo"}}})).result.notes,
              (std::vector<std::string>{
                  "1 block reference names a block the drawing does not define (\"Logo\"); it was not imported"}));
}

TEST(DXFImportNotes, AReferenceWithAValueThatIsNoNumberIsLeftOutAsItsNoteSays) {
    // Block A holds a line; each reference writes one value as no number. The
    // note says what it belongs to was not imported: the reference places
    // nothing, at no scale, rotation or place of a missing value's.
    struct Case {
        int code;
        const char* value;
    };
    for (const Case& c : {Case{41, "nan"}, Case{42, "NaN"}, Case{43, "inf"}, Case{41, "1,5"}, Case{50, "-nan"},
                          Case{10, "1e999"}, Case{44, "x"}}) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.value);
        Groups reference{{0, "INSERT"}, {2, "A"}, {10, "5"}, {20, "5"}, {41, "2"}, {42, "2"}};
        bool replaced = false;
        for (auto& group : reference) {
            if (group.first == c.code) {
                group.second = c.value, replaced = true;
            }
        }
        if (!replaced) {
            reference.push_back({c.code, c.value});
        }
        const auto import = importGroupsText(
            blocksSection({{"A", {{0, "LINE"}, {8, "L"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}}}) +
            entitiesSection(join({oneLine, reference})));
        ASSERT_EQ(import.result.notes.size(), 1u);
        EXPECT_NE(import.result.notes.front().find("what they belong to was not imported"), std::string::npos)
            << import.result.notes.front();
        EXPECT_EQ(describe(import.result.pattern->solutionLayers().front().patternItems().madeItems()),
                  (std::vector<std::string>{"Line (0, 0, 0) (3, -4, 0)"}));
    }
}

TEST(DXFImportNotes, OldStylePolylinesKeepTheArcsOfTheirBulges) {
    // A POLYLINE of VERTEX records, as drawings of the older DXF versions hold
    // every polyline: (0, 0) to (2, 0) with bulge 1 is the half circle about
    // (1, 0) through (1, -1), counter-clockwise as drawn; mirrored it runs
    // through (1, 1): from 180 degrees down to 0 (a "ccw" item). The closing
    // segment from (2, 2) back to (0, 0) is straight.
    const Groups polyline{{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {70, "1"}, {0, "VERTEX"}, {8, "P"}, {10, "0"},
                          {20, "0"},      {42, "1"}, {0, "VERTEX"}, {8, "P"}, {10, "2"},     {20, "0"}, {0, "VERTEX"},
                          {8, "P"},       {10, "2"}, {20, "2"},     {0, "SEQEND"}};
    const auto import = importGroups(polyline);
    EXPECT_EQ(describe(import.result.pattern->solutionLayers().front().patternItems().madeItems()),
              (std::vector<std::string>{"Arc (1, 0, 0) r1 180..360 ccw", "Line (2, 0, 0) (2, -2, 0)",
                                        "Line (2, -2, 0) (0, 0, 0)"}));
    // The half circle reaches down to y = -1 in the drawing: 1 in the pattern.
    EXPECT_DOUBLE_EQ(import.result.pattern->maximumLimits().y, 1.0);

    // A 3D polyline has no bulges: its segments stay straight.
    Groups polyline3D = polyline;
    polyline3D[3] = {70, "8"};
    EXPECT_EQ(describe(importGroups(polyline3D).result.pattern->solutionLayers().front().patternItems().madeItems()),
              (std::vector<std::string>{"Line (0, 0, 0) (2, 0, 0)", "Line (2, 0, 0) (2, -2, 0)"}));
}

namespace {

Groups hatchEdges(const Groups& edges) {
    Groups groups{{0, "HATCH"}, {8, "Filled"}, {70, "1"}, {91, "1"}, {92, "1"}, {93, "5"}};
    groups.insert(groups.end(), edges.begin(), edges.end());
    groups.push_back({97, "0"});
    return groups;
}

Groups lineEdge(double x0, double y0, double x1, double y1) {
    return {{72, "1"}, {10, num(x0)}, {20, num(y0)}, {11, num(x1)}, {21, num(y1)}};
}

} // namespace

TEST(DXFImportNotes, HatchArcEdgesTurningClockwiseFillTheirOwnCorner) {
    // A 4 by 4 square whose corner at (4, 4) is rounded with radius 1 about
    // (3, 3), its boundary run clockwise: up, right, the corner from (3, 4) to
    // (4, 3), down, left. A clockwise arc edge is stored with its angles taken
    // from 360 degrees: from 90 down to 0 is written 270 to 360, flag 73 = 0.
    Groups edges = join({lineEdge(0, 0, 0, 4), lineEdge(0, 4, 3, 4)});
    edges.insert(edges.end(), {{72, "2"}, {10, "3"}, {20, "3"}, {40, "1"}, {50, "270"}, {51, "360"}, {73, "0"}});
    edges = join({edges, lineEdge(4, 3, 4, 0), lineEdge(4, 0, 0, 0)});
    const auto import = importGroups(hatchEdges(edges));
    const auto& layer = import.result.pattern->solutionLayers().front();
    // The slice fills the rounded corner, which lies toward (4, -4) in the
    // pattern's axes: from -90 to 0 degrees about (3, -3).
    EXPECT_EQ(describe(layer.patternItems().madeItems()).front(), "ArcFill (3, -3, 0) r0-1 -90..0 cw");
    // The polygons cover the square less its corner square, the slice the
    // quarter disc: together the rounded square, 15 + pi/4.
    const auto [polygons, slices] = polygonAndSliceAreas(layer.patternItems().madeItems());
    EXPECT_NEAR(polygons, 15.0, 1e-9);
    EXPECT_NEAR(slices, 3.141592653589793 / 4, 1e-9);
    EXPECT_TRUE(import.result.notes.empty());
}

TEST(DXFImportNotes, HatchBoundaryEdgesThatCannotBeReadAreToldAndBridged) {
    // A 4 by 4 square whose right side is a spline whose knots do not fit its
    // control points, with a line lacking its end after the top: the loop
    // keeps the ends of the sides it has and runs straight across the gaps,
    // which here gives the square whole.
    Groups edges = lineEdge(0, 0, 4, 0);
    edges.insert(edges.end(), {{72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "3"}, {96, "4"}, {40, "0"},
                               {40, "0"}, {40, "1"}, {10, "4"}, {20, "0"}, {10, "5"}, {20, "1"}, {10, "5"},
                               {20, "3"}, {10, "4"}, {20, "4"}});
    edges = join({edges, lineEdge(4, 4, 0, 4)});
    edges.insert(edges.end(), {{72, "1"}, {10, "0"}, {20, "4"}});
    edges = join({edges, lineEdge(0, 4, 0, 0)});
    const auto import = importGroups(join({oneLine, hatchEdges(edges)}));
    const auto [polygons, slices] = polygonAndSliceAreas(import.result.pattern->solutionLayers().back().patternItems().madeItems());
    EXPECT_NEAR(polygons + slices, 16.0, 1e-9);
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{"2 hatch boundary edges lack values they need or describe no curve: each "
                                        "loop was filled straight across the gap it leaves, from the end of the "
                                        "edge before it to the start of the edge after it"}));
}

TEST(DXFImportNotes, CirclesStretchedByABlockReferenceAreTold) {
    // A pad of radius 1 placed twice as wide as high is an ellipse in the
    // drawing; the pattern has no ellipse, so the circle it keeps is said.
    const std::string blocks = dxfText({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "Pad"}, {0, "CIRCLE"},
                                        {8, "P"}, {10, "0"}, {20, "0"}, {40, "1"}, {0, "ENDBLK"}, {0, "ENDSEC"}});
    const auto stretched = importGroupsText(
        blocks + entitiesSection({{0, "INSERT"}, {2, "Pad"}, {10, "5"}, {20, "5"}, {41, "2"}, {42, "1"}}));
    EXPECT_EQ(stretched.result.notes,
              (std::vector<std::string>{"1 block reference scales x and y differently: the circles and arcs it "
                                        "places were imported as circles scaled by x, not as the ellipses the "
                                        "drawing shows"}));
    // Mirrored or scaled alike in x and y, a circle stays a circle: nothing to say.
    const auto alike = importGroupsText(blocks + entitiesSection({{0, "INSERT"}, {2, "Pad"}, {41, "-3"}, {42, "3"},
                                                                  {0, "INSERT"}, {2, "Pad"}, {41, "2"}, {42, "2"}}));
    EXPECT_TRUE(alike.result.notes.empty());
}

TEST(DXFImportNotes, CirclesAndArcsWithANegativeRadiusAreLeftOutAndTold) {
    const auto import = importGroups(join({oneLine,
                                           {{0, "CIRCLE"}, {8, "L"}, {10, "0"}, {20, "0"}, {40, "-2"}},
                                           {{0, "ARC"}, {8, "L"}, {10, "0"}, {20, "0"}, {40, "-1"}, {50, "0"}, {51, "90"}}}));
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{"2 circles or arcs have a negative radius and were not imported"}));
    EXPECT_EQ(describe(import.result.pattern->solutionLayers().front().patternItems().madeItems()),
              (std::vector<std::string>{"Line (0, 0, 0) (3, -4, 0)"}));
}

TEST(DXFImportNotes, RecordsLackingValuesTheyNeedAreCountedByKind) {
    // A line without its end, a circle without its radius, an arc without its
    // end angle and a second line without its start: each is dropped, and said.
    const auto import = importGroups(join({oneLine,
                                           {{0, "LINE"}, {8, "L"}, {10, "0"}, {20, "0"}},
                                           {{0, "CIRCLE"}, {8, "L"}, {10, "0"}, {20, "0"}},
                                           {{0, "ARC"}, {8, "L"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}},
                                           {{0, "LINE"}, {8, "L"}, {11, "0"}, {21, "0"}}}));
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{"2 LINE records lack values they need and were not imported",
                                        "1 CIRCLE record lacks values it needs and was not imported",
                                        "1 ARC record lacks values it needs and was not imported"}));
    EXPECT_EQ(import.result.pattern->solutionLayers().front().patternItems().size(), 1u);

    // A value that is no number is said once, by the note on such values.
    EXPECT_EQ(importGroups(join({oneLine, {{0, "LINE"}, {8, "L"}, {10, "x"}, {20, "0"}, {11, "1"}, {21, "0"}}}))
                  .result.notes.size(),
              1u);
}

TEST(DXFImportNotes, LinesBeyondTheLongestReadAreTold) {
    // A text whose value runs past the longest line the reader keeps.
    const std::string text = entitiesSection(join(
        {oneLine, {{0, "TEXT"}, {8, "L"}, {1, std::string(StreamingLineReader::maximumLineLength + 1, 'a')}}}));
    const auto import = importGroupsText(text);
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{"1 text was not imported",
                                        "Line 22 is longer than " +
                                            std::to_string(StreamingLineReader::maximumLineLength) +
                                            " bytes: the rest of it was not read"}));
}

TEST(DXFImportNotes, AHatchedAreaThatCannotBeFilledIsTold) {
    // A square whose sides are 1e200 long: its area is beyond the numbers the
    // fill computes with, so it gives no pieces, and the operator is told.
    constexpr double side = 1e200;
    const Groups edges = join({lineEdge(0, 0, side, 0), lineEdge(side, 0, side, side), lineEdge(side, side, 0, side),
                               lineEdge(0, side, 0, side / 2), lineEdge(0, side / 2, 0, 0)});
    const auto import = importGroups(join({oneLine, hatchEdges(edges)}));
    EXPECT_EQ(import.result.pattern->solutionLayers().front().patternItems().size(), 1u);
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{"1 hatched area was not imported: its outline could not be cut into pieces "
                                        "that fill it exactly"}));
}

TEST(DXFImportNotes, ASolidThatGivesNoPieceIsTold) {
    // Corners in the order SOLID gives them: 1, 2, then 4 and 3 round the outline.
    const auto solid = [](const std::string& far) {
        return Groups{{0, "SOLID"}, {8, "L"},      {10, "0"}, {20, "0"}, {11, far}, {21, "0"},
                      {12, "0"},    {22, far},     {13, far}, {23, far}};
    };
    // A square gives its piece and no note.
    auto import = importGroups(join({oneLine, solid("2")}));
    EXPECT_EQ(import.result.pattern->solutionLayers().front().patternItems().size(), 2u);
    EXPECT_TRUE(import.result.notes.empty());
    // Corners 1e200 apart enclose an area beyond the numbers the fill computes
    // with; corners on one line enclose nothing: neither gives a piece, and
    // each is told for what it is.
    const Groups onALine{{0, "SOLID"}, {8, "L"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                         {12, "2"},    {22, "0"}, {13, "3"}, {23, "0"}};
    import = importGroups(join({oneLine, onALine, solid("1e200"), solid("1e200")}));
    EXPECT_EQ(import.result.pattern->solutionLayers().front().patternItems().size(), 1u);
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{
                  "2 solids were not imported: their outlines give no pieces that fill them exactly",
                  "1 polygon has no area and was left out"}));
}

// A hatched area whose outline encloses no area (its vertices on one line, on
// one before they were rounded, at one place, or all so near 0 that no area
// between them is a number) gives nothing and is told; the line beside it is
// imported.
TEST(DXFImportNotes, HatchedAreasWithoutAreaAreLeftOutAndTold) {
    // A square of side 7, each 7 then written as 1e-300.
    Groups tiny = polylineHatch({{0, 0, 0}, {7, 0, 0}, {7, 7, 0}, {0, 7, 0}});
    for (auto& group : tiny) {
        const bool coordinate = group.first == 10 || group.first == 20;
        group.second = coordinate && group.second == "7" ? "1e-300" : group.second;
    }
    // Forty points k (1000 cos 0.3, 1000 sin 0.3), each written with every
    // digit of its doubles: on one line but for their rounding.
    Groups rounded = polylineHatch(std::vector<std::array<double, 3>>(40));
    for (std::size_t i = 0, k = 0; i < rounded.size(); ++i) {
        if (rounded[i].first == 10 && rounded[i + 1].first == 20 && k < 40) {
            rounded[i].second = Zovudidova::formatDouble(1000 * std::cos(0.3) * double(k));
            rounded[i + 1].second = Zovudidova::formatDouble(1000 * std::sin(0.3) * double(k++));
        }
    }
    const Groups atOnePlace = lineEdge(5, 5, 5, 5);
    const std::vector<Groups> withoutArea{
        polylineHatch({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}),
        polylineHatch({{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {6, 0, 0}}),
        tiny,
        rounded,
        polylineHatch({{5, 5, 0}, {5, 5, 0}, {5, 5, 0}, {5, 5, 0}}),
        hatchEdges(join({atOnePlace, atOnePlace, atOnePlace})),
        hatchEdges({{72, "2"}, {10, "5"}, {20, "5"}, {40, "0"}, {50, "0"}, {51, "360"}}),
    };
    Groups all = oneLine;
    for (const Groups& hatch : withoutArea) {
        SCOPED_TRACE(all.size());
        const auto import = importGroups(join({oneLine, hatch}));
        EXPECT_EQ(import.result.pattern->solutionLayers().front().patternItems().size(), 1u);
        EXPECT_EQ(import.result.notes, (std::vector<std::string>{"1 polygon has no area and was left out"}));
        all = join({all, hatch});
    }
    EXPECT_EQ(importGroups(all).result.notes,
              (std::vector<std::string>{"7 polygons have no area and were left out"}));
}

namespace {

// A polyline from (0, 0) over (4, 0) to (4, 3): light-weight, with the groups
// after each vertex, or of VERTEX records, with the POLYLINE's own groups and
// those of each vertex.
Groups lightWeightPolyline(const Groups& own, const std::array<Groups, 3>& atVertex = {}) {
    Groups groups{{0, "LWPOLYLINE"}, {8, "P"}, {90, "3"}};
    groups.insert(groups.end(), own.begin(), own.end());
    const std::array<std::pair<const char*, const char*>, 3> points{{{"0", "0"}, {"4", "0"}, {"4", "3"}}};
    for (std::size_t k = 0; k < points.size(); ++k) {
        groups.insert(groups.end(), {{10, points[k].first}, {20, points[k].second}});
        groups.insert(groups.end(), atVertex[k].begin(), atVertex[k].end());
    }
    return groups;
}

Groups vertexPolyline(const Groups& own, const std::array<Groups, 3>& atVertex = {}) {
    Groups groups{{0, "POLYLINE"}, {8, "P"}, {66, "1"}};
    groups.insert(groups.end(), own.begin(), own.end());
    const std::array<std::pair<const char*, const char*>, 3> points{{{"0", "0"}, {"4", "0"}, {"4", "3"}}};
    for (std::size_t k = 0; k < points.size(); ++k) {
        groups.insert(groups.end(), {{0, "VERTEX"}, {8, "P"}, {10, points[k].first}, {20, points[k].second}});
        groups.insert(groups.end(), atVertex[k].begin(), atVertex[k].end());
    }
    groups.push_back({0, "SEQEND"});
    return groups;
}

struct WidthCase {
    const char* name;
    Groups polyline;
    bool hasWidth;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class DXFPolylineWidths : public testing::TestWithParam<WidthCase> {};

const std::vector<WidthCase> widthCases{
    {"ConstantWidth", lightWeightPolyline({{43, "2"}}), true},
    {"TaperingWidth", lightWeightPolyline({}, {Groups{{40, "4"}, {41, "0"}}, Groups{{40, "0"}, {41, "0"}}}), true},
    {"WidthAtTheLastVertexOnly", lightWeightPolyline({}, {Groups{}, Groups{}, Groups{{41, "0.5"}}}), true},
    {"ConstantWidthOf0", lightWeightPolyline({{43, "0"}}), false},
    {"VertexWidthsOf0", lightWeightPolyline({}, {Groups{{40, "0"}, {41, "0"}}, Groups{{40, "0"}, {41, "0"}}}),
     false},
    {"NoWidth", lightWeightPolyline({}), false},
    {"OldStyleDefaultWidth", vertexPolyline({{40, "1"}, {41, "1"}}), true},
    {"OldStyleVertexWidth", vertexPolyline({}, {Groups{}, Groups{{40, "0.5"}, {41, "0"}}}), true},
    {"OldStyleBulgedWithWidth", vertexPolyline({{40, "1"}}, {Groups{{42, "1"}}}), true},
    {"OldStyleDefaultWidthEveryVertexSets0",
     vertexPolyline({{40, "2"}, {41, "2"}},
                    {Groups{{40, "0"}, {41, "0"}}, Groups{{40, "0"}, {41, "0"}}, Groups{{40, "0"}, {41, "0"}}}),
     false},
    {"OldStyleWithoutWidth", vertexPolyline({}), false},
    // A 3D polyline has no width: its vertices' 40 and 41 mean nothing.
    {"ThreeDimensional", vertexPolyline({{70, "8"}, {40, "1"}}), false},
};

} // namespace

TEST_P(DXFPolylineWidths, AWidthIsToldAndTheCentreLineImported) {
    const WidthCase& c = GetParam();
    const auto import = importGroups(c.polyline);
    EXPECT_EQ(import.result.notes,
              c.hasWidth ? std::vector<std::string>{"1 polyline with a width was imported as its centre line"}
                         : std::vector<std::string>{});
    EXPECT_EQ(import.result.pattern->solutionLayers().front().patternItems().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DXFPolylineWidths, testing::ValuesIn(widthCases),
                         [](const testing::TestParamInfo<WidthCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(DXFImportNotes, PolylinesWithAWidthAreCountedAsTheDrawingPlacesThem) {
    // One in the drawing and one in a block placed twice, mirrored once: three
    // polylines with a width, besides one without.
    const std::string blocks =
        dxfText(join({{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "Track"}},
                      lightWeightPolyline({{43, "0.3"}}),
                      {{0, "ENDBLK"}, {0, "ENDSEC"}}}));
    const auto import = importGroupsText(
        blocks + entitiesSection(join({lightWeightPolyline({{43, "2"}}), lightWeightPolyline({}),
                                       {{0, "INSERT"}, {2, "Track"}, {10, "10"}, {20, "0"}},
                                       {{0, "INSERT"}, {2, "Track"}, {10, "20"}, {20, "0"}, {41, "-1"}}})));
    EXPECT_EQ(import.result.notes,
              (std::vector<std::string>{"3 polylines with a width were imported as their centre lines"}));
}
