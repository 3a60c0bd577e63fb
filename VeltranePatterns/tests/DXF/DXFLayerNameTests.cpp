// The drawing's layers become solution layers that a saved pattern keeps:
// layer names that are not valid text are mended and said, and distinct
// layers keep distinct names, so that writing the pattern and reading it back
// gives the same layers with the same items.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace {

// Each layer's name and its items, described.
using NamedLayers = std::vector<std::pair<std::string, std::vector<std::string>>>;

NamedLayers namedLayersOf(const Pattern& pattern) {
    NamedLayers layers;
    for (const SolutionLayer& layer : pattern.solutionLayers()) {
        layers.emplace_back(layer.solutionName(), describe(layer.patternItems()));
    }
    return layers;
}

struct LayerNameCase {
    const char* name;
    // The header's code page, when it names one.
    const char* codePage;
    // One line from (k, 0) to (k, 1) for each name k, in this order; the
    // lines of one name share a layer.
    std::vector<std::string> drawingNames;
    std::vector<std::string> importedNames;
    std::vector<std::string> notes;
};

void PrintTo(const LayerNameCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<LayerNameCase> layerNameCases{
    {"InvalidBytesStayDistinct",
     nullptr,
     {"\xE4", "\xF6", "\xE4", "Pads"},
     {"\uFFFD", "\uFFFD (2)", "Pads"},
     {"Layer name \"\\xE4\" was not valid text and was imported as \"\uFFFD\"",
      "Layer name \"\\xF6\" was not valid text and was imported as \"\uFFFD (2)\""}},
    {"PartlyValidNames",
     nullptr,
     {"Top \xC3", "Top \xE4\xB8", "Top \xE2\x82"},
     {"Top \uFFFD", "Top \uFFFD (2)", "Top \uFFFD (3)"},
     {"Layer name \"Top \\xC3\" was not valid text and was imported as \"Top \uFFFD\"",
      "Layer name \"Top \\xE4\\xB8\" was not valid text and was imported as \"Top \uFFFD (2)\"",
      "Layer name \"Top \\xE2\\x82\" was not valid text and was imported as \"Top \uFFFD (3)\""}},
    {"CharactersAPatternFileCannotHold",
     nullptr,
     {"A\x01", "A\x02", "A\tB"},
     {"A\uFFFD", "A\uFFFD (2)", "A\tB"},
     {"Layer name \"A\\x01\" was not valid text and was imported as \"A\uFFFD\"",
      "Layer name \"A\\x02\" was not valid text and was imported as \"A\uFFFD (2)\""}},
    {"AValidNameAMendedNameTook",
     nullptr,
     {"\xE4", "\uFFFD", "\uFFFD (2)"},
     {"\uFFFD", "\uFFFD (2)", "\uFFFD (2) (2)"},
     {"Layer name \"\\xE4\" was not valid text and was imported as \"\uFFFD\"",
      "Layer name \"\uFFFD\" is that of another layer as imported and was imported as \"\uFFFD (2)\"",
      "Layer name \"\uFFFD (2)\" is that of another layer as imported and was imported as \"\uFFFD (2) "
      "(2)\""}},
    // Drawings before UTF-8 are written in their code page: Windows-1252 is read
    // as such, undefined bytes included, and nothing needs saying.
    {"Windows1252CodePage",
     "ANSI_1252",
     {"M\xFCller", "\x80 \x81", "\x80 \x8D", "caf\xC3\xA9"},
     {"M\u00FCller", "\u20AC \u0081", "\u20AC \u008D", "caf\u00E9"},
     {}},
    {"AnotherCodePageIsMendedAlike",
     "ANSI_1251",
     {"\xCF\xE0\xE4", "\xCF\xE0\xE5"},
     {"\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD\uFFFD (2)"},
     {"Layer name \"\\xCF\\xE0\\xE4\" was not valid text and was imported as \"\uFFFD\uFFFD\uFFFD\"",
      "Layer name \"\\xCF\\xE0\\xE5\" was not valid text and was imported as \"\uFFFD\uFFFD\uFFFD (2)\""}},
    // A long name is shown by its beginning, not parting a character.
    {"LongNamesAreShownByTheirBeginning",
     nullptr,
     {std::string(79, 'x') + "\u00E9" + std::string(40, 'y') + "\xFF"},
     {std::string(79, 'x') + "\u00E9" + std::string(40, 'y') + "\uFFFD"},
     {"Layer name \"" + std::string(79, 'x') + "...\" was not valid text and was imported as \"" +
      std::string(79, 'x') + "...\""}},
    {"ValidNamesAreKept", nullptr, {"Pads", "\u00C4tzung", "", "0"}, {"Pads", "\u00C4tzung", "", "0"}, {}},
};

std::string drawingWithLayerNames(const LayerNameCase& c) {
    Groups header{{0, "SECTION"}, {2, "HEADER"}};
    if (c.codePage != nullptr) {
        header.insert(header.end(), {{9, "$DWGCODEPAGE"}, {3, c.codePage}});
    }
    header.push_back({0, "ENDSEC"});
    Groups entities;
    for (std::size_t k = 0; k < c.drawingNames.size(); ++k) {
        const std::string x = std::to_string(k);
        entities.insert(entities.end(),
                        {{0, "LINE"}, {8, c.drawingNames[k]}, {10, x}, {20, "0"}, {11, x}, {21, "1"}});
    }
    return dxfText(header) + entitiesSection(entities);
}

class DXFLayerNaming : public testing::TestWithParam<LayerNameCase> {};

} // namespace

