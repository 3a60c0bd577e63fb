/*
 * Exercises the DXF parser through helpers that parse a fixture or text and record every callback
 * as an event string, along with the layers, entities, block insertions and reported lines they
 * received. The tests check the order in which layers and entities are reported, block references
 * being expanded in place or handed to a block callback, recovery from malformed code lines, and
 * the handling of truncated or unterminated sections, tables and blocks. They also cover block
 * redefinition, nested transforms, the caps on expansion count and nesting depth, and what parse
 * requires of and leaves in the callbacks.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFParser.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;
using testing::ElementsAre;
using Zovudidova::AngleUnit;

namespace {

using Properties = std::map<std::int64_t, std::string>;

// Compares each axis within 1e-9, for points that went through a block's offset, scale or rotation
// and may differ by rounding; untransformed values are compared exactly elsewhere.
void expectNear(const Coordinate& actual, const Coordinate& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

// A single LINE on layer L from (0, 0) to (1, 1), reused both as a block body and as the content
// of an entities section.
const Groups oneLine{{0, "LINE"}, {8, "L"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}};

} // namespace

TEST(DXFParser, ReportsLayersAndEntitiesInFileOrder) {
    const auto record = parseRecording(fixture("layers-blocks-entities.dxf"));
    // The first layer is reported when the second record's name arrives, the second at
    // ENDTAB; the LINE when the INSERT begins, the block's placed entities at the TEXT,
    // and the CIRCLE (no layer group) at ENDSEC. TEXT gives nothing.
    EXPECT_THAT(record.events, ElementsAre("layer 0", "layer Walls", "entity Walls", "entity Walls", "entity Doors",
                                           "entity No Layer"));

    ASSERT_EQ(record.layers.size(), 2u);
    // The code-0 "LAYER" that opens the next record lands in the first record; the
    // table header's own groups (5, 70) appear in no layer; a repeated 62 keeps the last.
    EXPECT_EQ(record.layers[0].properties, (Properties{{0, "LAYER"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}}));
    EXPECT_EQ(record.layers[1].properties, (Properties{{70, "0"}, {62, "3"}, {6, "DASHED"}}));

    // Four entities: the LINE, the two entities placed by the one INSERT, and the CIRCLE; the TEXT
    // adds none.
    ASSERT_EQ(record.entities.size(), 4u);
    // The block reference at (50, 0) turned by 90 degrees.
    const auto* doorLine = record.entities[1].getIf<DXFEntity::Line>();
    // The expected points and angles are the block's own geometry after the reference's offset and
    // rotation have been applied.
    ASSERT_NE(doorLine, nullptr);
    expectNear(doorLine->startPoint, {50, 0, 0});
    expectNear(doorLine->endPoint, {40, 0, 0});
    const auto* doorArc = record.entities[2].getIf<DXFEntity::Arc>();
    ASSERT_NE(doorArc, nullptr);
    expectNear(doorArc->center, {50, 0, 0});
    EXPECT_EQ(doorArc->startAngle.value(AngleUnit::degrees), 90.0);
    EXPECT_EQ(doorArc->endAngle.value(AngleUnit::degrees), 180.0);
    const auto* circle = record.entities[3].getIf<DXFEntity::Circle>();
    ASSERT_NE(circle, nullptr);
    // The circle lies outside any block, so it is compared exactly.
    EXPECT_EQ(circle->center, (Coordinate{20, 30, 0}));
    EXPECT_EQ(circle->radius, 2.5);
}

TEST(DXFParser, BlockCallbackTakesReferencesInsteadOfExpandingThem) {
    // With a block callback set, the INSERT is reported once as "block Door" instead of as the two
    // entities the block holds.
    const auto record = parseRecording(fixture("layers-blocks-entities.dxf"), {.withBlockCallback = true});
    EXPECT_THAT(record.events,
                ElementsAre("layer 0", "layer Walls", "entity Walls", "block Door", "entity No Layer"));
    ASSERT_EQ(record.insertions.size(), 1u);
    EXPECT_EQ(record.insertions[0].offset, (Coordinate{50, 0, 0}));
    EXPECT_EQ(record.insertions[0].scale.x, 1.0);
    EXPECT_EQ(record.insertions[0].scale.z, 1.0); // missing 43
    EXPECT_EQ(record.insertions[0].rotationDegrees, 90.0);
}

TEST(DXFParser, ResynchronisesAfterCodeLinesThatAreNoInteger) {
    // A stray line after the entity name is dropped; " 20" is code 20 and "21 " is
    // code 21 (blanks around a code are accepted); its value "x" is no number
    // and the later 21 replaces it.
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\nthis is a stray line\n10\n1\n 20\n2\n11\n3\n"
                             "21 \nx\n21\n4\n0\nENDSEC\n0\nEOF\n";
    const auto record = parseText(text);
    ASSERT_EQ(record.entities.size(), 1u);
    const auto* line = record.entities[0].getIf<DXFEntity::Line>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->startPoint, (Coordinate{1, 2, 0}));
    EXPECT_EQ(line->endPoint, (Coordinate{3, 4, 0}));
}

TEST(DXFParser, SectionStructureCases) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::string> events;
    };
    // A HEADER section with variables and a point; it must yield no events on its own.
    const std::string header = dxfText({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"},
                                        {9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {0, "ENDSEC"}});
    // Each case pairs file text with the full expected event list. A code line whose value never
    // arrives loses the whole pending POINT, whereas the end of file after a complete group still
    // reports it.
    const Case cases[] = {
        {"empty file", "", {}},
        {"header only", header + dxfText({{0, "EOF"}}), {}},
        {"ENDSEC before a section name", dxfText({{0, "ENDSEC"}}) + entitiesSection(oneLine), {"entity L"}},
        {"ENDSEC with a trailing blank does not end the section",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC \n0\nPOINT\n10\n5\n20\n5\n"
         "0\nENDSEC\n",
         {"entity No Layer", "entity No Layer"}},
        {"end of file inside the LAYER table reports the last layer",
         dxfText({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {0, "LAYER"},
                  {2, "B"}, {70, "0"}}),
         {"layer A", "layer B"}},
        {"end of file inside ENTITIES reports the last entity",
         dxfText({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {10, "1"}, {20, "1"}}), {"entity No Layer"}},
        {"a code at the very end is lost",
         dxfText({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {10, "1"}}) + "20\n", {}},
        {"other tables and sections are skipped whole",
         dxfText({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {2, "LAYER"}, {0, "ENDTAB"},
                  {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"},
                  {21, "1"}, {0, "ENDSEC"}}),
         {}},
        // A table or a block definition that lacks its end closes with its
        // section: what follows the section is still read.
        {"a table without ENDTAB ends with its section",
         dxfText({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASHED"},
                  {0, "ENDSEC"}}) +
             entitiesSection(oneLine),
         {"entity L"}},
        {"a LAYER table without ENDTAB ends with its section",
         dxfText({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {70, "0"},
                  {0, "ENDSEC"}}) +
             entitiesSection(oneLine),
         {"layer A", "entity L"}},
        {"a block without ENDBLK ends at the next block or with its section",
         dxfText({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "A"}, {0, "POINT"}, {8, "A"}, {10, "0"},
                  {20, "0"}, {0, "BLOCK"}, {2, "B"}, {0, "POINT"}, {8, "B"}, {10, "0"}, {20, "0"}, {0, "ENDSEC"}}) +
             entitiesSection({{0, "INSERT"}, {2, "A"}, {0, "INSERT"}, {2, "B"}, {0, "LINE"}, {8, "L"}, {10, "0"},
                              {20, "0"}, {11, "1"}, {21, "1"}}),
         {"entity A", "entity B", "entity L"}},
        {"VERTEX and SEQEND travel with their POLYLINE",
         entitiesSection({{0, "POLYLINE"}, {8, "P"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"},
                          {10, "1"}, {20, "0"}, {0, "SEQEND"}}),
         {"entity P"}},
    };
    for (const Case& c : cases) {
        // The case name is streamed so that a failure tells which case broke.
        EXPECT_EQ(parseText(c.text).events, c.events) << c.name;
    }
}

TEST(DXFParser, BlocksAreStoredByNameAndFoundOnlyAfterTheirDefinition) {
    // A HATCH on layer H with one boundary loop holding no edges; it is reported through the hatch
    // callback as "hatch H", not as an entity.
    const Groups hatch{{0, "HATCH"}, {8, "H"}, {91, "1"}, {92, "1"}, {93, "0"}, {97, "0"}};
    Groups firstDefinition = oneLine;
    Groups secondDefinition{{0, "POINT"}, {8, "Second"}, {10, "1"}, {20, "2"}};
    secondDefinition.insert(secondDefinition.end(), hatch.begin(), hatch.end());
    // The first reference comes before any BLOCKS section, the blocks define B twice and one
    // unnamed block, and the second reference is placed 10 along x.
    const std::string text = entitiesSection(insertOf("B")) + // before the definition: nothing
                             blocksSection({{"B", firstDefinition}, {"B", secondDefinition}, {"", oneLine}}) +
                             entitiesSection(insertOf("B", 10.0));
    const auto record = parseText(text);
    // The hatch inside the block comes with the reference, after the block's
    // entities; the later definition of B replaces the earlier; the block
    // without a name is dropped.
    EXPECT_THAT(record.events, ElementsAre("entity Second", "hatch H"));
    // Only one entity is recorded because the hatch goes to the hatch callback and the first
    // reference found no block.
    ASSERT_EQ(record.entities.size(), 1u);
    // The point (1, 2) from the second definition of B, shifted by the reference's 10 along x,
    // gives (11, 2); getIf<Point> succeeding shows the first definition's LINE was replaced.
    EXPECT_EQ(record.entities[0].getIf<DXFEntity::Point>()->coordinate, (Coordinate{11, 2, 0}));
}

TEST(DXFParser, NestedReferencesAreExpandedInPlace) {
    Groups outer = insertOf("Inner", 0.0);
    const Groups second = insertOf("Inner", 5.0);
    outer.insert(outer.end(), second.begin(), second.end());
    const std::string text = blocksSection({{"Inner", oneLine}, {"Outer", outer}}) +
                             entitiesSection({{0, "INSERT"}, {2, "Outer"}, {10, "100"}, {20, "0"}, {42, "-1"}});
    const auto record = parseText(text);
    ASSERT_EQ(record.entities.size(), 2u);
    // The line's end (1, 1), placed by the first inner reference at offset 0 and then by the outer
    // one, becomes (101, -1).
    expectNear(record.entities[0].getIf<DXFEntity::Line>()->endPoint, {101, -1, 0});
    // The second inner reference moves the start (0, 0) to (5, 0); mirroring leaves y = 0
    // unchanged, and the outer offset gives (105, 0).
    expectNear(record.entities[1].getIf<DXFEntity::Line>()->startPoint, {105, 0, 0});
}

// Each block references the one before it ten times: 10^40 entities on paper.
TEST(DXFParser, MultiplyingBlockReferencesAreCappedWithOneErrorLine) {
    std::vector<std::pair<std::string, Groups>> blocks;
    // Builds B1 to B40, each holding ten references to the block one level below at offsets 0 to
    // 9.
    for (int level = 1; level <= 40; ++level) {
        Groups references;
        for (int i = 0; i < 10; ++i) {
            const Groups one = insertOf("B" + std::to_string(level - 1), i);
            references.insert(references.end(), one.begin(), one.end());
        }
        blocks.push_back({"B" + std::to_string(level), references});
    }
    // One B0 reference comes before the chain; the B40 reference runs into the cap, and the final
    // B0 reference comes after the cap is reached and so places nothing.
    const std::string text = blocksSection({{"B0", oneLine}}) + entitiesSection(insertOf("B0")) +
                             blocksSection(blocks) + entitiesSection(insertOf("B40")) +
                             entitiesSection(insertOf("B0"));

    // With the cap at 5000, the error names the first reference that would cross it (B3, placing
    // 10^3 entities) and the total count skipped.
    const auto record = parseText(text, {.maximumExpandedEntities = 5'000});
    EXPECT_EQ(record.reportedLines,
              std::vector<std::string>{"ERROR: Block references expand to more than 5000 entities; the remaining "
                                       "block references are skipped (the first, of block \"B3\", would have "
                                       "placed 1000); 369 block references skipped"});
    // Only the reference before the cap was reached gives its line.
    EXPECT_EQ(record.entities.size(), 1u);
}

TEST(DXFParser, DeeplyNestedBlocksAreCappedWithOneErrorLine) {
    std::vector<std::pair<std::string, Groups>> blocks{{"B0", oneLine}};
    // Builds a chain in which each block Bn holds a single reference to B(n-1), so a reference to
    // Bn nests n + 1 deep.
    for (int level = 1; level <= 100; ++level) {
        blocks.push_back({"B" + std::to_string(level), insertOf("B" + std::to_string(level - 1))});
    }
    const std::string text = blocksSection(blocks) + entitiesSection(insertOf("B63")) +
                             entitiesSection(insertOf("B64")) + entitiesSection(insertOf("B100"));
    const auto record = parseText(text);
    // Both the B64 and B100 references exceed the depth limit, yet only one error line is
    // reported.
    EXPECT_EQ(record.reportedLines,
              std::vector<std::string>{
                  "ERROR: Blocks are nested more than 64 deep; the deeper block references are skipped"});
    // B63 is 64 deep and holds the line; B64 would be 65 deep and was stored empty.
    EXPECT_EQ(record.entities.size(), 1u);
}

TEST(DXFParser, ParseClearsTheMandatoryCallbacks) {
    // open returns a parser for a readable file and nullptr for a path that cannot be opened.
    auto parser = DXFParser::open(fixture("layers-blocks-entities.dxf"));
    ASSERT_NE(parser, nullptr);
    parser->layerCallback = [](const DXFLayer&) {};
    parser->entityCallback = [](const DXFEntity&) {};
    parser->hatchCallback = [](const DXFHatch&) {};
    // After parse, the layer and entity callbacks are emptied while the hatch callback is kept,
    // and the block table still holds the blocks that were read.
    parser->parse();
    EXPECT_FALSE(parser->layerCallback);
    EXPECT_FALSE(parser->entityCallback);
    EXPECT_TRUE(parser->hatchCallback);
    EXPECT_EQ(parser->blockLookupTable().count("Door"), 1u);
    EXPECT_EQ(DXFParser::open("/nonexistent/drawing.dxf"), nullptr);
}

TEST(DXFParserDeathTest, StopsWhenAMandatoryCallbackIsMissing) {
    const auto path = fixture("layers-blocks-entities.dxf");
    // parse stops the process when a required callback is empty; the layer callback is checked
    // before the entity callback, so a parser lacking both fails on the layer message.
    EXPECT_DEATH(DXFParser::open(path)->parse(), "You forgot to set the layer callback before parsing");
    // With only the layer callback set, the missing entity callback stops parsing.
    EXPECT_DEATH(
        {
            auto parser = DXFParser::open(path);
            parser->layerCallback = [](const DXFLayer&) {};
            parser->parse();
        },
        "You forgot to set the entity callback before parsing");
}
