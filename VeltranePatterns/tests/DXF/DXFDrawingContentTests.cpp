// What of a file is the drawing: model space only, layers that are shown,
// sections that end where the next begins, polyface meshes as their edges, and
// left-out records counted as the drawing shows them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace {

// A unit vertical line at x on the given layer. The cases below expect it described as Line (x, 0,
// 0) (x, -1, 0), with y read with its sign turned.
Groups lineOn(const std::string& layer, double x) {
    return {{0, "LINE"}, {8, layer}, {10, num(x)}, {20, "0"}, {11, num(x)}, {21, "1"}};
}

// With closed false, ENDSEC is left off, so the section runs on into whatever section follows it.
Groups section(const std::string& name, std::initializer_list<Groups> parts, bool closed = true) {
    Groups all{{0, "SECTION"}, {2, name}};
    for (const Groups& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    if (closed) {
        all.push_back({0, "ENDSEC"});
    }
    return all;
}

// Joins the sections in order and ends with EOF before dxfText writes the groups out as file text.
std::string drawing(std::initializer_list<Groups> sections) {
    Groups all;
    for (const Groups& part : sections) {
        all.insert(all.end(), part.begin(), part.end());
    }
    all.push_back({0, "EOF"});
    return dxfText(all);
}

// A LAYER table: "Frozen" (flag 1), "Off" (a negative colour) and "Shown".
const Groups layerTable{{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Frozen"}, {70, "1"},
                        {62, "7"},    {0, "LAYER"}, {2, "Off"},   {70, "0"},     {62, "-7"},
                        {0, "LAYER"}, {2, "Shown"}, {70, "0"},    {62, "7"},     {0, "ENDTAB"}};
// Two header variables that give the unclosed HEADER sections some content before the next SECTION
// begins.
const Groups header{{9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "4"}};

// A polyface mesh of the unit square: four vertices (flag 192) and two
// triangles (flag 128) whose shared diagonal is hidden (a negative number).
Groups polyfaceSquare() {
    // In DXF, flag 70 = 64 makes the POLYLINE a polyface mesh, 71 and 72 are its vertex and face
    // counts, and 66 = 1 says vertices follow.
    Groups mesh{{0, "POLYLINE"}, {8, "Mesh"}, {66, "1"}, {70, "64"}, {71, "4"}, {72, "2"}};
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        mesh.insert(mesh.end(),
                    {{0, "VERTEX"}, {8, "Mesh"}, {10, num(x)}, {20, num(y)}, {30, "0"}, {70, "192"}});
    }
    // Face vertex numbers start at 1, and a negative one hides the edge that starts there. Face
    // {1, 2, -3} hides 3→1, and {3, 4, -1} hides 1→3, so only the four sides 1-2, 2-3, 3-4 and 4-1
    // become lines.
    for (const auto& [a, b, c] : std::vector<std::array<int, 3>>{{1, 2, -3}, {3, 4, -1}}) {
        mesh.insert(mesh.end(), {{0, "VERTEX"},
                                 {8, "Mesh"},
                                 {10, "0"},
                                 {20, "0"},
                                 {30, "0"},
                                 {70, "128"},
                                 {71, num(a)},
                                 {72, num(b)},
                                 {73, num(c)}});
    }
    // SEQEND closes the vertex list that began after the POLYLINE.
    mesh.push_back({0, "SEQEND"});
    return mesh;
}

// text is the whole file. items are the descriptions of every imported item, layers in order, and
// notes must match exactly and in order.
struct ContentCase {
    std::string name;
    std::string text;
    std::vector<std::string> items; // of every layer, in order
    std::vector<std::string> notes;
};

} // namespace