TEST_P(DXFLayerNaming, DistinctLayersStayDistinctThroughSavingAndReopening) {
    const LayerNameCase& c = GetParam();
    const ImportedPattern imported =
        importDXFFile(writeTemporaryFile("layers.dxf", drawingWithLayerNames(c)));
    ASSERT_NE(imported.pattern, nullptr);
    EXPECT_EQ(imported.notes, c.notes);

    const NamedLayers layers = namedLayersOf(*imported.pattern);
    std::vector<std::string> names;
    for (const auto& [name, items] : layers) {
        names.push_back(name);
    }
    EXPECT_EQ(names, c.importedNames);

    const auto reopened = patternFromXMLData(imported.pattern->dataForXMLRepresentation(1, std::nullopt, {}));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(namedLayersOf(*reopened), layers);
}

INSTANTIATE_TEST_SUITE_P(Cases, DXFLayerNaming, testing::ValuesIn(layerNameCases),
                         [](const testing::TestParamInfo<LayerNameCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(DXFLayerNaming, ManyMendedNamesAreToldOneByOneUpToALimitThenCounted) {
    LayerNameCase c{"Many", nullptr, {}, {}, {}};
    for (int k = 0; k < 13; ++k) {
        c.drawingNames.push_back("L" + std::to_string(k) + "\xFF");
    }
    const ImportedPattern imported = importDXFFile(writeTemporaryFile("many.dxf", drawingWithLayerNames(c)));
    ASSERT_NE(imported.pattern, nullptr);
    EXPECT_EQ(imported.pattern->solutionLayers().size(), 13u);
    ASSERT_EQ(imported.notes.size(), 11u);
    EXPECT_EQ(imported.notes.front(),
              "Layer name \"L0\\xFF\" was not valid text and was imported as \"L0\uFFFD\"");
    EXPECT_EQ(imported.notes.back(), "3 more layer names were changed alike");
}

TEST(DXFLayerNaming, EveryByteInANameKeepsItsLayerThroughSavingAndReopening) {
    // Each byte but the line ends alone and between letters, read as UTF-8 and
    // as Windows-1252: whatever the names become, the saved pattern reopens
    // with the same layers holding the same items.
    for (const char* codePage : {static_cast<const char*>(nullptr), "ANSI_1252"}) {
        LayerNameCase c{"EveryByte", codePage, {}, {}, {}};
        for (int value = 0; value < 256; ++value) {
            if (value != '\n' && value != '\r') {
                const std::string byte(1, static_cast<char>(value));
                c.drawingNames.push_back(byte);
                c.drawingNames.push_back("a" + byte + "b");
            }
        }
        const ImportedPattern imported =
            importDXFFile(writeTemporaryFile("bytes.dxf", drawingWithLayerNames(c)));
        ASSERT_NE(imported.pattern, nullptr);
        const NamedLayers layers = namedLayersOf(*imported.pattern);
        // The NUL ends its line and a leading space is trimmed: "\0" and " " are
        // both read as the empty name, and "a\0b" as "a", which is there too.
        EXPECT_EQ(layers.size(), 2u * 254u - 2u) << (codePage != nullptr ? codePage : "UTF-8");
        const auto reopened =
            patternFromXMLData(imported.pattern->dataForXMLRepresentation(1, std::nullopt, {}));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(namedLayersOf(*reopened), layers);
    }
}
