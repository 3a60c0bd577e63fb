// Writing a pattern file to disk, and polygons that are flat or enclose
// nothing.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Items/PatternItems.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"

using namespace VeltranePatterns;
namespace fs = std::filesystem;

namespace {

// Makes an empty folder under the temporary directory, named by the process id so that test
// processes running side by side never share one; anything left there by an earlier run is removed
// first.
fs::path scratchFolder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / ("dotfield-xml-" + std::to_string(::getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Reads the file in binary mode, so the bytes are compared exactly, with no line-ending
// translation.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line item sits in both layers A and B, so a write that picks layers has a shared item to
// handle.
Pattern samplePattern() {
    const auto line = std::make_shared<const Line>(Coordinate{1.5, 2, 0}, Coordinate{3, 4, 0});
    const auto polygon =
        std::make_shared<const Polygon>(std::vector<Coordinate>{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, 2.0);
    return Pattern(Zovudidova::DistanceUnit::millimeters, 1, 1, 50, 10.0, std::nullopt, std::nullopt,
                   std::nullopt, true, false, false,
                   {SolutionLayer({line, polygon}, "A"), SolutionLayer({line}, "B")}, {}, {});
}

} // namespace

// The file gets exactly the bytes of the in-memory document, replaces what was
// there, and leaves no temporary file behind.
TEST(PatternXMLFile, StreamedFileHoldsTheSameBytesAsTheDocument) {
    const fs::path folder = scratchFolder("same-bytes");
    const fs::path file = folder / "pattern.xml";
    // Stale contents are placed first, so the check below also shows that the write replaces the
    // file rather than adding to it.
    std::ofstream(file) << "old contents";
    const Pattern pattern = samplePattern();

    pattern.writeXMLRepresentation(file, 1000, 30.0, {"B"});

    // The same arguments go to both calls, so any difference in the bytes comes from writing to
    // disk.
    EXPECT_EQ(fileText(file), pattern.dataForXMLRepresentation(1000, 30.0, {"B"}));
    // Exactly one entry means only the pattern file is left, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

TEST(PatternXMLFile, UnwritableFolderThrowsAndKeepsNothing) {
    const fs::path folder = scratchFolder("missing");
    // The "absent" subfolder is never created, so the write must throw rather than make folders on
    // its way.
    EXPECT_THROW(
        samplePattern().writeXMLRepresentation(folder / "absent" / "pattern.xml", 1, std::nullopt, {}),
        fs::filesystem_error);
    fs::remove_all(folder);
}

// Triangles, a flat one too, read back as written; an outline whose vertices
// all lie on one line encloses nothing and is left out.
TEST(PatternXMLFile, FlatTrianglesAreKeptAsWrittenAndOutlinesOnALineLeftOut) {
    // Wraps the given vertex markup in a single polygon of layer A.
    const auto layers = [](const char* vertices) {
        return patternFromXMLData(std::string("<pattern><polygon>") + vertices +
                                  "<solution>A</solution></polygon></pattern>");
    };
    // The first triangle is nearly flat (base 2, height 0.001, area 0.001); the second is a right
    // triangle of area 2.
    for (const char* vertices : {"<vertex><x>0</x><y>0</y></vertex><vertex><x>1</x><y>0.001</y></"
                                 "vertex><vertex><x>2</x><y>0</y></vertex>",
                                 "<vertex><x>0</x><y>0</y></vertex><vertex><x>2</x><y>0</y></"
                                 "vertex><vertex><x>2</x><y>2</y></vertex>"}) {
        const auto read = layers(vertices);
        ASSERT_TRUE(read) << vertices;
        ASSERT_EQ(read->solutionLayers().size(), 1u) << vertices;
        ASSERT_EQ(read->solutionLayers()[0].patternItems().size(), 1u) << vertices;
        const auto polygon = patternItemAs<Polygon>(read->solutionLayers()[0].patternItems()[0]);
        EXPECT_EQ(polygon->points().size(), 3u) << vertices;
        // Writing the pattern out and reading it again must give the exact same coordinates.
        const auto again = patternFromXMLData(read->dataForXMLRepresentation(1, std::nullopt, {}));
        ASSERT_TRUE(again);
        ASSERT_EQ(again->solutionLayers().size(), 1u);
        ASSERT_EQ(again->solutionLayers()[0].patternItems().size(), 1u);
        EXPECT_EQ(patternItemAs<Polygon>(again->solutionLayers()[0].patternItems()[0])->points(),
                  polygon->points());
    }
    // The points (0,0), (1,1) and (2,2) lie on one line and enclose no area, so the polygon is
    // dropped; as the only item, it takes its layer with it.
    const auto onALine = layers("<vertex><x>0</x><y>0</y></vertex><vertex><x>1</x><y>1</y></"
                                "vertex><vertex><x>2</x><y>2</y></vertex>");
    ASSERT_TRUE(onALine);
    EXPECT_TRUE(onALine->solutionLayers().empty());
}
