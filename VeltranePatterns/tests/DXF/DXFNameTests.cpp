// The drawing's layers become solution layers that a saved pattern keeps:
// layer names that are not valid text are mended and said, and distinct
// layers keep distinct names, so that writing the pattern and reading it back
// gives the same layers with the same items. Blocks are kept apart alike: no
// block takes the place of another whose name differs, however little.

#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VeltranePatterns/Source/Import/DXF/DXFCodePage.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"
#include "VeltranePatterns/tests/DXF/DXFItemDescriptions.hpp"
#include "VeltranePatterns/tests/DXF/DXFTestSupport.hpp"
#include "Zovudidova/UTF8.hpp"

using namespace VeltranePatterns;
using namespace DXFTestSupport;

namespace {

// Each layer's name and its items, described.
using NamedLayers = std::vector<std::pair<std::string, std::vector<std::string>>>;

NamedLayers namedLayersOf(const Pattern& pattern) {
    NamedLayers layers;
    for (const SolutionLayer& layer : pattern.solutionLayers()) {
        layers.emplace_back(layer.solutionName(), describe(layer.patternItems().madeItems()));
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
    // as such, also where the bytes would read as UTF-8; the bytes it leaves
    // undefined are mended and told.
    {"Windows1252CodePage",
     "ANSI_1252",
     {"M\xFCller", "\x80 \x81", "\x80 \x8D", "caf\xC3\xA9", "caf\xE9", "\xE9", "\xC3\xA9"},
     {"M\u00FCller", "\u20AC \uFFFD", "\u20AC \uFFFD (2)", "caf\u00C3\u00A9", "caf\u00E9", "\u00E9",
      "\u00C3\u00A9"},
     {"Layer name \"\u20AC \\x81\" was not valid text and was imported as \"\u20AC \uFFFD\"",
      "Layer name \"\u20AC \\x8D\" was not valid text and was imported as \"\u20AC \uFFFD (2)\""}},
    {"OtherCodePagesAreDecodedToo",
     "ANSI_1251",
     {"\xCF\xE0\xE4", "\xCF\xE0\xE5", "\xD0\x9F"},
     {"\u041F\u0430\u0434", "\u041F\u0430\u0435", "\u0420\u045F"},
     {}},
    {"MultiByteCodePages",
     "ANSI_932",
     {"\x83\x5E", "\x83\x5F", "\x83"},
     {"\u30BF", "\u30C0", "\uFFFD"},
     {"Layer name \"\\x83\" was not valid text and was imported as \"\uFFFD\""}},
    // A byte the code page leaves undefined stays that byte: a name not valid
    // text, mended and told, and kept apart from the others.
    {"BytesACodePageLeavesUndefined",
     "ANSI_1253",
     {"a\xAA", "a\xAB", "a\xD2"},
     {"a\uFFFD", "a\u00AB", "a\uFFFD (2)"},
     {"Layer name \"a\\xAA\" was not valid text and was imported as \"a\uFFFD\"",
      "Layer name \"a\\xD2\" was not valid text and was imported as \"a\uFFFD (2)\""}},
    // The last letter of a name is read in code pages whose converters hold
    // a letter back for the accents that may follow it.
    {"CodePagesThatJoinAccents",
     "ANSI_1258",
     {"caf\xE9", "caf\xE8", "a\xCC", "\xE0"},
     {"caf\u00E9", "caf\u00E8", "a\u0300", "\u00E0"},
     {}},
    {"HebrewLetters", "ANSI_1255", {"\xE0", "\xE1"}, {"\u05D0", "\u05D1"}, {}},
    // A character a code page writes in two ways is its text written the
    // way the code page writes it; written the other way, its bytes are
    // not taken for the same name.
    {"ACharacterWrittenTwoWays",
     "ANSI_932",
     {"\x87\x90", "\x81\xE0"},
     {"\uFFFD\uFFFD", "\u2252"},
     {"Layer name \"\\x87\\x90\" was not valid text and was imported as \"\uFFFD\uFFFD\""}},
    // Bytes a code page leaves undefined never spell another name's text,
    // even where they would read as UTF-8.
    {"UndefinedBytesOfADoubleBytePage",
     "ANSI_950",
     {"\xCE\x91W", "\xA3\x44W"},
     {"\uFFFDW", "\u0391W"},
     {"Layer name \"\\xCE\\x91W\" was not valid text and was imported as \"\uFFFDW\""}},
    // GB2312 is read as the Windows page that extends it.
    {"GB2312ReadAsTheWindowsPageThatExtendsIt",
     "GB2312",
     {"\xCE\x91", "\xA6\xA1", "\xA1\x41"},
     {"\u8792", "\u0391", "\uFFFDA"},
     {"Layer name \"\\xA1A\" was not valid text and was imported as \"\uFFFDA\""}},
    // Each page as its own table reads it: the Korean page's unified Hangul,
    // the Japanese page's extension rows, the Chinese page's symbols.
    {"KoreanPageReadsItsUnifiedHangul",
     "KSC5601",
     {"\x85\x93", "\x80", "\xA0"},
     {"\uB01A", "\uFFFD", "\uFFFD (2)"},
     {"Layer name \"\\x80\" was not valid text and was imported as \"\uFFFD\"",
      "Layer name \"\\xA0\" was not valid text and was imported as \"\uFFFD (2)\""}},
    {"JapanesePageReadsItsExtensionRows", "ANSI_932", {"\xED\x9A", "\xEE\xFC"}, {"\u5DD0", "\uFF02"}, {}},
    {"ChinesePageReadsItsSymbols",
     "BIG5",
     {"\xC6\xA1", "\xC7\xBC", "\xC6\xE4"},
     {"\u30FE", "\u0424", "\u3080"},
     {}},
    {"UndefinedBytesThatReadAsUTF8",
     "ANSI_1253",
     {"\xD2\xAA", "\xD2\xFF"},
     {"\uFFFD", "\uFFFD\uFFFD"},
     {"Layer name \"\\xD2\\xAA\" was not valid text and was imported as \"\uFFFD\"",
      "Layer name \"\\xD2\\xFF\" was not valid text and was imported as \"\uFFFD\uFFFD\""}},
    {"ACodePageNotKnownIsTold",
     "ANSI_9999",
     {"caf\xC3\xA9"},
     {"caf\u00E9"},
     {"The drawing's code page \"ANSI_9999\" is not one known here: its text was read as UTF-8"}},
    // A long name is shown by its beginning, not parting a character, where
    // it changed within it.
    {"LongNamesAreShownByTheirBeginning",
     nullptr,
     {std::string(39, 'x') + "\u00E9\xFF" + std::string(80, 'y')},
     {std::string(39, 'x') + "\u00E9\uFFFD" + std::string(80, 'y')},
     {"Layer name \"" + std::string(39, 'x') + "\u00E9\\xFF" + std::string(38, 'y') +
      "...\" was not valid text and was imported as \"" + std::string(39, 'x') + "\u00E9\uFFFD" +
      std::string(36, 'y') + "...\""}},
    // Names of 255 bytes that differ only far from their beginning are shown
    // where they changed: by their first bytes and the stretch round it.
    {"LongNamesAreShownWhereTheyChanged",
     nullptr,
     {std::string(200, 'n') + "\xE4" + std::string(54, 'z'),
      std::string(200, 'n') + "\xF6" + std::string(54, 'z')},
     {std::string(200, 'n') + "\uFFFD" + std::string(54, 'z'),
      std::string(200, 'n') + "\uFFFD" + std::string(54, 'z') + " (2)"},
     {"Layer name \"" + std::string(24, 'n') + "..." + std::string(24, 'n') + "\\xE4" + std::string(31, 'z') +
          "...\" was not valid text and was imported as \"" + std::string(24, 'n') + "..." +
          std::string(24, 'n') + "\uFFFD" + std::string(29, 'z') + "...\"",
      "Layer name \"" + std::string(24, 'n') + "..." + std::string(24, 'n') + "\\xF6" + std::string(31, 'z') +
          "...\" was not valid text and was imported as \"" + std::string(24, 'n') + "..." +
          std::string(24, 'n') + "\uFFFD" + std::string(29, 'z') + "...\""}},
    {"ValidNamesAreKept", nullptr, {"Pads", "\u00C4tzung", "", "0"}, {"Pads", "\u00C4tzung", "", "0"}, {}},
    // Spaces at either end are part of a name, as any other character.
    {"SpacesArePartOfTheName",
     nullptr,
     {"A", "  A", "A  ", " ", "", "  A"},
     {"A", "  A", "A  ", " ", ""},
     {}},
    // A NUL does not end a name: it is a character a pattern file cannot hold.
    {"ANulIsPartOfTheName",
     nullptr,
     {std::string("a\0b", 3), "a", std::string("a\0c", 3)},
     {"a\uFFFDb", "a", "a\uFFFDc"},
     {"Layer name \"a\\x00b\" was not valid text and was imported as \"a\uFFFDb\"",
      "Layer name \"a\\x00c\" was not valid text and was imported as \"a\uFFFDc\""}},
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
    // Each byte but the line end alone and between letters, read as UTF-8 and
    // in single- and multi-byte code pages: whatever the names become, the
    // saved pattern reopens with the same layers holding the same items.
    for (const char* codePage : {static_cast<const char*>(nullptr), "ANSI_1252", "ANSI_1251", "ANSI_932"}) {
        LayerNameCase c{"EveryByte", codePage, {}, {}, {}};
        for (int value = 0; value < 256; ++value) {
            if (value != '\n') {
                const std::string byte(1, static_cast<char>(value));
                c.drawingNames.push_back(byte);
                c.drawingNames.push_back("a" + byte + "b");
            }
        }
        const ImportedPattern imported =
            importDXFFile(writeTemporaryFile("bytes.dxf", drawingWithLayerNames(c)));
        ASSERT_NE(imported.pattern, nullptr);
        const NamedLayers layers = namedLayersOf(*imported.pattern);
        // Every name is a layer of its own: a NUL or a space is part of the name
        // wherever it stands.
        EXPECT_EQ(layers.size(), 2u * 255u) << (codePage != nullptr ? codePage : "UTF-8");
        const auto reopened =
            patternFromXMLData(imported.pattern->dataForXMLRepresentation(1, std::nullopt, {}));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(namedLayersOf(*reopened), layers);
    }
}

TEST(DXFLayerNaming, ACarriageReturnIsPartOfANameUnlessItEndsTheLine) {
    // In a file whose lines end with LF alone a CR before the LF is the
    // name's; in one whose lines end with CR LF only a second CR is.
    for (const char* ending : {"\n", "\r\n"}) {
        SCOPED_TRACE(ending[0] == '\n' ? "LF" : "CR LF");
        LayerNameCase c{"CR", nullptr, {"Lay", "Lay\r", "\rLay"}, {}, {}};
        std::string text = drawingWithLayerNames(c);
        if (ending[0] == '\r') {
            std::string crlf;
            for (const char byte : text) {
                crlf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
            }
            text = crlf;
        }
        const ImportedPattern imported = importDXFFile(writeTemporaryFile("cr.dxf", text));
        ASSERT_NE(imported.pattern, nullptr);
        EXPECT_TRUE(imported.notes.empty());
        const NamedLayers layers = namedLayersOf(*imported.pattern);
        ASSERT_EQ(layers.size(), 3u);
        EXPECT_EQ(layers[0].first, "Lay");
        EXPECT_EQ(layers[1].first, "Lay\r");
        EXPECT_EQ(layers[2].first, "\rLay");
        const auto reopened =
            patternFromXMLData(imported.pattern->dataForXMLRepresentation(1, std::nullopt, {}));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(namedLayersOf(*reopened), layers);
    }
}

namespace {

struct BlockNameCase {
    const char* name;
    const char* codePage;
    std::vector<std::pair<std::string, Groups>> blocks;
    // The references, in this order.
    std::vector<std::string> inserted;
    std::vector<std::string> items;
    std::vector<std::string> notes;
};

void PrintTo(const BlockNameCase& c, std::ostream* os) {
    *os << c.name;
}

Groups lineAt(double x) {
    return {{0, "LINE"}, {8, "L"}, {10, num(x)}, {20, "0"}, {11, num(x)}, {21, "1"}};
}

const Groups circle{{0, "CIRCLE"}, {8, "L"}, {10, "5"}, {20, "0"}, {40, "1"}};

const std::vector<BlockNameCase> blockNameCases{
    {"BytesThatAreNoTextKeepBlocksApart",
     nullptr,
     {{"B\x80", lineAt(0)}, {"B\x81", circle}},
     {"B\x80", "B\x81"},
     {"Line (0, 0, 0) (0, -1, 0)", "Arc (5, 0, 0) r1 0..360 cw"},
     {"Block name \"B\\x80\" was not valid text and was imported as \"B\uFFFD\"",
      "Block name \"B\\x81\" was not valid text and was imported as \"B\uFFFD (2)\""}},
    {"Windows1252CodePage",
     "ANSI_1252",
     {{"B\x80", lineAt(0)}, {"B\x81", circle}},
     {"B\x80", "B\x81"},
     {"Line (0, 0, 0) (0, -1, 0)", "Arc (5, 0, 0) r1 0..360 cw"},
     {"Block name \"B\\x81\" was not valid text and was imported as \"B\uFFFD\""}},
    {"SpacesArePartOfABlocksName",
     nullptr,
     {{"B", lineAt(0)}, {"  B", circle}, {"B ", lineAt(2)}},
     {"B ", "  B", "B"},
     {"Line (2, 0, 0) (2, -1, 0)", "Arc (5, 0, 0) r1 0..360 cw", "Line (0, 0, 0) (0, -1, 0)"},
     {}},
    // A block defined again is the later definition, under the name it had.
    {"ABlockDefinedAgainKeepsItsName",
     nullptr,
     {{"B\x80", lineAt(0)}, {"B\x80", circle}},
     {"B\x80"},
     {"Arc (5, 0, 0) r1 0..360 cw"},
     {"Block name \"B\\x80\" was not valid text and was imported as \"B\uFFFD\""}},
    {"AnUndefinedBlockIsShownByItsBytes",
     nullptr,
     {{"B\x80", lineAt(0)}},
     {"B\x82", "B\x80"},
     {"Line (0, 0, 0) (0, -1, 0)"},
     {"Block name \"B\\x80\" was not valid text and was imported as \"B\uFFFD\"",
      "1 block reference names a block the drawing does not define (\"B\\x82\"); it was not imported"}},
};

std::string headerWithCodePage(const char* codePage, const char* version = nullptr) {
    Groups header{{0, "SECTION"}, {2, "HEADER"}};
    if (version != nullptr) {
        header.insert(header.end(), {{9, "$ACADVER"}, {1, version}});
    }
    if (codePage != nullptr) {
        header.insert(header.end(), {{9, "$DWGCODEPAGE"}, {3, codePage}});
    }
    header.push_back({0, "ENDSEC"});
    return dxfText(header);
}

class DXFBlockNaming : public testing::TestWithParam<BlockNameCase> {};

} // namespace

TEST_P(DXFBlockNaming, EveryBlockPlacesWhatItHolds) {
    const BlockNameCase& c = GetParam();
    Groups references;
    for (const std::string& name : c.inserted) {
        const Groups reference = insertOf(name);
        references.insert(references.end(), reference.begin(), reference.end());
    }
    const ImportedPattern imported = importDXFFile(
        writeTemporaryFile("blocks.dxf", headerWithCodePage(c.codePage) + blocksSection(c.blocks) +
                                             entitiesSection(references)));
    ASSERT_NE(imported.pattern, nullptr);
    EXPECT_EQ(imported.notes, c.notes);
    std::vector<std::string> items;
    for (const SolutionLayer& layer : imported.pattern->solutionLayers()) {
        for (const std::string& item : describe(layer.patternItems().madeItems())) {
            items.push_back(item);
        }
    }
    EXPECT_EQ(items, c.items);
}

INSTANTIATE_TEST_SUITE_P(Cases, DXFBlockNaming, testing::ValuesIn(blockNameCases),
                         [](const testing::TestParamInfo<BlockNameCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

namespace {

// Random names of bytes a name line can hold (all but LF): spaces, CRs,
// letters, control characters with NUL, bytes that cannot begin or continue
// UTF-8 and whole UTF-8 characters, 1 to 6 pieces long.
class NameBytes {
  public:
    explicit NameBytes(unsigned seed) : random_(seed) {}

    std::string name() {
        std::string text;
        const int pieces = pick(1, 6);
        for (int k = 0; k < pieces; ++k) {
            switch (pick(0, 5)) {
            case 0:
                text += ' ';
                break;
            case 1:
                text += static_cast<char>(pick('A', 'C'));
                break;
            case 2:
                text += "\u00E9\u20AC"[pick(0, 4)];
                break; // a whole character or part of one
            case 3:
                text += static_cast<char>(pick(0x80, 0xFF));
                break;
            case 4:
                text += lineByte(pick(0x00, 0x1F));
                break;
            default:
                text += byte();
                break;
            }
        }
        return text;
    }

    // The name with one byte changed, put in or taken out.
    std::string neighbour(const std::string& name) {
        std::string other = name;
        const auto at = static_cast<std::size_t>(pick(0, static_cast<int>(name.size())));
        switch (pick(0, 2)) {
        case 0:
            if (at < name.size()) {
                char changed = byte();
                while (changed == name[at]) {
                    changed = byte();
                }
                other[at] = changed;
                break;
            }
            [[fallthrough]];
        case 1:
            other.insert(at, 1, pick(0, 1) == 0 ? ' ' : byte());
            break;
        default:
            if (!name.empty()) {
                other.erase(std::min(at, name.size() - 1), 1);
            } else {
                other = " ";
            }
            break;
        }
        return other;
    }

  private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    char byte() { return lineByte(pick(0x00, 0xFF)); }
    // The byte, or a space for the line end a name cannot hold.
    static char lineByte(int value) { return value == '\n' ? ' ' : static_cast<char>(value); }

    std::mt19937 random_;
};

} // namespace

TEST(DXFNaming, NamesThatDifferInOneByteStayApartThroughImportSavingAndReopening) {
    // Pairs of names one byte apart name the blocks, and each block holds one
    // line of its own on a layer named by another such pair: every line is
    // placed once, on the layer its name gives, and every layer keeps its
    // name apart from the others, also when the saved pattern is read again.
    NameBytes names(82);
    constexpr int pairs = 150;
    // Without a code page, with single- and multi-byte ones, and with one in
    // a drawing of version 2007, whose text is UTF-8 whatever it names.
    const std::pair<const char*, const char*> kinds[] = {{nullptr, nullptr},
                                                         {"ANSI_1252", nullptr},
                                                         {"ANSI_1251", nullptr},
                                                         {"ANSI_932", nullptr},
                                                         {"ANSI_1252", "AC1021"}};
    for (const auto& [codePage, version] : kinds) {
        SCOPED_TRACE(std::string(codePage != nullptr ? codePage : "UTF-8") +
                     (version != nullptr ? " in AC1021" : ""));
        std::vector<std::string> blockNames;
        std::vector<std::string> layerNames;
        std::set<std::string> defined;
        for (int k = 0; k < pairs; ++k) {
            const std::string block = names.name();
            for (const std::string& name : {block, names.neighbour(block)}) {
                // Each block once; a block of the empty name has no name to place it by.
                if (!name.empty() && defined.insert(name).second) {
                    blockNames.push_back(name);
                }
            }
            const std::string layer = names.name();
            layerNames.push_back(layer);
            layerNames.push_back(names.neighbour(layer));
        }
        std::vector<std::pair<std::string, Groups>> blocks;
        Groups references;
        // The lines each layer should hold, by its name in the file, and the
        // order in which the layers are first used: names that differ in the
        // file are layers of their own, however they read.
        std::map<std::string, std::vector<std::string>> expectedLines;
        std::vector<std::string> layerOrder;
        for (std::size_t k = 0; k < blockNames.size(); ++k) {
            const std::string& layer = layerNames[k % layerNames.size()];
            const std::string x = num(static_cast<double>(k));
            blocks.push_back(
                {blockNames[k], {{0, "LINE"}, {8, layer}, {10, x}, {20, "0"}, {11, x}, {21, "1"}}});
            const Groups reference = insertOf(blockNames[k]);
            references.insert(references.end(), reference.begin(), reference.end());
            auto& lines = expectedLines[layer];
            if (lines.empty()) {
                layerOrder.push_back(layer);
            }
            lines.push_back("Line (" + x + ", 0, 0) (" + x + ", -1, 0)");
        }
        const ImportedPattern imported = importDXFFile(
            writeTemporaryFile("names.dxf", headerWithCodePage(codePage, version) + blocksSection(blocks) +
                                                entitiesSection(references)));
        ASSERT_NE(imported.pattern, nullptr);

        const NamedLayers layers = namedLayersOf(*imported.pattern);
        ASSERT_EQ(layers.size(), layerOrder.size());
        std::set<std::string> givenNames;
        for (std::size_t k = 0; k < layers.size(); ++k) {
            EXPECT_EQ(layers[k].second, expectedLines[layerOrder[k]]) << k;
            givenNames.insert(layers[k].first);
        }
        EXPECT_EQ(givenNames.size(), layers.size());

        const auto reopened =
            patternFromXMLData(imported.pattern->dataForXMLRepresentation(1, std::nullopt, {}));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(namedLayersOf(*reopened), layers);
    }
}