TEST(DXFDrawingContent, WhatIsImportedAndWhatTheNotesSay) {
    // Group 67 = 1 puts this line in paper space, so it is left out and counted in the note.
    const Groups paperLine{{0, "LINE"}, {8, "Shown"}, {67, "1"}, {10, "5"}, {20, "0"}, {11, "5"}, {21, "1"}};
    // Block "Mixed" holds one line on the off layer and one on the shown layer. Placed at x 10 on
    // "Shown", only its shown line comes through, as Line (10, 0, 0) (10, -1, 0).
    const Groups blocks{{0, "BLOCK"}, {2, "Mixed"}, {0, "LINE"}, {8, "Off"},  {10, "0"},
                        {20, "0"},    {11, "1"},    {21, "0"},   {0, "LINE"}, {8, "Shown"},
                        {10, "0"},    {20, "0"},    {11, "0"},   {21, "1"},   {0, "ENDBLK"}};
    // "Label" is placed three times and "Unused" never is. The note therefore counts 3 texts, one
    // per placement, and none for the unused block.
    const Groups labelled{{0, "BLOCK"}, {2, "Label"},  {0, "TEXT"}, {8, "Shown"}, {1, "R1"}, {0, "ENDBLK"},
                          {0, "BLOCK"}, {2, "Unused"}, {0, "TEXT"}, {8, "Shown"}, {1, "x"},  {0, "ENDBLK"}};
    const Groups insertLabel{{0, "INSERT"}, {8, "Shown"}, {2, "Label"}, {10, "0"}, {20, "0"}};
    // How lineOn("Shown", 2) is described once imported.
    const std::string shownLine = "Line (2, 0, 0) (2, -1, 0)";
    const std::vector<ContentCase> cases{
        {"paper space",
         drawing({section("ENTITIES", {lineOn("Shown", 2), paperLine})}),
         {shownLine},
         {"1 paper-space entity was not imported"}},
        {"frozen and off layers, and placed blocks once per placement",
         drawing(
             {section("TABLES", {layerTable}), section("BLOCKS", {blocks}),
              section("ENTITIES", {lineOn("Frozen", 1),
                                   lineOn("Off", 3),
                                   lineOn("Shown", 2),
                                   {{0, "INSERT"}, {8, "Shown"}, {2, "Mixed"}, {10, "10"}, {20, "0"}},
                                   {{0, "INSERT"}, {8, "Frozen"}, {2, "Mixed"}, {10, "20"}, {20, "0"}}})}),
         {shownLine, "Line (10, 0, 0) (10, -1, 0)"},
         {"4 entities on frozen or off layers were not imported"}},
        // A name's spaces are part of it: the frozen "  Frozen" is not "Frozen".
        {"frozen layer whose name begins with spaces",
         drawing({section("TABLES", {{{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "  Frozen"}, {70, "1"},
                                      {0, "ENDTAB"}}}),
                  section("ENTITIES", {lineOn("Frozen", 1), lineOn("  Frozen", 3)})}),
         {"Line (1, 0, 0) (1, -1, 0)"},
         {"1 entity on a frozen or off layer was not imported"}},
        {"header without ENDSEC before the entities",
         drawing({section("HEADER", {header}, false), section("ENTITIES", {lineOn("Shown", 2)})}),
         {shownLine},
         {"The HEADER section lacks its ENDSEC: it was taken to end where the next section begins"}},
        {"header without ENDSEC before the tables",
         drawing({section("HEADER", {header}, false), section("TABLES", {layerTable}),
                  section("ENTITIES", {lineOn("Frozen", 1), lineOn("Shown", 2)})}),
         {shownLine},
         {"1 entity on a frozen or off layer was not imported",
          "The HEADER section lacks its ENDSEC: it was taken to end where the next section begins"}},
        {"polyface mesh",
         drawing({section("ENTITIES", {polyfaceSquare()})}),
         {"Line (0, 0, 0) (1, 0, 0)", "Line (1, 0, 0) (1, -1, 0)", "Line (1, -1, 0) (0, -1, 0)",
          "Line (0, -1, 0) (0, 0, 0)"},
         {}},
        {"texts of blocks counted per placement",
         drawing({section("BLOCKS", {labelled}),
                  section("ENTITIES", {lineOn("Shown", 2), insertLabel, insertLabel, insertLabel})}),
         {shownLine},
         {"3 texts were not imported"}},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is written to a file and imported whole, so sections, tables, blocks and notes
        // all take part.
        const ImportedPattern imported = importDXFFile(writeTemporaryFile("content.dxf", c.text));
        ASSERT_NE(imported.pattern, nullptr);
        std::vector<std::string> items;
        // Descriptions from all solution layers are gathered into one list, so a case checks the
        // layer order and the item order together.
        for (const SolutionLayer& layer : imported.pattern->solutionLayers()) {
            for (const std::string& text : describe(layer.patternItems().madeItems())) {
                items.push_back(text);
            }
        }
        EXPECT_EQ(items, c.items);
        // The order of notes matters. Where a frozen layer and an unclosed header come together,
        // the frozen-layer count comes before the ENDSEC note.
        EXPECT_EQ(imported.notes, c.notes);
    }
}
